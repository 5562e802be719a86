import type { CSSProperties, ReactNode } from 'react';
import { ghostTextStyle, monoFontStack } from '../../styles/tokens';
import { tileRowStyles, tileTextStyle } from '../layout/tileLayout';
import type { ColumnDef, GridRow, TileCell, TileField } from '../types';
import { drawnText, hoverTitle } from '../texts';
import { columnOf } from './gridLogic';

export interface FieldView<R extends GridRow> {
  field: TileField;
  col: ColumnDef<R>;
}

/** Whether an element's content runs past its box: a field's text, a popup's parts. */
export const isCut = (el: Element) => el.scrollHeight > el.clientHeight + 1 || el.scrollWidth > el.clientWidth + 1;

/** The drawn value of a field that is not being edited. */
export function FieldValue<R extends GridRow>({
  col,
  field,
  row,
  index,
  accent,
  lines,
  onClick,
}: FieldView<R> & {
  row: R;
  index: number;
  accent: string;
  /** The whole lines the cell leaves this field: running text beyond them ends in an ellipsis. */
  lines?: number;
  onClick?: (e: React.MouseEvent) => void;
}) {
  const value = String(col.get(row) ?? '');
  let content: ReactNode;
  if (col.renderView) content = col.renderView(row, index);
  // A cell shows a few lines: of a long text only the head is laid out.
  else if (value !== '') content = drawnText(value);
  else content = <span style={ghostTextStyle}>{col.hint ?? col.label}</span>;
  const style: CSSProperties = {
    ...tileTextStyle(field.variant, accent),
    cursor: col.set ? 'text' : 'default',
    overflow: 'hidden',
    overflowWrap: 'anywhere',
  };
  // Running text (plain, or a multi-line column's own inline view) is clamped to whole lines.
  const clamped = lines !== undefined && (!col.renderView || col.multiline === true);
  if (clamped) Object.assign(style, { display: '-webkit-box', WebkitBoxOrient: 'vertical', WebkitLineClamp: lines });
  if (col.mono) style.fontFamily = monoFontStack;
  if (col.uppercase) style.textTransform = 'uppercase';
  return (
    <div
      className="qvn-field"
      data-qvn-col={col.key}
      title={col.label}
      style={style}
      onClick={onClick}
      // A text cut short shows in its tooltip, as much as a tooltip holds; one that fits keeps the column's name.
      onMouseEnter={clamped && value !== '' ? (e) => (e.currentTarget.title = isCut(e.currentTarget) ? hoverTitle(value) : col.label) : undefined}
    >
      {content}
    </div>
  );
}

/** The inner style of a cell: the shared cell look with the cell's own flags. */
export function cellStyle(cell: TileCell): CSSProperties {
  const style: CSSProperties = { ...tileRowStyles.cell };
  // A cell without a box of its own is filled by its drawing, which clips itself where it needs to.
  if (cell.noPad) {
    style.padding = 0;
    style.background = 'transparent';
    style.border = 'none';
  }
  if (cell.center) {
    style.alignItems = 'center';
    style.textAlign = 'center';
  }
  if (cell.onClick) style.cursor = 'pointer';
  return style;
}

/** A cell's content for the ghost: its label and its fields or its own drawing. */
export function StaticCellContent<R extends GridRow>({
  cell,
  columns,
  row,
  index,
  accent,
}: {
  cell: TileCell<R>;
  columns: ColumnDef<R>[];
  row: R;
  index: number;
  accent: string;
}) {
  return (
    <>
      {cell.label && <span style={tileRowStyles.lbl}>{cell.label}</span>}
      {cell.render
        ? cell.render(row, index)
        : (cell.fields ?? []).map((f, i) => {
            const col = columnOf(columns, f.col);
            return col ? <FieldValue key={`${f.col}:${i}`} col={col} field={f} row={row} index={index} accent={accent} /> : null;
          })}
    </>
  );
}
