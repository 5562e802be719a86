import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { listEdit, replayEdits } from './testing/listEdits';
import {
  findDuplicateCue,
  findDuplicateFixture,
  findDuplicateRow,
  fixtureKey,
  integerKey,
  keyedDuplicateFinder,
  listChange,
  normalizeNumberKey,
} from './keys';

describe('normalizeNumberKey', () => {
  it.each([
    ['', ''], ['   ', ''], ['Q', ''], ['q ', ''],
    ['12', '12'], ['012', '12'], ['12.0', '12'], ['Q12', '12'], ['q 12', '12'], [' Q 12 ', '12'],
    ['1,5', '1.5'], ['1,5,5', '1,5,5'], ['QQ1', 'Q1'], ['1a', '1A'], ['1.50', '1.5'], ['1e3', '1000'],
    ['0x10', '16'], ['0b11', '3'], ['.5', '0.5'], ['5.', '5'], ['-0', '0'], ['-1.5', '-1.5'], ['+2', '2'],
    ['1e21', '1e+21'], ['1e-7', '1e-7'], ['Infinity', 'INFINITY'], ['A', 'A'], ['1 2', '1 2'],
    [null, ''], [undefined, ''], [7, '7'],
  ])('%j gives %j', (v, want) => expect(normalizeNumberKey(v)).toBe(want));
});

describe('integerKey and fixtureKey', () => {
  it.each([['0005', '5'], ['0', '0'], ['a5b6', '56'], ['', ''], ['x', '']])('integerKey(%j)', (v, want) => {
    expect(integerKey(v)).toBe(want);
  });

  it.each([
    [{ channel: '0012', dmx: '1.005' }, '12@1.5'],
    [{ channel: '12', dmx: 'u1/a5' }, '12@1.5'],
    [{ channel: '12', dmx: '' }, '12@.'],
    [{ channel: '12', dmx: '2' }, '12@2.'],
    [{ channel: '0', dmx: '1.5' }, '0@1.5'],
    [{ channel: '', dmx: '1.5' }, ''],
    [{ channel: '1.5', dmx: '1.000' }, '15@1.0'],
    [{}, ''],
  ])('fixtureKey(%j) is %j', (f, want) => expect(fixtureKey(f)).toBe(want));
});

describe('findDuplicateRow', () => {
  const a = { id: 'a', channel: '1', dmx: '1.1' };
  const b = { id: 'b', channel: '0001', dmx: '1.001' };
  const none = { id: 'n', channel: '', dmx: '' };

  it('finds the first other row with the same key', () => {
    expect(findDuplicateFixture([a, b], a)).toBe(b);
  });

  it('skips the row itself and rows with its own id', () => {
    const edited = { ...a, name: 'x' };
    expect(findDuplicateFixture([a], edited)).toBeNull();
    expect(findDuplicateFixture([a, edited], a)).toBeNull();
  });

  it('compares rows without an id by key only', () => {
    const c = { id: '', channel: '1', dmx: '1.1' };
    const d = { id: '', channel: '1', dmx: '1.1' };
    expect(findDuplicateFixture([c, d], c)).toBe(d);
  });

  it('never reports a row whose key is empty', () => {
    expect(findDuplicateFixture([none, { ...none, id: 'm' }], none)).toBeNull();
  });

  it('matches cues by number key', () => {
    expect(findDuplicateCue([{ id: '1', number: 'Q1' }], { id: '2', number: '1.0' })).toEqual({ id: '1', number: 'Q1' });
    expect(findDuplicateRow([{ id: 'x', number: 'A' }], { id: 'y', number: 'a' }, (r) => normalizeNumberKey(r.number))).not.toBeNull();
  });
});

describe('listChange', () => {
  const [a, b, c, d, e] = ['a', 'b', 'c', 'd', 'e'];
  it.each([
    ['the same list', [a, b, c], [a, b, c], 3, 0],
    ['a row replaced', [a, b, c], [a, d, c], 1, 1],
    ['a row added', [a, b, c], [a, b, d, c], 2, 1],
    ['a row taken out', [a, b, c], [a, c], 1, 1],
    ['two rows swapped', [a, b, c, d], [a, c, b, d], 1, 1],
    ['a row added at the end', [a, b], [a, b, c], 2, 0],
    ['an emptied list', [a, b], [], 0, 0],
    ['a repeated row', [a, a, a], [a, a], 2, 0],
    ['nothing alike', [a, b], [d, e], 0, 0],
  ])('%s', (_name, before, after, head, tail) => expect(listChange(before, after)).toEqual({ head, tail }));
});

