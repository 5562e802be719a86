// The grid's rules as plain functions: selection, Tab order, moves, commits and drag copies.
import type { ColumnDef, GridRow, TileCell } from '../types';

export interface RowClickKeys {
  shift: boolean;
  /** Ctrl or Cmd. */
  toggle: boolean;
}

/** A click on a row number: the new selection and anchor. The anchor is never cleared. */
export function clickRowNumber(
  selected: ReadonlySet<number>,
  anchor: number | null,
  visible: readonly number[],
  index: number,
  keys: RowClickKeys,
): { selected: Set<number>; anchor: number | null } {
  const next = new Set(selected);
  if (keys.shift && anchor != null) {
    const from = visible.indexOf(anchor);
    const to = visible.indexOf(index);
    if (from >= 0 && to >= 0) {
      for (let i = Math.min(from, to); i <= Math.max(from, to); i++) next.add(visible[i]);
    }
    return { selected: next, anchor };
  }
  if (keys.toggle) {
    if (next.has(index)) next.delete(index);
    else next.add(index);
    return { selected: next, anchor: index };
  }
  return { selected: new Set([index]), anchor: index };
}

export const columnOf = <R extends GridRow>(columns: readonly ColumnDef<R>[], key: string) =>
  columns.find((c) => c.key === key);

/** The Tab order: every field of the layout, left to right, whose column is settable. */
export function settableFields<R extends GridRow>(layout: readonly TileCell<R>[], columns: readonly ColumnDef<R>[]): string[] {
  const order: string[] = [];
  for (const cell of layout) {
    for (const f of cell.fields ?? []) {
      if (columnOf(columns, f.col)?.set) order.push(f.col);
    }
  }
  return order;
}

/** The row below on screen; a row not on screen counts as standing before the first. */
export function rowBelow(visible: readonly number[], index: number): number | null {
  const at = visible.indexOf(index);
  const next = at + 1;
  return next < visible.length ? visible[next] : null;
}

/** The field beside in the Tab order; a field outside it counts as standing before the first. */
export function fieldBeside(order: readonly string[], col: string, step: 1 | -1): string | null {
  const at = order.indexOf(col);
  const next = at + step;
  if (at < 0 && step < 0) return null;
  return next >= 0 && next < order.length ? order[next] : null;
}

/**
 * The value typed text stands for, or null when it is the stored one (or the
 * column is not written). A stored value that is not in the column's canonical
 * form (a picker's "1" in a column that writes "0001") counts as its canonical
 * form, so walking through a cell stores nothing.
 */
export function changedValue<R extends GridRow>(col: ColumnDef<R>, row: R, text: string): string | null {
  if (!col.set) return null;
  const stored = String(col.get(row) ?? '');
  if (!col.normalize) return text === stored ? null : text;
  const value = col.normalize(text);
  return value === stored || value === col.normalize(stored) ? null : value;
}

/** Why the column refuses to store the text, or null; the text already stored is never refused. */
export function refusalOf<R extends GridRow>(col: ColumnDef<R>, row: R, text: string): string | null {
  if (!col.set || !col.refuse || text === String(col.get(row) ?? '')) return null;
  return col.refuse(text);
}

/** The stored row with the text normalised and set into the column. */
export function rowWithValue<R extends GridRow>(col: ColumnDef<R>, row: R, text: string): R {
  if (!col.set) return row;
  return col.set(row, col.normalize ? col.normalize(text) : text);
}

export function withRow<R>(rows: readonly R[], index: number, row: R): R[] {
  const next = rows.slice();
  next[index] = row;
  return next;
}

/** KEEP MINE: the new row at its index, the other row taken out by identity. */
export function keepMineRows<R>(rows: readonly R[], index: number, mine: R, other: R): R[] {
  return withRow(rows, index, mine).filter((r) => r !== other);
}

// Drag to copy.

export function isCellDraggable(cell: TileCell): boolean {
  return !cell.noDrag && !cell.render && (!!cell.copy || (cell.fields?.length ?? 0) > 0);
}

const fieldText = <R extends GridRow>(columns: readonly ColumnDef<R>[], col: string, row: R) => {
  const c = columnOf(columns, col);
  return c ? String(c.get(row) ?? '') : '';
};

/** Every field of the cell reads empty when trimmed; a field without a column counts as empty. */
export function isCellBlank<R extends GridRow>(cell: TileCell<R>, columns: readonly ColumnDef<R>[], row: R): boolean {
  return (cell.fields ?? []).every((f) => fieldText(columns, f.col, row).trim() === '');
}

/** A drop: the new list, or null when nothing changes. No normalising, no duplicate check. */
export function copyCell<R extends GridRow>(
  rows: readonly R[],
  layout: readonly TileCell<R>[],
  columns: readonly ColumnDef<R>[],
  from: number,
  to: number,
  cellKey: string,
): R[] | null {
  const cell = layout.find((c) => c.key === cellKey);
  const source = rows[from];
  const target = rows[to];
  if (!cell || source === undefined || target === undefined) return null;
  let next = target;
  if (isCellBlank(cell, columns, source)) {
    if (cell.clear) next = cell.clear(target);
    else {
      for (const f of cell.fields ?? []) {
        const c = columnOf(columns, f.col);
        if (c?.set) next = c.set(next, '');
      }
    }
  } else if (cell.copy) {
    next = cell.copy(source, target);
  } else {
    for (const f of cell.fields ?? []) {
      const c = columnOf(columns, f.col);
      if (!c?.set) continue;
      const value = String(c.get(source) ?? '').trim();
      if (value !== '') next = c.set(next, value);
    }
  }
  return next === target ? null : withRow(rows, to, next);
}

/** The drop target under the pointer: the same cell key in another row. */
export function gridDropTarget(element: Element | null, source: { row: number; cellKey: string }): number | null {
  const cell = element?.closest('[data-qvn-cell]');
  if (!cell || cell.getAttribute('data-qvn-cell') !== source.cellKey) return null;
  const row = Number(cell.getAttribute('data-qvn-row'));
  return Number.isFinite(row) && row !== source.row && cell.getAttribute('data-qvn-row') !== '' ? row : null;
}
