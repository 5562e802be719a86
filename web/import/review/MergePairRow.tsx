import type { CSSProperties, ReactNode } from 'react';
import { cellClass, cellStyle, hoverTitle, tileRowStyles, tileTextStyle, type ColumnDef, type GridRow, type TileCell } from '../../grid';
import { ghostTextStyle, monoFontStack, styleTokens as t, TILE_HEIGHT, TILE_PADDING, tileColors } from '../../styles/tokens';
import { fieldLabel, fieldValueText } from './unshownChanges';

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
  /** Fields that differ in the pair but have no column on the tile: drawn, with this row's values, under it. */
  unshown?: readonly string[];
}

const columnOf = <R extends GridRow>(columns: ColumnDef<R>[], key: string) => columns.find((c) => c.key === key);

function photoSlotOf(cell: TileCell): number | null {
  if (!cell.key.startsWith(PAIR_PHOTO_KEY)) return null;
  const n = Number(cell.key.slice(PAIR_PHOTO_KEY.length));
  return Number.isInteger(n) && n >= 1 ? n : null;
}

const fieldText = <R extends GridRow>(col: ColumnDef<R>, row: R) => String(col.get(row) ?? '');

type PhotoRow = { photos?: readonly unknown[]; photoMarks?: readonly unknown[] };

/**
 * Whether a cell reads differently in the two rows: photo entries by identity
 * and the marks drawn over them by content, fields by their column's text.
 */
export function cellDiffers<R extends GridRow>(cell: TileCell<R>, columns: ColumnDef<R>[], row: R, other: R): boolean {
  const slot = photoSlotOf(cell);
  if (slot !== null) {
    const a = row as PhotoRow;
    const b = other as PhotoRow;
    if ((a.photos?.[slot - 1] ?? null) !== (b.photos?.[slot - 1] ?? null)) return true;
    return fieldValueText(a.photoMarks?.[slot - 1]) !== fieldValueText(b.photoMarks?.[slot - 1]);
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
const ringStyle = (accent: string): CSSProperties => ({
  position: 'absolute',
  inset: 0,
  borderRadius: 5,
  boxShadow: `inset 0 0 0 1px ${accent}`,
  pointerEvents: 'none',
  zIndex: 1,
});

const moreStyle: CSSProperties = {
  position: 'relative',
  gridColumn: '2 / -1',
  display: 'flex',
  flexWrap: 'wrap',
  alignItems: 'baseline',
  gap: '3px 16px',
  minWidth: 0,
  padding: '5px 8px',
  background: tileColors.cell,
  border: `1px solid ${tileColors.hair}`,
  borderRadius: 5,
  boxSizing: 'border-box',
};

/** The changed fields that no column shows: each its name and this row's value, outlined as changed. */
function UnshownFields({ row, keys, accent }: { row: object; keys: readonly string[]; accent: string }) {
  const values = row as Record<string, unknown>;
  return (
    <div className="qvn-pair-unshown" data-changed="true" style={moreStyle}>
      {keys.map((key) => {
        const value = fieldValueText(values[key]);
        return (
          <span key={key} className="qvn-pair-field" data-qvn-field={key} title={hoverTitle(value)} style={{ display: 'flex', alignItems: 'baseline', gap: 7, minWidth: 0, maxWidth: '100%' }}>
            <span style={{ fontSize: 9, letterSpacing: '0.22em', color: t.tm, whiteSpace: 'nowrap' }}>{fieldLabel(key)}</span>
            <span
              className="qvn-pair-field-value"
              style={{ ...tileTextStyle('val', accent), minWidth: 0, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}
            >
              {value.trim() === '' ? <span style={{ color: t.tl }}>—</span> : value}
            </span>
          </span>
        );
      })}
      <span className="qvn-changed" style={ringStyle(accent)} />
    </div>
  );
}

export function MergePairRow<R extends GridRow = any>({ row, columns, layout, template, accent, mark, chosen, onPick, other, unshown = [] }: MergePairRowProps<R>) {
  const more = unshown.length > 0;
  const tile: CSSProperties = {
    ...tileRowStyles.tile,
    // A second line under the cells for the fields without a column; the cells keep their height.
    ...(more ? { height: 'auto', gridTemplateRows: `${TILE_HEIGHT - 2 * TILE_PADDING}px auto` } : null),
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
          gridRow: more ? '1 / span 2' : undefined,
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
            {changed && <span className="qvn-changed" style={ringStyle(accent)} />}
          </div>
        );
      })}
      {more && <UnshownFields row={row} keys={unshown} accent={accent} />}
    </div>
  );
}
