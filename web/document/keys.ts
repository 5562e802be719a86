// Row keys: what a lighting person calls a row. The empty key means no key.
import { digitsOnly, parseDmx, stripZeros, valueText } from './dmx';
import { toFieldText } from './records';
import type { Cue, Fixture, Group, Preset } from './types';

/** The value's digits as a whole number without leading zeros (a5b6 is 56), or empty. */
export function integerKey(value: unknown): string {
  return stripZeros(digitsOnly(valueText(value)));
}

const DECIMAL = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;
const PREFIXED = /^0(?:[xX][0-9a-fA-F]+|[oO][0-7]+|[bB][01]+)$/;

/** Numbers by value (01, 1.0, Q1 and 1,0 are one key), other texts in upper case. */
export function normalizeNumberKey(value: unknown): string {
  let t = toFieldText(value).trim();
  if (t.charAt(0) === 'Q' || t.charAt(0) === 'q') t = t.slice(1).trim();
  if (t === '') return '';
  const candidate = t.replace(',', '.');
  if (DECIMAL.test(candidate) || PREFIXED.test(candidate)) {
    const n = Number(candidate);
    if (Number.isFinite(n)) return n === 0 ? '0' : String(n);
  }
  return t.toUpperCase();
}

interface FixtureKeyFields {
  channel?: unknown;
  dmx?: unknown;
}

/** Channel, universe and address as whole numbers: 12@1.5; empty without channel digits. */
export function fixtureKey(fixture: FixtureKeyFields | Fixture): string {
  const c = integerKey(fixture.channel);
  if (c === '') return '';
  const { universe, address } = parseDmx(fixture.dmx);
  return `${c}@${integerKey(universe)}.${integerKey(address)}`;
}

interface NumberedRow {
  number?: unknown;
}

export function presetKey(row: NumberedRow | Preset): string {
  return normalizeNumberKey(row.number);
}

export function cueKey(row: NumberedRow | Cue): string {
  return normalizeNumberKey(row.number);
}

export function groupKey(row: NumberedRow | Group): string {
  return normalizeNumberKey(row.number);
}

interface KeyedRow {
  id?: unknown;
}

/** The first other row with the same non-empty key; the row itself and rows with its id are skipped. */
export function findDuplicateRow<T extends KeyedRow>(
  rows: readonly T[],
  row: T,
  keyOf: (row: T) => string,
): T | null {
  const k = keyOf(row);
  if (k === '') return null;
  const id = row.id;
  const hasId = id !== undefined && id !== null && id !== '';
  for (const other of rows) {
    if (other === row) continue;
    if (hasId && other.id === id) continue;
    if (keyOf(other) === k) return other;
  }
  return null;
}

export function findDuplicateFixture<T extends FixtureKeyFields & KeyedRow>(rows: readonly T[], row: T): T | null {
  return findDuplicateRow(rows, row, fixtureKey);
}

export function findDuplicatePreset<T extends NumberedRow & KeyedRow>(rows: readonly T[], row: T): T | null {
  return findDuplicateRow(rows, row, presetKey);
}

export function findDuplicateCue<T extends NumberedRow & KeyedRow>(rows: readonly T[], row: T): T | null {
  return findDuplicateRow(rows, row, cueKey);
}

export function findDuplicateGroup<T extends NumberedRow & KeyedRow>(rows: readonly T[], row: T): T | null {
  return findDuplicateRow(rows, row, groupKey);
}

/** Where two versions of a list differ: the rows before and after that run alike (by identity) at both ends. */
export interface ListChange {
  /** Rows alike at the start. */
  head: number;
  /** Rows alike at the end. */
  tail: number;
}

/**
 * The common start and end of two lists, by identity. A list edited in one
 * place (a row replaced, added or taken out, two rows swapped) differs from
 * the one before only in the run between them.
 */
export function listChange<T>(before: readonly T[], after: readonly T[]): ListChange {
  const shorter = Math.min(before.length, after.length);
  let head = 0;
  while (head < shorter && before[head] === after[head]) head++;
  let tail = 0;
  const most = shorter - head;
  while (tail < most && before[before.length - 1 - tail] === after[after.length - 1 - tail]) tail++;
  return { head, tail };
}