describe('keyedDuplicateFinder', () => {
  type Fx = { id?: string; channel: string; dmx: string };
  const fx = (id: string, channel: string, dmx = ''): Fx => ({ id, channel, dmx });
  const plain = (rows: readonly Fx[], at: number, row: Fx) => findDuplicateFixture(rows.filter((_, i) => i !== at), row);

  /** Every row stored at every place of the list, as it is and moved onto each other row's key, against the plain rule. */
  function expectSameAnswers(find: ReturnType<typeof keyedDuplicateFinder<Fx>>, rows: readonly Fx[]) {
    const candidates = (at: number): Fx[] => {
      const stored = rows[at];
      const out: Fx[] = [stored, { ...stored, dmx: `${stored.dmx} ` }, { ...stored, channel: '' }, fx('new', '1', '1.1')];
      for (const other of rows) out.push({ ...stored, channel: other.channel, dmx: other.dmx }, { ...other });
      return out;
    };
    for (let at = 0; at < rows.length; at++) {
      for (const row of candidates(at)) expect(find(rows, at, row)).toBe(plain(rows, at, row));
    }
    // A row stored past the end (a list that shrank) is compared with every row.
    expect(find(rows, rows.length, fx('new', '1', '1.1'))).toBe(plain(rows, rows.length, fx('new', '1', '1.1')));
  }

  it('answers as the plain rule through a run of edits, undo back to older lists included', () => {
    const a = fx('a', '1', '1.1');
    const b = fx('b', '2', '1.2');
    const c = fx('c', '0001', '1.001');
    const d = fx('', '3');
    const e = fx('', '3');
    const versions: Fx[][] = [];
    const v0 = [a, b, c, d, e];
    versions.push(v0);
    // Each edit from the last version: a cell stored, rows added and taken out, a swap, a row in two places.
    const edits: ((rows: Fx[]) => Fx[])[] = [
      (r) => r.map((x, i) => (i === 1 ? { ...x, channel: '1', dmx: '1.1' } : x)),
      (r) => [...r.slice(0, 2), fx('f', '4'), ...r.slice(2)],
      (r) => r.filter((_, i) => i !== 0),
      (r) => [r[1], r[0], ...r.slice(2)],
      (r) => [...r, r[0]],
      // A row without an id in two places: storing over one of them still meets the other.
      (r) => [...r, r.find((x) => x.id === '')!],
      (r) => r.map((x) => (x.channel === '3' ? { ...x, channel: '5' } : x)),
      () => v0,
      () => [fx('g', '9'), fx('h', '9')],
      () => [],
    ];
    const find = keyedDuplicateFinder<Fx>(fixtureKey);
    expectSameAnswers(find, v0);
    for (const edit of edits) {
      const next = edit(versions[versions.length - 1]);
      versions.push(next);
      expectSameAnswers(find, next);
    }
    // Undo and redo walk back and forth over lists the finder has seen.
    for (const rows of [...versions].reverse()) expectSameAnswers(find, rows);
  });

  it('reads the keys of the changed rows only, once its list is known', () => {
    let reads = 0;
    const find = keyedDuplicateFinder<Fx>((r) => (reads++, fixtureKey(r)));
    let rows = Array.from({ length: 1000 }, (_, i) => fx(`f${i}`, String(i + 1), '1.1'));
    find(rows, 0, rows[0]);
    for (const at of [500, 20, 999]) {
      reads = 0;
      const row = { ...rows[at], channel: '5' };
      rows = rows.map((x, i) => (i === at ? row : x));
      expect(find(rows, at, { ...row, dmx: '1.2' })).toBeNull();
      // The candidate, the row taken out and the row put in.
      expect(reads).toBe(3);
    }
  });

  it('gives the first row in order when several share the key', () => {
    const rows = [fx('a', '1'), fx('b', '2'), fx('c', '1'), fx('d', '1')];
    const find = keyedDuplicateFinder<Fx>(fixtureKey);
    expect(find(rows, 0, { ...rows[0] })).toBe(rows[2]);
    expect(find(rows, 1, fx('e', '1'))).toBe(rows[0]);
  });

  it('meets a row without an id in its other place when stored over one of them', () => {
    const g = fx('', '7');
    const rows = [g, fx('h', '8'), g];
    const find = keyedDuplicateFinder<Fx>(fixtureKey);
    expect(find(rows, 0, { ...g })).toBe(g);
    expect(find(rows, 1, { ...g })).toBe(g);
    expect(find([g, rows[1]], 0, { ...g })).toBeNull();
  });

  it('answers as the plain rule over random edits of a list with few keys', () => {
    const row = fc.record({ id: fc.constantFrom('', 'a', 'b', 'c', 'd'), channel: fc.constantFrom('', '1', '01', '2'), dmx: fc.constantFrom('', '1.1', '1.001', '2') });
    fc.assert(
      fc.property(fc.array(row, { maxLength: 8 }), fc.array(listEdit<Fx>(row), { maxLength: 12 }), (start, edits) => {
        const find = keyedDuplicateFinder<Fx>(fixtureKey);
        replayEdits(start, edits, (rows) => {
          for (let i = 0; i < rows.length; i++) {
            for (const cand of [...rows, { id: '', channel: '1', dmx: '1.1' }]) expect(find(rows, i, cand)).toBe(plain(rows, i, cand));
          }
        });
      }),
      { seed: 20260311, numRuns: 300 },
    );
  });
});
