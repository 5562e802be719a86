import { isValidElement, memo, type CSSProperties, type ReactNode, type FocusEvent, type KeyboardEvent, type MouseEvent, type PointerEvent, type Ref } from 'react';
import { styleTokens as t, tileColors } from '../../styles/tokens';
import { cellClass, fieldLines, tileRowStyles } from '../layout/tileLayout';
import type { ColumnDef, GridRow, TileCell } from '../types';
import { CellEditor } from './CellEditor';
import { cellStyle, FieldValue } from './CellContent';
import type { DraftStore } from './draftStore';
import { columnOf, isCellDraggable } from './gridLogic';
import { CELL_LABEL_CLASS, OWN_BOX_ATTR, OWN_LABEL_ATTR } from './tilePictures';
import { sameBarProps } from '../bars/sameBarProps';

export const SELECTED_TILE_BG = 'var(--row-sel)';

export const ROW_NUMBER_TITLE = 'Click — select row · Ctrl — add · Shift — range';

/** What a row hands back to the grid; one object for the grid's life. */
export interface RowHandlers<R extends GridRow> {
  numberClick(index: number, e: MouseEvent): void;
  fieldClick(index: number, col: string): void;
  cellClick(index: number, cell: TileCell<R>): void;
  cellPress(e: PointerEvent, index: number, cellKey: string): void;
  editorKey(e: KeyboardEvent<HTMLInputElement | HTMLTextAreaElement>): void;
  editorBlur(e: FocusEvent<HTMLInputElement | HTMLTextAreaElement>): void;
  /** Told why the editor did not take a key or a paste. */
  refuse(message: string): void;
  editorRef: Ref<HTMLInputElement & HTMLTextAreaElement>;
  draft: DraftStore;
  /** Given each tile's element while it is drawn. */
  tileRef: (el: HTMLDivElement | null) => (() => void) | undefined;
}

export interface TileRowProps<R extends GridRow> {
  row: R;
  index: number;
  layout: TileCell<R>[];
  columns: ColumnDef<R>[];
  template: string;
  accent: string;
  selected: boolean;
  /** The column being edited in this row. */
  editCol: string | null;
  /**
   * The cell key of a grid drag under way, given only to the row under the
   * pointer: the grid dims the other cells and the source itself, so a drag's
   * start and end draw no row again.
   */
  dragKey: string | null;
  dragOver: boolean;
  dragTint: string | null;
  dragClears: boolean;
  handlers: RowHandlers<R>;
}

const { background: _tileBackground, ...tileBase } = tileRowStyles.tile;

function TileRowView<R extends GridRow>(p: TileRowProps<R>) {
  const { row, index, layout, columns, accent, handlers: h } = p;
  const tile: CSSProperties = {
    ...tileBase,
    // Its own stacking context, under the drag's veils (see dragDimming.ts).
    position: 'relative',
    zIndex: 0,
    gridTemplateColumns: p.template,
    // The colour alone: the grid may paint the cells' shadows, or the plain tile's whole look, as its background picture (tilePictures.ts).
    backgroundColor: p.selected ? SELECTED_TILE_BG : tileColors.bg,
    outline: p.selected ? `1px solid ${accent}` : 'none',
  };
  return (
    <div ref={h.tileRef} className="qvn-tile" data-qvn-tile={index} data-selected={p.selected ? 'true' : undefined} style={tile}>
      <div
        className="qvn-row-number"
        data-qvn-row={index}
        title={ROW_NUMBER_TITLE}
        style={{ ...tileRowStyles.idx, color: p.selected ? accent : t.tm }}
        onClick={(e) => h.numberClick(index, e)}
      >
        {index + 1}
      </div>
      {layout.map((cell) => {
        // Only the cell a drag is over gets its state: the row's other cells stay as drawn.
        const over = p.dragOver && cell.key === p.dragKey;
        return (
          <TileCellView<R>
            key={cell.key}
            cell={cell}
            row={row}
            index={index}
            columns={columns}
            accent={accent}
            editCol={p.editCol !== null && cell.fields?.some((f) => f.col === p.editCol) ? p.editCol : null}
            over={over}
            dragTint={over ? p.dragTint : null}
            dragClears={over && p.dragClears}
            handlers={h}
          />
        );
      })}
    </div>
  );
}

