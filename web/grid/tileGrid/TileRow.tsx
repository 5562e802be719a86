import { memo, type CSSProperties, type FocusEvent, type KeyboardEvent, type MouseEvent, type PointerEvent, type Ref } from 'react';
import { styleTokens as t, tileColors, TILE_PADDING } from '../../styles/tokens';
import { cellClass, ROW_NUMBER_WIDTH, tileRowStyles } from '../layout/tileLayout';
import type { ColumnDef, GridRow, TileCell } from '../types';
import { CellEditor } from './CellEditor';
import { cellStyle, FieldValue } from './CellContent';
import type { DraftStore } from './draftStore';
import { columnOf, isCellDraggable } from './gridLogic';

const DRAG_SOURCE_OPACITY = 0.4;
const SELECTED_TILE_BG = 'var(--row-sel)';

/** The attribute a drag gives the tiles it dims; its value is the dragged cell's key. */
export const DRAG_DIM_ATTR = 'data-qvn-dim';
const DRAG_DIM_OPACITY = 0.28;

const cssString = (s: string) => `"${s.replace(/["\\]/g, (c) => `\\${c}`).replace(/\n/g, '\\a ')}"`;

/**
 * The grid's rules for a drag's dimming. A cell at 28 % over its tile is drawn
 * as a layer of the tile's own colour at 72 % over the tile's cells (the row
 * number left out), with the dragged column lifted above it: the same pixels,
 * but a drag's start and end restyle one element per tile rather than giving
 * every cell a transparency layer, which this web view paints slowly.
 */
export function dragDimRules(cellKeys: readonly string[]): string {
  const veil = (colour: string) => `color-mix(in srgb, ${colour} ${Math.round((1 - DRAG_DIM_OPACITY) * 100)}%, transparent)`;
  const tile = `.qvn-tile-grid .qvn-tile[${DRAG_DIM_ATTR}]`;
  const rules = [
    // Over the cells and their shadows, and clear of the tile's rounded corners: the tile's smoothed edge is not drawn twice.
    `${tile}::after{content:'';position:absolute;z-index:1;top:3px;bottom:1px;left:${TILE_PADDING + ROW_NUMBER_WIDTH}px;right:${TILE_PADDING}px;` +
      `pointer-events:none;background:${veil(tileColors.bg)}}`,
    `${tile}[data-selected]::after{background:${veil(SELECTED_TILE_BG)}}`,
  ];
  for (const key of new Set(cellKeys)) {
    const k = cssString(key);
    rules.push(`.qvn-tile-grid .qvn-tile[${DRAG_DIM_ATTR}=${k}]>.qvn-cell[data-qvn-key=${k}]{z-index:2}`);
  }
  return rules.join('\n');
}

export const ROW_NUMBER_TITLE = 'Click — select row · Ctrl — add · Shift — range';

/** What a row hands back to the grid; one object for the grid's life. */
export interface RowHandlers<R extends GridRow> {
  numberClick(index: number, e: MouseEvent): void;
  fieldClick(index: number, col: string): void;
  cellClick(index: number, cell: TileCell<R>): void;
  cellPress(e: PointerEvent, index: number, cellKey: string): void;
  editorKey(e: KeyboardEvent<HTMLInputElement | HTMLTextAreaElement>): void;
  editorBlur(e: FocusEvent<HTMLInputElement | HTMLTextAreaElement>): void;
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
   * The cell key of a grid drag under way, given only to its source row and the
   * row under the pointer: the grid dims the other cells itself, so a drag's
   * start and end redraw two rows, not the whole list.
   */
  dragKey: string | null;
  dragSource: boolean;
  dragOver: boolean;
  dragTint: string | null;
  dragClears: boolean;
  handlers: RowHandlers<R>;
}

function TileRowView<R extends GridRow>(p: TileRowProps<R>) {
  const { row, index, layout, columns, accent, handlers: h } = p;
  const tile: CSSProperties = {
    ...tileRowStyles.tile,
    // Its own stacking context: the drag's dimming layer and lifted column stay inside the tile.
    position: 'relative',
    zIndex: 0,
    gridTemplateColumns: p.template,
    background: p.selected ? SELECTED_TILE_BG : tileColors.bg,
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
        const draggable = isCellDraggable(cell);
        const style = cellStyle(cell);
        if (p.dragKey != null && cell.key === p.dragKey) {
          if (p.dragSource) style.opacity = DRAG_SOURCE_OPACITY;
          else if (p.dragOver) {
            style.border = `1px solid ${p.dragTint}`;
            style.background = p.dragClears ? t.cancelBg : t.accDim;
          }
        }
        return (
          <div
            key={cell.key}
            className={cellClass(cell)}
            data-qvn-row={index}
            data-qvn-cell={draggable ? cell.key : undefined}
            data-qvn-key={cell.key}
            style={style}
            onPointerDown={draggable ? (e) => h.cellPress(e, index, cell.key) : undefined}
            onClick={cell.onClick ? () => h.cellClick(index, cell) : undefined}
          >
            {cell.label && <span style={tileRowStyles.lbl}>{cell.label}</span>}
            {cell.render
              ? cell.render(row, index)
              : (cell.fields ?? []).map((f, i) => {
                  const col = columnOf(columns, f.col);
                  if (!col) return null;
                  if (p.editCol === col.key) {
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
      })}
    </div>
  );
}

export const TileRow = memo(TileRowView) as typeof TileRowView;
