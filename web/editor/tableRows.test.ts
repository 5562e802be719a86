import { describe, expect, it } from 'vitest';
import { addPosition, moveRows, prunedAfterEdit, selectedRows, visibleIndices } from './tableRows';
import { fixtureSearchFields, fixtureSortFields } from './tabs/tabs';

const fx = (channel: string, extra: Record<string, string> = {}) => ({ channel, ...extra });
const show = (rows: object[], query: string, sort: { key: string; dir: 1 | -1 } | null) =>
  visibleIndices(rows, fixtureSearchFields, query, fixtureSortFields, sort);

describe('visible indices', () => {
  it('keeps rows holding every word of the query, in document order', () => {
    const rows = [fx('12', { gel: 'red' }), fx('1', { gel: 'red' }), fx('12'), fx('3', { notes: 'RED 12' })];
    expect(show(rows, 'red 12', null)).toEqual([0, 3]);
    expect(show(rows, '  ', null)).toEqual([0, 1, 2, 3]);
  });

  it('sorts numerically with blanks last in document order both ways', () => {
    const rows = [fx('10'), fx(''), fx('2'), fx(' '), fx('1')];
    expect(show(rows, '', { key: 'channel', dir: 1 })).toEqual([4, 2, 0, 1, 3]);
    expect(show(rows, '', { key: 'channel', dir: -1 })).toEqual([0, 2, 4, 1, 3]);
  });

  it('keeps equal texts in document order ascending and reversed descending, ignoring case', () => {
    const rows = [fx('1', { type: 'Par' }), fx('2', { type: 'PAR' }), fx('3', { type: 'Fresnel' })];
    expect(show(rows, '', { key: 'type', dir: 1 })).toEqual([2, 0, 1]);
    expect(show(rows, '', { key: 'type', dir: -1 })).toEqual([1, 0, 2]);
  });

  it('sorts BRAND / MODEL by brand and model and reads missing fields as empty', () => {
    const rows = [{ brand: 'B' }, { model: 'A' }, {}];
    expect(show(rows, '', { key: 'brand', dir: 1 })).toEqual([1, 0, 2]);
    expect(show(rows, '', { key: 'nosuch', dir: 1 })).toEqual([0, 1, 2]);
  });
});

describe('selection, add and move', () => {
  it('ignores selected indices outside the list', () => {
    expect(selectedRows(new Set([5, 1, -1, 9]), 6)).toEqual([1, 5]);
  });

  it.each([
    [[2, 5], 8, 6],
    [[], 8, 8],
    [[7], 3, 3],
  ])('adds after the highest of %j in a list of %i at %i', (sel, len, at) => expect(addPosition(sel, len)).toBe(at));

  it.each([
    ['UP at the top', [0, 1], -1, null, [0, 1]],
    ['UP of a block', [2, 3], -1, ['a', 'c', 'd', 'b', 'e'], [1, 2]],
    ['DOWN at the end', [3, 4], 1, null, [3, 4]],
    ['DOWN of a block', [1, 2], 1, ['a', 'd', 'b', 'c', 'e'], [2, 3]],
    ['UP with one packed against the top', [0, 2], -1, ['a', 'c', 'b', 'd', 'e'], [0, 1]],
    ['DOWN with one packed against the end', [2, 4], 1, ['a', 'b', 'd', 'c', 'e'], [3, 4]],
  ])('%s', (_name, sel, dir, rows, next) => {
    const moved = moveRows(['a', 'b', 'c', 'd', 'e'], sel as number[], dir as -1 | 1);
    expect(moved.rows).toEqual(rows);
    expect(moved.selected).toEqual(next);
  });
});

describe('after-edit prune', () => {
  const rule = { col: 'members', drop: (g: { members: string[] }) => g.members.length === 0 };

  it('drops a group left without members once its members cell closes', () => {
    const rows = [{ members: ['a'] }, { members: [] }];
    expect(prunedAfterEdit(rows, 1, 'members', rule)).toEqual([{ members: ['a'] }]);
  });

  it('keeps a group whose members a picker has just written, read from the current list', () => {
    const drawn = [{ members: [] as string[] }];
    const current = [{ members: ['fx1'] }];
    expect(prunedAfterEdit(drawn, 0, 'members', rule)).toEqual([]);
    expect(prunedAfterEdit(current, 0, 'members', rule)).toBeNull();
  });

  it('ignores other columns, stale indices and a table without the rule', () => {
    const rows = [{ members: [] }];
    expect(prunedAfterEdit(rows, 0, 'name', rule)).toBeNull();
    expect(prunedAfterEdit(rows, 3, 'members', rule)).toBeNull();
    expect(prunedAfterEdit(rows, 0, 'members', undefined)).toBeNull();
  });
});