export const TileRow = memo(TileRowView) as typeof TileRowView;

interface TileCellProps<R extends GridRow> {
  cell: TileCell<R>;
  row: R;
  index: number;
  columns: ColumnDef<R>[];
  accent: string;
  /** The column being edited in this cell. */
  editCol: string | null;
  /** The cell a grid drag is held over. */
  over: boolean;
  dragTint: string | null;
  dragClears: boolean;
  handlers: RowHandlers<R>;
}

function TileCellViewOf<R extends GridRow>({ cell, row, index, columns, accent, editCol, over, dragTint, dragClears, handlers: h }: TileCellProps<R>) {
  const draggable = isCellDraggable(cell);
  const style = cellStyle(cell);
  if (over) {
    style.border = `1px solid ${dragTint}`;
    style.background = dragClears ? t.cancelBg : t.accDim;
  }
  return (
    <div
      className={cellClass(cell)}
      data-qvn-row={index}
      data-qvn-cell={draggable ? cell.key : undefined}
      data-qvn-key={cell.key}
      {...(over ? { [OWN_BOX_ATTR]: '' } : {})}
      {...(editCol !== null ? { [OWN_LABEL_ATTR]: '' } : {})}
      style={style}
      onPointerDown={draggable ? (e) => h.cellPress(e, index, cell.key) : undefined}
      onClick={cell.onClick ? () => h.cellClick(index, cell) : undefined}
    >
      {cell.label && (
        <span className={CELL_LABEL_CLASS} style={tileRowStyles.lbl}>
          {cell.label}
        </span>
      )}
      {cell.render
        ? cell.render(row, index)
        : (cell.fields ?? []).map((f, i) => {
            const col = columnOf(columns, f.col);
            if (!col) return null;
            if (editCol === col.key) {
              return (
                <CellEditor
                  key={`${f.col}:${i}`}
                  col={col}
                  variant={f.variant}
                  accent={accent}
                  draft={h.draft}
                  inputRef={h.editorRef}
                  onKeyDown={h.editorKey}
                  onBlur={h.editorBlur}
                  onRefuse={h.refuse}
                />
              );
            }
            const opens = !!(col.set || col.picker);
            return (
              <FieldValue
                key={`${f.col}:${i}`}
                col={col}
                field={f}
                row={row}
                index={index}
                accent={accent}
                lines={fieldLines(cell.fields ?? [], i)}
                onClick={
                  opens
                    ? (e) => {
                        e.stopPropagation();
                        h.fieldClick(index, col.key);
                      }
                    : undefined
                }
              />
            );
          })}
    </div>
  );
}

/**
 * A cell of an edited row draws again only when what it shows changes: its own
 * drawing, or each field's view (its value when it has none), read from both
 * rows. An edit changes one value, and the row's other cells stay as drawn.
 */
export function sameCellView<R extends GridRow>(a: TileCellProps<R>, b: TileCellProps<R>): boolean {
  return sameBarProps(a, b, { row: () => sameRowView(a.row, b) });
}

/** Whether `b`'s cell shows the same from row `was` as from its own row. */
function sameRowView<R extends GridRow>(was: R, b: TileCellProps<R>): boolean {
  const { cell, index, columns, row } = b;
  if (cell.render) return sameView(cell.render(was, index), cell.render(row, index));
  for (const f of cell.fields ?? []) {
    const col = columnOf(columns, f.col);
    if (!col) continue;
    if (col.renderView ? !sameView(col.renderView(was, index), col.renderView(row, index)) : String(col.get(was) ?? '') !== String(col.get(row) ?? '')) return false;
  }
  return true;
}

/** Two views that draw alike: the same text, or elements of one type and key with the same props. */
function sameView(a: ReactNode, b: ReactNode): boolean {
  if (Object.is(a, b)) return true;
  if (!isValidElement(a) || !isValidElement(b) || a.type !== b.type || a.key !== b.key) return false;
  return sameBarProps(a.props as object, b.props as object, {});
}

const TileCellView = memo(TileCellViewOf, sameCellView) as typeof TileCellViewOf;
