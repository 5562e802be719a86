import { useImperativeHandle, useLayoutEffect, useMemo, useRef, useState, type FocusEvent, type KeyboardEvent, type MouseEvent, type PointerEvent, type ReactNode } from 'react';
import { styleTokens as t, tileColors } from '../../styles/tokens';
import { DuplicateNumberDialog } from '../dialogs/DuplicateNumberDialog';
import { DragGhost } from '../drag/DragGhost';
import { tileGridTemplate } from '../layout/tileLayout';
import type { GridRow, TileCell, TileGridProps, TileGridRevealOptions } from '../types';
import { cellStyle, StaticCellContent } from './CellContent';
import { clickRowNumber, columnOf, isCellBlank } from './gridLogic';
import { PickerPopup } from './PickerPopup';
import { TileRow, type RowHandlers } from './TileRow';
import { useDragDimming, VEIL_LAYER_CLASS, veilLayerStyle } from './dragDimming';
import { useTileShadows } from './tilePictures';
import { useDropHandOff, useHandOnFirst } from './useDropHandOff';
import { lockedOut, moveKeyOf, useEditSession } from './useEditSession';
import { usePickerKeyOrder } from './usePickerKeyOrder';
import { TILE_ATTR, useRowWindow } from './useRowWindow';

// The grid holds the drag's veil layer (see dragDimming.ts).
const gridStyle = { position: 'relative' } as const;

const emptyStyle = { color: t.tm, letterSpacing: 2, textAlign: 'center', marginTop: 60 } as const;

