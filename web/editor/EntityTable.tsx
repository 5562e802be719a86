// The one screen behind the four list tabs: bars, search, sort, add, delete and
// move around the tile grid, the hints, the photo cells and their frames panel.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import {
  BottomBar,
  DragDemo,
  HintBar,
  MergeBar,
  MODIFIER_KEY_LABEL,
  SearchBar,
  TileGrid,
  TopBar,
  afterPicturesShown,
  makeTileAhead,
  noteListRoom,
  tileMadeAhead,
  type ColumnDef,
  type DuplicateRule,
  type EditorChrome,
  type EntityLabel,
  type SortState,
  type TileCell,
  type TileGridHandle,
} from '../grid';
import type { SearchField } from '../catalogues';
import type { Favorites, MarksSlot, PhotoSlot } from '../document';
import { uiPrefsStore } from '../frame/prefs/uiPrefsStore';
import { documentStore, heldLockedEdit, onHeldEditSettled, type PackageEdit } from '../frame/store';
import { PHOTO_COLUMN_WIDTH } from '../styles/tokens';
import { barTracks, PHOTO_CELL_KEYS } from './columns/fixtureColumns';
import { makePhotoCellAhead, PhotoCell, rowsInView } from './PhotoCell';
import { shownTabContent, shownTabRoom, TabShell } from './tabs/TabShell';
import { entityTone } from '../photos';
import { FramesPanel, type FramesChange } from '../photos';
import { addPosition, insertRow, moveRows, prunedAfterEdit, selectedRows, shownRows, withoutIndices, type ShownRows } from './tableRows';
import type { SortField } from './tabs/tabs';
import { MergePairsList, type MergeReviewProps } from './review';

export interface RevealRequest {
  id: string;
  n: number;
}

export interface PruneRule {
  col: string;
  drop: (row: never) => boolean;
}

export interface EntityTableProps<R> {
  chrome: EditorChrome;
  rows: readonly R[];
  columns: ColumnDef[];
  layout: TileCell[];
  accent: string;
  entity: EntityLabel;
  sortFields: readonly SortField[];
  searchFields: (row: R) => readonly SearchField[];
  makeEmpty: () => R;
  commit: (rows: R[]) => void;
  /** The list as the store holds it now, for the after-edit rule (defaults to the rows drawn). */
  readRows?: () => readonly R[];
  favorites: Favorites;
  updateFavorites: (change: (f: Favorites) => Favorites) => void;
  /** Set while this list's section is under review: the merge bar and the pairs stand in for search and grid. */
  merge?: MergeReviewProps;
  removeRows?: (indices: number[]) => void;
  addFocusCol?: string;
  dup: DuplicateRule;
  pruneAfterEdit?: PruneRule;
  revealId?: RevealRequest | null;
  onRevealHandled?: () => void;
  jumpHint?: boolean;
  onPhotosChange: (index: number, row: R, change: FramesChange) => void;
  /** Drawn ahead, out of sight, for when its tab is shown: no demonstration plays. */
  ahead?: boolean;
}

export const REVEAL_DELAY_MS = 60;

/** A text a column would not store is reported on the window's error line, as other refused input is. */
const showRefusal = (message: string) => documentStore.getState().setError(message);

const DRAG_HINT = 'HOLD A TILE — OR PRESS {kbd} — AND DRAG IT ONTO ANOTHER ROW TO COPY THE VALUE';
const JUMP_HINT = 'CLICK A CHANNEL TO EDIT THE GROUP · {kbd}+CLICK IT TO OPEN THAT FIXTURE';

type PhotoRow = { photos?: unknown; photoMarks?: unknown };
const slotsOf = (row: unknown, key: 'photos' | 'photoMarks'): unknown[] => {
  const v = (row as PhotoRow | null)?.[key];
  return Array.isArray(v) ? v : [];
};

/**
 * Has the photo cells of a list's first rows made ahead, as its table would
 * draw them when opened: the tab then shows its first photos at once.
 */
export function makeFirstPhotoCellsAhead(rows: readonly unknown[]): void {
  const count = Math.min(rows.length, rowsInView());
  for (let i = 0; i < count; i++) {
    const photos = slotsOf(rows[i], 'photos');
    for (let k = 0; k < PHOTO_CELL_KEYS.length; k++) makePhotoCellAhead(photos[k] as PhotoSlot | undefined);
  }
}

