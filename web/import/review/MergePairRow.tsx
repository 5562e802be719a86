import type { CSSProperties, ReactNode } from 'react';
import { cellClass, cellStyle, tileRowStyles, tileTextStyle, type ColumnDef, type GridRow, type TileCell } from '../../grid';
import { ghostTextStyle, monoFontStack, styleTokens as t, tileColors } from '../../styles/tokens';

/** Photo cells of a pair row are keyed by this and the slot number 1 to 3. */
export const PAIR_PHOTO_KEY = '__photo';

export interface MergePairRowProps<R extends GridRow = any> {
  row: R;
  columns: ColumnDef<R>[];
  /** The pair layout, photo cells included. */
  layout: TileCell<R>[];
  template: string;
  accent: string;
  mark: string;
  chosen: boolean;
  onPick: () => void;
  /** The other row of the pair, against which changed cells are outlined. */
  other: R;
}

const columnOf = <R extends GridRow>(columns: ColumnDef<R>[], key: string) => columns.find((c) => c.key === key);

function photoSlotOf(cell: TileCell): number | null {
  if (!cell.key.startsWith(PAIR_PHOTO_KEY)) return null;
  const n = Number(cell.key.slice(PAIR_PHOTO_KEY.length));
  return Number.isInteger(n) && n >= 1 ? n : null;
}

const fieldText = <R extends GridRow>(col: ColumnDef<R>, row: R) => String(col.get(row) ?? '');

/** Whether a cell reads differently in the two rows: photo entries by identity, fields by their column's text. */
export function cellDiffers<R extends GridRow>(cell: TileCell<R>, columns: ColumnDef<R>[], row: R, other: R): boolean {
  const slot = photoSlotOf(cell);
  if (slot !== null) {
    const a = (row as { photos?: readonly unknown[] }).photos?.[slot - 1] ?? null;
    const b = (other as { photos?: readonly unknown[] }).photos?.[slot - 1] ?? null;
    return a !== b;
  }
  for (const f of cell.fields ?? []) {
    const col = columnOf(columns, f.col);
    if (col && fieldText(col, row) !== fieldText(col, other)) return true;
  }
  return false;
}

function FieldLine<R extends GridRow>({ col, variant, row, accent }: { col: ColumnDef<R>; variant: string | undefined; row: R; accent: string }) {
  const value = fieldText(col, row);
  let content: ReactNode;
  if (col.renderView) content = col.renderView(row, 0);
  else if (value !== '') content = value;
  else content = <span style={ghostTextStyle}>{col.hint ?? col.label}</span>;
  const style: CSSProperties = { ...tileTextStyle(variant ?? 'val', accent), overflow: 'hidden', overflowWrap: 'anywhere' };
  if (col.mono) style.fontFamily = monoFontStack;
  if (col.uppercase) style.textTransform = 'uppercase';
  return (
    <div className="qvn-field" data-qvn-col={col.key} title={col.label} style={style}>
      {content}
    </div>
  );
}

/** One side of a pair, drawn like a grid row; the whole tile is one choice. */
export function MergePairRow<R extends GridRow = any>({ row, columns, layout, template, accent, mark, chosen, onPick, other }: MergePairRowProps<R>) {
  const tile: CSSProperties = {
    ...tileRowStyles.tile,
    gridTemplateColumns: template,
    cursor: 'pointer',
    background: chosen ? 'var(--row-sel)' : tileColors.bg,
    outline: chosen ? `1px solid ${accent}` : 'none',
    opacity: chosen ? 1 : 0.5,
  };
  return (
    <div className="qvn-pair-row" data-chosen={chosen ? 'true' : 'false'} data-mark={mark} style={tile} onClick={onPick}>
      <div
        className="qvn-pair-mark"
        style={{
          ...tileRowStyles.idx,
          fontSize: 9,
          letterSpacing: '0.2em',
          color: chosen ? accent : t.tl,
          writingMode: 'vertical-rl',
          transform: 'rotate(180deg)',
        }}
      >
        {mark}
      </div>
      {layout.map((cell) => {
        const changed = cellDiffers(cell, columns, row, other);
        return (
          <div key={cell.key} className={cellClass(cell)} data-qvn-cell={cell.key} data-changed={changed ? 'true' : undefined} style={{ ...cellStyle(cell), cursor: undefined }}>
            {cell.label && <span style={tileRowStyles.lbl}>{cell.label}</span>}
            {cell.render
              ? cell.render(row, 0)
              : (cell.fields ?? []).map((f, i) => {
                  const col = columnOf(columns, f.col);
                  return col ? <FieldLine key={`${f.col}:${i}`} col={col} variant={f.variant} row={row} accent={accent} /> : null;
                })}
            {changed && (
              <span
                className="qvn-changed"
                style={{ position: 'absolute', inset: 0, borderRadius: 5, boxShadow: `inset 0 0 0 1px ${accent}`, pointerEvents: 'none', zIndex: 1 }}
              />
            )}
          </div>
        );
      })}
    </div>
  );
}