/** Each non-empty key's rows of a list, once per place they hold in it, in no set order. */
type KeyIndex<T> = Map<string, T[]>;

/** Beyond this many changed rows an index is built afresh rather than brought up to date. */
const indexRebuildFrom = (length: number) => 64 + (length >> 2);

/**
 * A duplicate finder for one key over a list that changes a little at a time
 * (a cell stored, a row added): `find(rows, index, row)` gives what
 * `findDuplicateRow` gives for every row of `rows` except the one at `index`
 * and `row` as it would be stored, but looks only at the rows sharing `row`'s
 * key. Its index follows the list from version to version by what changed
 * between them, so a stored cell costs what that row costs, not what the list
 * does; a row found sharing the key is then looked up by the plain rule, in
 * order, as the question that follows costs far more.
 */
export function keyedDuplicateFinder<T extends KeyedRow>(keyOf: (row: T) => string): (rows: readonly T[], index: number, row: T) => T | null {
  // The one index, kept only while its list is: a closed show's rows, and the photos they hold, are not kept by it.
  const indexes = new WeakMap<readonly T[], KeyIndex<T>>();
  let last: WeakRef<readonly T[]> | null = null;

  const add = (byKey: KeyIndex<T>, r: T) => {
    const k = keyOf(r);
    if (k === '') return;
    const list = byKey.get(k);
    if (list) list.push(r);
    else byKey.set(k, [r]);
  };
  /** False when the row is not where its key says (changed in place): the index is then built afresh. */
  const remove = (byKey: KeyIndex<T>, r: T): boolean => {
    const k = keyOf(r);
    if (k === '') return true;
    const list = byKey.get(k);
    const at = list ? list.lastIndexOf(r) : -1;
    if (!list || at < 0) return false;
    if (list.length === 1) byKey.delete(k);
    else {
      list[at] = list[list.length - 1];
      list.pop();
    }
    return true;
  };
  const keep = (rows: readonly T[], byKey: KeyIndex<T>): KeyIndex<T> => {
    indexes.set(rows, byKey);
    last = new WeakRef(rows);
    return byKey;
  };
  const build = (rows: readonly T[]): KeyIndex<T> => {
    const was = last?.deref();
    if (was) indexes.delete(was);
    const byKey: KeyIndex<T> = new Map();
    for (const r of rows) add(byKey, r);
    return keep(rows, byKey);
  };

  const indexOf = (rows: readonly T[]): KeyIndex<T> => {
    const known = indexes.get(rows);
    if (known) return known;
    const was = last?.deref();
    const byKey = was ? indexes.get(was) : undefined;
    if (!was || !byKey) return build(rows);
    const { head, tail } = listChange(was, rows);
    const gone = was.length - tail - head;
    const come = rows.length - tail - head;
    if (gone + come > indexRebuildFrom(rows.length)) return build(rows);
    for (let i = head; i < head + gone; i++) if (!remove(byKey, was[i])) return build(rows);
    for (let i = head; i < head + come; i++) add(byKey, rows[i]);
    // The index now belongs to the new list alone.
    indexes.delete(was);
    return keep(rows, byKey);
  };

  return (rows, at, row) => {
    const k = keyOf(row);
    if (k === '') return null;
    const sharing = indexOf(rows).get(k);
    if (!sharing) return null;
    const id = row.id;
    const hasId = id !== undefined && id !== null && id !== '';
    const stored = at >= 0 && at < rows.length ? rows[at] : undefined;
    let skipped = false;
    let any = false;
    for (const other of sharing) {
      // The row being stored over is not one of the others (once: the same row may stand in two places).
      if (!skipped && other === stored) {
        skipped = true;
        continue;
      }
      if (other === row || (hasId && other.id === id)) continue;
      any = true;
      break;
    }
    if (!any) return null;
    return findDuplicateRow(
      rows.filter((_, i) => i !== at),
      row,
      keyOf,
    );
  };
}