/** The photo cells closing every list's tiles. */
const photoCellOf = (key: string) => ({ key, fields: [], width: PHOTO_COLUMN_WIDTH, noPad: true, noDrag: true });

/** A list whose first tile may be drawn ahead: its rows and what its table is given. */
export interface ListAhead {
  rows: readonly unknown[];
  layout: TileCell[];
  columns: ColumnDef[];
  accent: string;
}

/**
 * Has the first tile of each list laid out ahead, one list a task, as its
 * table would draw it on the width tabs have now (its photo cells empty: their
 * pictures are made ahead on their own), after telling the grids the room a
 * list has below its bars. Tiles still to be made wait until the tab shown
 * has painted its pictures, so that they never hold them up. Gives the stop.
 */
export function makeFirstTilesAhead(lists: readonly ListAhead[]): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const todo = lists
    .filter((l) => l.rows.length > 0)
    .map((l) => ({ ...l, layout: [...l.layout, ...PHOTO_CELL_KEYS.map(photoCellOf)] }))
    .filter((l) => !tileMadeAhead(l.layout));
  const next = (i: number) => {
    timer = null;
    const box = shownTabContent();
    if (i >= todo.length || !box) return;
    const { rows, layout, columns, accent } = todo[i];
    makeTileAhead(box, { row: rows[0] as object, layout, columns, accent });
    timer = setTimeout(() => next(i + 1), 0);
  };
  noteListRoom(shownTabRoom());
  const shown = shownTabContent();
  const stopWaiting = shown && todo.length > 0 ? afterPicturesShown(shown, () => next(0)) : () => {};
  return () => {
    stopWaiting();
    if (timer !== null) clearTimeout(timer);
  };
}

