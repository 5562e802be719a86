// What the entity table shows and how its keys change the list, apart from the view:
// the search and sort only choose and order the indices shown; add, delete and move
// each give the one new list to commit.
import { matchesSearch, type SearchField } from '../catalogues';
import type { SortField, SortState } from '../grid';
import { listChange } from '../document';

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

type SortText<R> = (row: R) => string;

/** The sort field's text of a row, trimmed; a missing value reads as empty. */
const sortTextOf = <R,>(get: SortText<R>, row: R): string => {
  const v = get(row);
  return typeof v === 'string' ? v.trim() : '';
};

/**
 * The order of the sort as one comparison of two row indices with their
 * texts: filled texts by locale with numbers by value, equal ones by document
 * order, the whole reversed when descending; empty texts after them all, in
 * document order either way.
 */
function compareShown(a: number, ta: string, b: number, tb: string, dir: 1 | -1): number {
  if (ta === '' || tb === '') return ta === tb ? a - b : ta === '' ? 1 : -1;
  const c = collator.compare(ta, tb);
  return dir * (c !== 0 ? c : a - b);
}

/** Indices of the rows that match the query, in document order, then ordered by the sort (view only). */
export function visibleIndices<R>(
  rows: readonly R[],
  searchFields: (row: R) => readonly SearchField[],
  query: string,
  sortFields: readonly SortField[],
  sort: SortState | null,
): number[] {
  const kept: number[] = [];
  // No words: every row, without reading its fields (each edit comes here again).
  if (query.trim() === '') for (let i = 0; i < rows.length; i++) kept.push(i);
  else for (let i = 0; i < rows.length; i++) if (matchesSearch(searchFields(rows[i]), query)) kept.push(i);
  const f = sort ? sortFields.find((s) => s.key === sort.key) : undefined;
  if (!sort || !f) return kept;
  const get = f.get as SortText<R>;
  const texts = new Map<number, string>();
  for (const i of kept) texts.set(i, sortTextOf(get, rows[i]));
  kept.sort((a, b) => compareShown(a, texts.get(a)!, b, texts.get(b)!, sort.dir));
  return kept;
}

/** What a table shows of its list under a query and a sort: kept to follow the list through its edits. */
export interface ShownRows<R> {
  rows: readonly R[];
  searchFields: (row: R) => readonly SearchField[];
  query: string;
  sortFields: readonly SortField[];
  sort: SortState | null;
  visible: number[];
}

/** Beyond this many changed rows the rows shown are found afresh. */
const refreshFrom = (length: number) => 64 + (length >> 3);

/**
 * The rows shown after the list changed from `was.rows` to `rows` (the query
 * and sort as they were): the rows alike at both ends of the two lists keep
 * their places among themselves, so only the rows between are matched and
 * put in place, and the list's other rows are not read. Anything else, or a
 * long run of changed rows, is found afresh. The result is always what
 * `visibleIndices` gives; an unchanged order is the same array as before.
 */
export function shownRows<R>(
  was: ShownRows<R> | null,
  rows: readonly R[],
  searchFields: (row: R) => readonly SearchField[],
  query: string,
  sortFields: readonly SortField[],
  sort: SortState | null,
): ShownRows<R> {
  const fresh = (): ShownRows<R> => ({ rows, searchFields, query, sortFields, sort, visible: visibleIndices(rows, searchFields, query, sortFields, sort) });
  if (
    !was ||
    was.searchFields !== searchFields ||
    was.query !== query ||
    was.sortFields !== sortFields ||
    was.sort?.key !== sort?.key ||
    was.sort?.dir !== sort?.dir
  )
    return fresh();
  if (was.rows === rows) return was;
  const { head, tail } = listChange(was.rows, rows);
  const goneEnd = was.rows.length - tail;
  const comeEnd = rows.length - tail;
  if (goneEnd - head + (comeEnd - head) > refreshFrom(rows.length)) return fresh();
  const shift = rows.length - was.rows.length;
  // The rows that stay, at their new indices, in the order shown.
  const visible: number[] = [];
  for (const i of was.visible) {
    if (i < head) visible.push(i);
    else if (i >= goneEnd) visible.push(i + shift);
  }
  const blank = query.trim() === '';
  const come: number[] = [];
  for (let i = head; i < comeEnd; i++) if (blank || matchesSearch(searchFields(rows[i]), query)) come.push(i);
  const f = sort ? sortFields.find((s) => s.key === sort.key) : undefined;
  if (!sort || !f) {
    // Document order: the new rows stand where the changed ones stood.
    let at = 0;
    while (at < visible.length && visible[at] < head) at++;
    visible.splice(at, 0, ...come);
  } else {
    const get = f.get as SortText<R>;
    for (const i of come) {
      const text = sortTextOf(get, rows[i]);
      let lo = 0;
      let hi = visible.length;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        const j = visible[mid];
        if (compareShown(j, sortTextOf(get, rows[j]), i, text, sort.dir) < 0) lo = mid + 1;
        else hi = mid;
      }
      visible.splice(lo, 0, i);
    }
  }
  const same = visible.length === was.visible.length && visible.every((v, k) => v === was.visible[k]);
  return { rows, searchFields, query, sortFields, sort, visible: same ? was.visible : visible };
}

/** The selected indices that lie inside the list, ascending. */
export function selectedRows(selection: ReadonlySet<number>, length: number): number[] {
  return [...selection].filter((i) => Number.isInteger(i) && i >= 0 && i < length).sort((a, b) => a - b);
}

/** Where ADD inserts: after the highest selected row, else at the end. */
export function addPosition(selected: readonly number[], length: number): number {
  return selected.length === 0 ? length : Math.min(length, selected[selected.length - 1] + 1);
}

export function insertRow<R>(rows: readonly R[], at: number, row: R): R[] {
  const out = rows.slice();
  out.splice(at, 0, row);
  return out;
}

export function withoutIndices<R>(rows: readonly R[], indices: readonly number[]): R[] {
  const drop = new Set(indices);
  return rows.filter((_, i) => !drop.has(i));
}

/**
 * UP (-1) or DOWN (+1) of the selected rows as a block: rows at the edge, and those
 * packed against them, stay. `rows` is null when nothing moves.
 */
export function moveRows<R>(rows: readonly R[], selected: readonly number[], dir: -1 | 1): { rows: R[] | null; selected: number[] } {
  const out = rows.slice();
  const order = selected.filter((i) => i >= 0 && i < rows.length).sort((a, b) => (dir < 0 ? a - b : b - a));
  let boundary = dir < 0 ? 0 : rows.length - 1;
  const next: number[] = [];
  for (const i of order) {
    if (dir < 0 ? i > boundary : i < boundary) {
      const j = i + dir;
      [out[i], out[j]] = [out[j], out[i]];
      next.push(j);
      boundary = i;
    } else {
      next.push(i);
      boundary = i - dir;
    }
  }
  next.sort((a, b) => a - b);
  const same = next.length === order.length && [...order].sort((a, b) => a - b).every((v, k) => v === next[k]);
  return { rows: same ? null : out, selected: next };
}

/** The list without the row whose editing just ended when the rule drops it; null when it stays. */
export function prunedAfterEdit<R>(list: readonly R[], index: number, col: string, rule: { col: string; drop: (row: R) => boolean } | undefined): R[] | null {
  if (!rule || rule.col !== col) return null;
  const row = list[index];
  if (row === undefined || !rule.drop(row)) return null;
  return withoutIndices(list, [index]);
}