/** The editing surface of every list: tiles, selection, in-cell editing, picker popup and drag to copy. */
export function TileGrid<R extends GridRow>(given: TileGridProps<R>) {
  const { props, handOn, press, mounted } = useDropHandOff(given);
  const { rows, columns, layout, visibleIndices, accent } = props;
  const latest = useRef(props);
  latest.current = props;

  const session = useEditSession(props, latest, handOn);
  const { edit, editRef, pending, pendingRef, draft, editorEl, cardRef, keepInView } = session;
  const anchor = useRef<number | null>(null);
  const pressRef = useRef(press);
  pressRef.current = press;

  // Handlers for the rows: one object, so unchanged rows are not drawn again.
  const tileRefOf = useRef<RowHandlers<R>['tileRef']>(() => undefined);
  const actions = useRef(session);
  actions.current = session;
  const handlers = useMemo<RowHandlers<R>>(
    () => ({
      draft,
      editorRef: editorEl,
      tileRef: (el: HTMLDivElement | null) => tileRefOf.current(el),
      numberClick(index: number, e: MouseEvent) {
        const { selected, visibleIndices: visible, onSelectedChange } = latest.current;
        const next = clickRowNumber(selected, anchor.current, visible, index, { shift: e.shiftKey, toggle: e.ctrlKey || e.metaKey });
        anchor.current = next.anchor;
        onSelectedChange(next.selected);
      },
      fieldClick(index: number, col: string) {
        if (pressRef.current.eatClick()) return;
        actions.current.startEdit(index, col);
      },
      cellClick(index: number, cell: TileCell<R>) {
        if (pressRef.current.eatClick()) return;
        const row = latest.current.rows[index];
        if (row !== undefined) cell.onClick?.(row, index);
      },
      cellPress(e: PointerEvent, index: number, cellKey: string) {
        if (editRef.current || pendingRef.current || lockedOut()) return;
        pressRef.current.beginPress(e, { row: index, cellKey }, e.currentTarget);
      },
      editorKey(e: KeyboardEvent<HTMLInputElement | HTMLTextAreaElement>) {
        const cur = editRef.current;
        if (!cur) return;
        const col = columnOf(latest.current.columns, cur.col);
        if (e.key === 'Escape') {
          e.preventDefault();
          e.stopPropagation();
          actions.current.closeEdit('escape');
        } else {
          const dir = moveKeyOf(e, col);
          if (!dir) return;
          e.preventDefault();
          // With a picker open the window's listeners below move the edit.
          if (!col?.picker) actions.current.commitEdit(dir);
        }
      },
      refuse(message: string) {
        latest.current.onRefuse?.(message);
      },
      editorBlur(e: FocusEvent<HTMLInputElement | HTMLTextAreaElement>) {
        if (!editRef.current) return;
        const to = e.relatedTarget;
        if (to instanceof Node && cardRef.current?.contains(to)) return;
        actions.current.commitEdit('none');
      },
    }),
    [],
  );


  const listenLast = usePickerKeyOrder(session, latest);
  useHandOnFirst(handOn, mounted);

  const template = useMemo(() => tileGridTemplate(layout), [layout]);
  const gridEl = useRef<HTMLDivElement>(null);

  // The row last pressed stays drawn: the web view scrolls the box of the element
  // last clicked on Page Down and the arrows, and a removed element has no box.
  const pressedRow = useRef<number | null>(null);
  const notePress = (e: PointerEvent) => {
    const tile = (e.target as Element).closest?.(`[${TILE_ATTR}]`);
    pressedRow.current = tile && gridEl.current?.contains(tile) ? Number(tile.getAttribute(TILE_ATTR)) : null;
  };

  const [reveal, setReveal] = useState<{ index: number; options: TileGridRevealOptions } | null>(null);
  useImperativeHandle(
    props.handle,
    () => ({
      revealRow(index: number, options: TileGridRevealOptions = { block: 'nearest' }) {
        if (index >= 0 && index < latest.current.rows.length) setReveal({ index, options });
      },
    }),
    [],
  );

  const drag = press.drag;
  const dragCell = drag ? layout.find((c) => c.key === drag.source.cellKey) : undefined;
  const dragBlank = !!(drag && dragCell && rows[drag.source.row] !== undefined && isCellBlank(dragCell, columns, rows[drag.source.row]));
  const tint = dragBlank ? t.cancelTx : accent;
  const veils = useRef<HTMLDivElement>(null);
  useDragDimming(gridEl, veils, drag ? drag.source.row : null, drag ? drag.source.cellKey : null);
  useTileShadows(gridEl, template);

  const editCol = edit ? columnOf(columns, edit.col) : undefined;
  const editRow = edit ? rows[edit.row] : undefined;

  const win = useRowWindow(gridEl, visibleIndices, rows.length, [edit?.row, drag?.source.row, pressedRow.current, reveal?.index]);
  tileRefOf.current = win.tileRef;
  keepInView.current = win.keepInView;

  // A row asked to be shown is drawn (pinned) first, then scrolled to.
  useLayoutEffect(() => {
    if (!reveal) return;
    gridEl.current?.querySelector(`[${TILE_ATTR}="${reveal.index}"] [data-qvn-row]`)?.scrollIntoView(reveal.options);
  }, [reveal]);

  let body: ReactNode;
  if (visibleIndices.length === 0) {
    body = <div style={emptyStyle}>{rows.length === 0 ? 'EMPTY' : 'NO MATCHES'}</div>;
  } else {
    // The rows drawn, with spacers for those that are not, so the list keeps its height.
    const parts: ReactNode[] = [];
    let y = 0;
    for (const p of win.positions) {
      const index = visibleIndices[p];
      const row = rows[index];
      const top = win.offsets[p];
      if (top > y + 0.5) parts.push(<div key={`gap${p}`} className="qvn-tile-gap" aria-hidden="true" style={{ height: top - y }} />);
      y = win.offsets[p + 1];
      if (row === undefined) continue;
      const over = !!drag && drag.over === index;
      parts.push(
        <TileRow<R>
          key={index}
          row={row}
          index={index}
          layout={layout}
          columns={columns}
          template={template}
          accent={accent}
          selected={props.selected.has(index)}
          editCol={edit && edit.row === index ? edit.col : null}
          dragKey={over ? drag.source.cellKey : null}
          dragOver={over}
          dragTint={over ? tint : null}
          dragClears={over && dragBlank}
          handlers={handlers}
        />,
      );
    }
    const total = win.offsets[win.offsets.length - 1];
    if (total > y + 0.5) parts.push(<div key="gapEnd" className="qvn-tile-gap" aria-hidden="true" style={{ height: total - y }} />);
    body = parts;
  }

  return (
    <div ref={gridEl} className="qvn-tile-grid" data-qvn-shown={visibleIndices.length} style={gridStyle} onPointerDownCapture={notePress}>
      {body}
      <div ref={veils} className={VEIL_LAYER_CLASS} aria-hidden="true" style={veilLayerStyle} />
      {edit && editCol?.picker && editRow !== undefined && (
        <PickerPopup<R>
          key={edit.gen}
          col={editCol}
          layout={layout}
          columns={columns}
          row={editRow}
          index={edit.row}
          draft={draft}
          favorites={props.favorites}
          updateFavorites={props.updateFavorites}
          cardRef={cardRef}
          commitValue={(text) => session.pickerCommit(edit.gen, text)}
          applyRow={(build) => session.pickerApply(edit.gen, build)}
          cancel={() => session.pickerCancel(edit.gen)}
          rowWith={session.pickerRowWith}
          onShown={() => listenLast.current()}
        />
      )}
      {pending && props.dup && (
        <DuplicateNumberDialog
          title={props.dup.title}
          rule={props.dup.rule}
          mine={props.dup.label(pending.row)}
          theirs={props.dup.label(pending.other)}
          onAnswer={session.answerDuplicate}
        />
      )}
      {drag && dragCell && rows[drag.source.row] !== undefined && (
        <DragGhost drag={drag} tint={tint} label={drag.over != null ? `${dragBlank ? 'CLEAR ' : '→ '}${drag.over + 1}` : null}>
          <div
            style={{
              ...cellStyle(dragCell),
              width: drag.w,
              height: drag.h,
              opacity: 0.92,
              boxShadow: '0 10px 26px rgba(0,0,0,0.6)',
              background: tileColors.cell,
              border: `1px solid ${drag.over != null ? tint : t.line}`,
            }}
          >
            <StaticCellContent cell={dragCell} columns={columns} row={rows[drag.source.row]} index={drag.source.row} accent={accent} />
          </div>
        </DragGhost>
      )}
    </div>
  );
}