export function EntityTable<R>(props: EntityTableProps<R>) {
  const { chrome, rows, columns, layout, accent, entity, sortFields, searchFields, makeEmpty, commit, merge, dup } = props;
  // One selector each: an edit draws the table again, and a shallow compare of many fields costs more than this.
  const tableZoom = uiPrefsStore((s) => s.tableZoom);
  const dragHintDone = uiPrefsStore((s) => s.dragHintDone);
  const jumpHintDone = uiPrefsStore((s) => s.jumpHintDone);
  const dragDemoShown = uiPrefsStore((s) => s.dragDemoShown);
  const { zoomIn, zoomOut, resetZoom, finishDragHint, finishJumpHint, markDragDemoShown } = uiPrefsStore.getState();

  const [query, setQuery] = useState('');
  const [sort, setSort] = useState<SortState | null>(null);
  const [selection, setSelection] = useState<ReadonlySet<number>>(() => new Set());
  const [framesIndex, setFramesIndex] = useState<number | null>(null);
  const [focusRow, setFocusRow] = useState<number | null>(null);
  const [demoRuns, setDemoRuns] = useState(0);
  const latestRows = useRef(rows);
  latestRows.current = rows;
  const grid = useRef<TileGridHandle>(null);
  // The rows of the table's first drawing show a photo still to be scaled as it is, not blank.
  const firstDrawing = useRef(true);
  useLayoutEffect(() => void (firstDrawing.current = false), []);

  // With no words and no sort every row shows in order: the list stays the same
  // array while the count does, so an edit does not lay out the row window anew.
  const everyRow = query.trim() === '' && sort === null;
  const allIndices = useMemo(() => Array.from({ length: rows.length }, (_, i) => i), [rows.length]);
  // Under a query or a sort the rows shown follow the list from edit to edit:
  // a stored cell matches and places its own row, not every row again.
  const shown = useRef<ShownRows<R> | null>(null);
  const chosen = useMemo(() => {
    if (everyRow) return null;
    shown.current = shownRows(shown.current, rows, searchFields, query, sortFields, sort);
    return shown.current.visible;
  }, [everyRow, rows, searchFields, query, sortFields, sort]);
  const visible = chosen ?? allIndices;
  const selected = useMemo(() => selectedRows(selection, rows.length), [selection, rows.length]);
  const canMove = selected.length > 0 && query.trim() === '' && sort === null;
  const tone = entityTone(entity);

  const gridLayout = useMemo<TileCell[]>(
    () => [
      ...layout,
      ...PHOTO_CELL_KEYS.map(
        (key, k): TileCell => ({
          ...photoCellOf(key),
          render: (row: unknown) => (
            <PhotoCell
              photo={slotsOf(row, 'photos')[k] as PhotoSlot | undefined}
              marks={slotsOf(row, 'photoMarks')[k] as MarksSlot | undefined}
              badge={k === 2 ? (slotsOf(row, 'photos') as PhotoSlot[]) : undefined}
              tone={tone}
              firstDrawing={firstDrawing.current}
            />
          ),
          onClick: (_row: unknown, index: number) => setFramesIndex(index),
        }),
      ),
    ],
    [layout, tone],
  );

  // The new row, once it is there: selected alone, shown, its first cell open.
  const showAdded = (at: number) => {
    setSelection(new Set([at]));
    setQuery('');
    setFocusRow(at);
  };

  // An ADD held for the locked-show question: the new row is shown only once the answer has put it into the list.
  const heldAdd = useRef<{ edit: PackageEdit; at: number } | null>(null);
  useEffect(
    () =>
      onHeldEditSettled((edit, answer) => {
        const add = heldAdd.current;
        if (add?.edit !== edit) return;
        heldAdd.current = null;
        if (answer === 'unlock' || answer === 'copy') showAdded(add.at);
      }),
    [],
  );

  // While an edit waits for the locked-show question, a further change would take its place.
  const onAdd = () => {
    if (heldLockedEdit()) return;
    const at = addPosition(selected, rows.length);
    commit(insertRow(rows, at, makeEmpty()));
    const held = heldLockedEdit();
    if (held) heldAdd.current = { edit: held, at };
    else showAdded(at);
  };

  const onDelete = () => {
    if (selected.length === 0 || heldLockedEdit()) return;
    if (props.removeRows) props.removeRows(selected);
    else commit(withoutIndices(rows, selected));
    setSelection(new Set());
  };

  const onMove = (dir: -1 | 1) => {
    if (!canMove || heldLockedEdit()) return;
    const moved = moveRows(rows, selected, dir);
    if (!moved.rows) return;
    commit(moved.rows);
    setSelection(new Set(moved.selected));
  };

  // The bars' handlers are made once, so an edit of the rows does not draw the bars again.
  const keys = useRef({ onAdd, onDelete, onMove });
  keys.current = { onAdd, onDelete, onMove };
  const addKey = useCallback(() => keys.current.onAdd(), []);
  const deleteKey = useCallback(() => keys.current.onDelete(), []);
  const moveKey = useCallback((dir: -1 | 1) => keys.current.onMove(dir), []);
  const showDemo = useCallback(() => setDemoRuns((n) => n + 1), []);

  // Reveal: the request is taken at once; the scroll waits for the row to be drawn.
  const { revealId, onRevealHandled } = props;
  // The scroll's timer outlives the request: taking the request clears it, and
  // that change must not cancel the scroll. Only leaving the table does.
  const revealTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (revealTimer.current && clearTimeout(revealTimer.current)), []);
  useEffect(() => {
    if (!revealId) return;
    const index = rows.findIndex((r) => (r as { id?: unknown } | null)?.id === revealId.id);
    onRevealHandled?.();
    if (index < 0) return;
    setQuery('');
    setSelection(new Set([index]));
    if (revealTimer.current) clearTimeout(revealTimer.current);
    revealTimer.current = setTimeout(() => {
      revealTimer.current = null;
      grid.current?.revealRow(index, { block: 'center', behavior: 'smooth' });
    }, REVEAL_DELAY_MS);
    // A new request is a new object; the rows are read as they are when it comes.
  }, [revealId]);

  const { pruneAfterEdit, readRows } = props;
  const onEditEnd = useCallback(
    (index: number, col: string) => {
      // A change held for the locked-show question is not in the list yet; removing the row now would replace it.
      if (!pruneAfterEdit || pruneAfterEdit.col !== col || heldLockedEdit()) return;
      // The store's list, not the one last drawn: a picker may have just written the row.
      const next = prunedAfterEdit(readRows ? readRows() : latestRows.current, index, col, pruneAfterEdit as { col: string; drop: (r: R) => boolean });
      if (!next) return;
      commit(next);
      setSelection(new Set());
    },
    [pruneAfterEdit, readRows, commit],
  );

  const dragHint = !merge && !dragHintDone;
  const jumpHintShown = props.jumpHint === true && !merge && !jumpHintDone && rows.length > 0;
  const demo = !props.ahead && dragHint && rows.length > 1 && (!dragDemoShown || demoRuns > 0);
  const framesRow = framesIndex !== null && framesIndex < rows.length ? rows[framesIndex] : undefined;

  return (
    <>
      <TabShell
        className="qvn-entity-table"
        marks={{ 'data-qvn-entity': entity }}
        zoom={tableZoom}
        top={
          <>
            <TopBar {...chrome} photoWidth={PHOTO_COLUMN_WIDTH} tracks={barTracks} />
            {merge ? (
              <MergeBar
                photoWidth={PHOTO_COLUMN_WIDTH}
                accent={accent}
                entity={entity}
                fileName={merge.fileName}
                freshCount={merge.freshCount}
                dupCount={merge.conflicts.length}
                theirsCount={merge.theirs.size}
                notInFileCount={merge.notInFile.length}
                fromConsole={merge.fromConsole}
                onAll={merge.onAll}
                onSection={merge.onSection}
                onApply={merge.onApply}
                onCancel={merge.onCancel}
              />
            ) : (
              <SearchBar
                photoWidth={PHOTO_COLUMN_WIDTH}
                accent={accent}
                entity={entity}
                query={query}
                onQuery={setQuery}
                shown={visible.length}
                total={rows.length}
                sortFields={sortFields as never}
                sort={sort}
                onSort={setSort}
                onAdd={addKey}
                onDelete={deleteKey}
                deleteCount={selected.length}
                canMove={canMove}
                onMove={moveKey}
              />
            )}
            {dragHint && (
              <HintBar accent={accent} text={DRAG_HINT} kbd="ALT" onShowMe={showDemo} onClose={finishDragHint} />
            )}
            {jumpHintShown && <HintBar accent={accent} text={JUMP_HINT} kbd={MODIFIER_KEY_LABEL} onClose={finishJumpHint} />}
          </>
        }
        bottom={<BottomBar {...chrome} photoWidth={PHOTO_COLUMN_WIDTH} zoom={tableZoom} onZoomIn={zoomIn} onZoomOut={zoomOut} onZoomReset={resetZoom} />}
      >
        {merge ? (
          <MergePairsList
            conflicts={merge.conflicts}
            columns={columns}
            layout={layout}
            accent={accent}
            keyWord={merge.keyWord}
            freshCount={merge.freshCount}
            entity={entity}
            theirs={merge.theirs}
            onPick={merge.onPick}
            fromConsole={merge.fromConsole}
            notInFile={merge.notInFile}
          />
        ) : (
          <TileGrid
            rows={rows as unknown[]}
            columns={columns}
            layout={gridLayout}
            visibleIndices={visible}
            onRowsChange={commit as (rows: unknown[]) => void}
            selected={selection}
            onSelectedChange={setSelection}
            accent={accent}
            favorites={props.favorites}
            updateFavorites={props.updateFavorites}
            focusRow={focusRow}
            focusCol={props.addFocusCol}
            onFocusRowHandled={() => setFocusRow(null)}
            dup={dup}
            onEditEnd={onEditEnd}
            onRefuse={showRefusal}
            handle={grid}
          />
        )}
      </TabShell>
      {demo && (
        <DragDemo
          key={demoRuns}
          from='[data-qvn-row="0"][data-qvn-cell]'
          to={(from: Element) => `[data-qvn-row="1"][data-qvn-cell="${from.getAttribute('data-qvn-cell') ?? ''}"]`}
          onDone={(reached: boolean) => {
            setDemoRuns(0);
            if (reached) markDragDemoShown();
          }}
        />
      )}
      {framesRow !== undefined && framesIndex !== null && (
        <FramesPanel
          key={framesIndex}
          photos={slotsOf(framesRow, 'photos') as PhotoSlot[]}
          marks={slotsOf(framesRow, 'photoMarks') as MarksSlot[]}
          caption={`${entity} ${framesIndex + 1}`}
          tone={tone}
          onChange={(change) => props.onPhotosChange(framesIndex, framesRow, change)}
          onClose={() => setFramesIndex(null)}
        />
      )}
    </>
  );
}
