// The fields of a pair that differ where the pair's tiles show nothing: a
// fixture's name or notes, say, have no column in the table. A pair whose
// only change lies there would otherwise ask for a choice between two rows
// that look the same.
import type { ColumnDef, GridRow, TileCell } from '../../grid';

/** Shown by the photo cells (photos, and their marks over them) or no field of the user's. */
const NOT_COMPARED = new Set(['id', 'photos', 'photoMarks']);

/** A record field as text: absent and null as empty, lists and records in their JSON form. */
export function fieldValueText(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean') return String(value);
  try {
    return JSON.stringify(value) ?? '';
  } catch {
    return String(value);
  }
}

/** The words of a field's name in capitals: typeNote is TYPE NOTE, light_designer LIGHT DESIGNER. */
export function fieldLabel(key: string): string {
  return key
    .replace(/([a-z0-9])([A-Z])/g, '$1 $2')
    .replace(/_+/g, ' ')
    .trim()
    .toUpperCase();
}

const own = (row: unknown): Record<string, unknown> => (row !== null && typeof row === 'object' ? (row as Record<string, unknown>) : {});

/**
 * The keys, in the rows' own order, whose values differ between the two rows
 * while every column the layout shows reads the same with either value.
 */
export function unshownChanges<R extends GridRow>(mine: R, theirs: R, columns: readonly ColumnDef<R>[], layout: readonly TileCell<R>[]): string[] {
  const a = own(mine);
  const b = own(theirs);
  const shownKeys = new Set(layout.flatMap((cell) => (cell.fields ?? []).map((f) => f.col)));
  const shown = columns.filter((c) => shownKeys.has(c.key));
  const read = (c: ColumnDef<R>, row: Record<string, unknown>) => {
    try {
      return String(c.get(row as R) ?? '');
    } catch {
      return '';
    }
  };
  const out: string[] = [];
  for (const key of new Set([...Object.keys(a), ...Object.keys(b)])) {
    if (NOT_COMPARED.has(key) || fieldValueText(a[key]) === fieldValueText(b[key])) continue;
    const probe = { ...a, [key]: b[key] };
    if (!shown.some((c) => read(c, a) !== read(c, probe))) out.push(key);
  }
  return out;
}
