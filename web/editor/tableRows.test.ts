import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { listEdit, replayEdits } from '../document/testing/listEdits';
import { addPosition, moveRows, prunedAfterEdit, selectedRows, shownRows, visibleIndices, type ShownRows } from './tableRows';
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

describe('rows shown through edits', () => {
  type Fx = Record<string, string>;
  const views: [string, string, { key: string; dir: 1 | -1 } | null][] = [
    ['a query', 'wash', null],
    ['two words', 'lx 1', null],
    ['a sort', '', { key: 'channel', dir: 1 }],
    ['a descending sort on the edited field', '', { key: 'purpose', dir: -1 }],
    ['a query and a sort', 'a', { key: 'gel', dir: 1 }],
    ['a sort on a field no row has', '', { key: 'gobo', dir: -1 }],
  ];
  const start: Fx[] = [
    fx('10', { purpose: 'Front wash', gel: 'L201', position: 'LX 1' }),
    fx('2', { purpose: 'Back light', gel: '', position: 'LX 2' }),
    fx('', { purpose: 'wash left', gel: 'R27', position: 'FOH' }),
    fx('7', { purpose: '', gel: 'l201', position: 'LX 1' }),
    fx('2', { purpose: 'Side WASH', gel: 'L152', position: 'BOOM' }),
    fx(' ', { purpose: 'Cyc', gel: 'L201', position: 'LX 10' }),
  ];
  // Each from the list before: a cell stored, rows added and taken out, a swap, the list as it first was (undo), another list.
  const edits: [string, (r: Fx[]) => Fx[]][] = [
    ['the searched text stored away from the query', (r) => r.map((x, i) => (i === 0 ? { ...x, purpose: 'Front key' } : x))],
    ['the searched text stored into the query', (r) => r.map((x, i) => (i === 1 ? { ...x, purpose: 'Back wash', gel: 'a' } : x))],
    ['the sorted text changed', (r) => r.map((x, i) => (i === 3 ? { ...x, channel: '1', purpose: 'zz wash' } : x))],
    ['a sorted text emptied', (r) => r.map((x, i) => (i === 4 ? { ...x, channel: '', purpose: '', gel: '' } : x))],
    ['a text no field shows', (r) => r.map((x, i) => (i === 2 ? { ...x, notes: 'n' } : x))],
    ['a row added', (r) => [...r.slice(0, 2), fx('3', { purpose: 'New wash', gel: 'A' }), ...r.slice(2)]],
    ['a row taken out', (r) => r.filter((_, i) => i !== 1)],
    ['two rows swapped', (r) => [r[1], r[0], ...r.slice(2)]],
    ['a row added at the end', (r) => [...r, fx('2', { purpose: 'wash', gel: 'L201' })]],
    ['the first list again', () => start],
    ['an empty list', () => []],
    ['another list', () => [fx('5', { purpose: 'wash' }), fx('1', { gel: 'A' })]],
  ];

  it.each(views)('under %s, each edit shows what a fresh look shows', (_name, query, sort) => {
    let state: ShownRows<Fx> | null = null;
    let rows = start;
    state = shownRows(state, rows, fixtureSearchFields, query, fixtureSortFields, sort);
    expect(state.visible).toEqual(show(rows, query, sort));
    for (const [what, edit] of edits) {
      rows = edit(rows);
      state = shownRows(state, rows, fixtureSearchFields, query, fixtureSortFields, sort);
      expect(state.visible, what).toEqual(show(rows, query, sort));
    }
  });

  it('keeps the same array while the order shown does not change, and follows a new query or sort at once', () => {
    const sort = { key: 'channel', dir: 1 as const };
    const first = shownRows(null, start, fixtureSearchFields, '', fixtureSortFields, sort);
    const edited = start.map((x, i) => (i === 2 ? { ...x, notes: 'seen by the search only' } : x));
    const next = shownRows(first, edited, fixtureSearchFields, '', fixtureSortFields, sort);
    expect(next.visible).toBe(first.visible);
    expect(shownRows(next, edited, fixtureSearchFields, 'wash', fixtureSortFields, sort).visible).toEqual(show(edited, 'wash', sort));
    expect(shownRows(next, edited, fixtureSearchFields, '', fixtureSortFields, { key: 'channel', dir: -1 }).visible).toEqual(show(edited, '', { key: 'channel', dir: -1 }));
  });

  it('reads only the rows an edit changed', () => {
    const read = new Set<unknown>();
    const search = (row: Fx) => (read.add(row), fixtureSearchFields(row));
    const sortFields = fixtureSortFields.map((f) => ({ ...f, get: (row: unknown) => f.get(row) }));
    let rows = Array.from({ length: 2000 }, (_, i) => fx(String(i + 1), { purpose: i % 3 ? 'wash' : 'key' }));
    let state = shownRows(null, rows, search, 'wash', sortFields, { key: 'channel', dir: -1 });
    for (const at of [1000, 3, 1999]) {
      read.clear();
      rows = rows.map((x, i) => (i === at ? { ...x, purpose: 'wash again' } : x));
      state = shownRows(state, rows, search, 'wash', sortFields, { key: 'channel', dir: -1 });
      expect([...read]).toEqual([rows[at]]);
    }
    expect(state.visible).toEqual(show(rows, 'wash', { key: 'channel', dir: -1 }));
  });

  it('shows what a fresh look shows over random edits', () => {
    const row = fc.record({ channel: fc.constantFrom('', ' ', '1', '2', '10', '02'), purpose: fc.constantFrom('', 'wash', 'Wash', 'key', 'wash key') });
    const view = fc.constantFrom(...views.map(([, q, s]) => [q, s] as const));
    fc.assert(
      fc.property(view, fc.array(row, { maxLength: 8 }), fc.array(listEdit(row), { maxLength: 10 }), ([query, sort], first, steps) => {
        let state = shownRows<Fx>(null, first, fixtureSearchFields, query, fixtureSortFields, sort);
        replayEdits<Fx>(first, steps, (rows) => {
          state = shownRows(state, rows, fixtureSearchFields, query, fixtureSortFields, sort);
          expect(state.visible).toEqual(show(rows, query, sort));
        });
      }),
      { seed: 20260311, numRuns: 300 },
    );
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
