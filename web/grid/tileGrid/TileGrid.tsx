import {
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type FocusEvent,
  type KeyboardEvent,
  type MouseEvent,
  type PointerEvent,
  type ReactNode,
} from 'react';
import { flushSync } from 'react-dom';
import { documentStore, heldLockedEdit, onHeldEditSettled, registerOpenEdit, type PackageEdit } from '../../frame/store';
import { styleTokens as t, tileColors } from '../../styles/tokens';
import { DuplicateNumberDialog } from '../dialogs/DuplicateNumberDialog';
import { DragGhost } from '../drag/DragGhost';
import { usePressDrag } from '../drag/usePressDrag';
import { tileGridTemplate } from '../layout/tileLayout';
import type { DuplicateAnswer, GridDragSource, GridRow, PendingDuplicate, TileCell, TileGridProps, TileGridRevealOptions } from '../types';
import { cellStyle, StaticCellContent } from './CellContent';
import { createDraftStore } from './draftStore';
import {
  changedValue,
  clickRowNumber,
  columnOf,
  copyCell,
  fieldBeside,
  gridDropTarget,
  isCellBlank,
  keepMineRows,
  refusalOf,
  rowBelow,
  rowWithValue,
  settableFields,
  withRow,
} from './gridLogic';
import { isTabKey } from '../keys';
import { fieldMaxChars, keptNotice, splitLongText } from '../texts';
import { PickerPopup } from './PickerPopup';
import { TileRow, type RowHandlers } from './TileRow';
import { useDragDimming, VEIL_LAYER_CLASS, veilLayerStyle } from './dragDimming';
import { useTileShadows } from './tileShadows';
import { TILE_ATTR, useRowWindow } from './useRowWindow';

type Direction = 'none' | 'down' | 'right' | 'left';

/** Where Enter and Tab take the edit from the cell editor; null for any other key. */
function moveKeyOf(e: { key: string; code?: string; shiftKey: boolean }, col: { multiline?: boolean } | undefined): Direction | null {
  if (isTabKey(e)) return e.shiftKey ? 'left' : 'right';
  if (e.key === 'Enter' && !(e.shiftKey && col?.multiline)) return 'down';
  return null;
}

interface OpenEdit {
  row: number;
  col: string;
  /** Counts every opening, so deferred steps can tell whether their edit is still the open one. */
  gen: number;
  /** The end of a text longer than the editor holds (from a file): kept as it is, behind the edited head. */
  tail: string;
}

type CloseReason = 'escape' | 'commit' | 'held' | 'move' | 'picker' | 'cancel' | 'gone';

/** A change of ours that the document store holds for the locked-show question, and the field it came from. */
interface HeldBack {
  edit: PackageEdit;
  row: number;
  col: string;
}

/**
 * While the store holds an edit for the locked-show question the grid stores,
 * moves and opens nothing: any change now would take the held edit's place.
 */
const lockedOut = () => heldLockedEdit() !== null;

// The grid holds the drag's veil layer (see dragDimming.ts).
const gridStyle = { position: 'relative' } as const;

const emptyStyle = { color: t.tm, letterSpacing: 2, textAlign: 'center', marginTop: 60 } as const;

/** A drop shown before the list has it: the rows it was made on, and the rows it makes. */
interface ShownDrop<R> {
  base: R[];
  rows: R[];
  source: GridDragSource;
  target: number;
}

/** Runs `fn` once the next frame is painted (a frame of its own in a page that does not paint). */
function afterNextPaint(fn: () => void): void {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(fn, 0));
  else setTimeout(fn, 0);
}

/** The editing surface of every list: tiles, selection, in-cell editing, picker popup and drag to copy. */
export function TileGrid<R extends GridRow>(given: TileGridProps<R>) {
  // A drop is drawn at once, and handed to the list once that frame is painted:
  // the table around the grid, its bars and the document's stamp then draw in
  // the next. Any input, document command, focus loss or unmounting before
  // then hands it on first, so nothing reads the list without it.
  const [shownDrop, setShownDrop] = useState<ShownDrop<R> | null>(null);
  const shownDropRef = useRef<ShownDrop<R> | null>(null);
  const givenRef = useRef(given);
  givenRef.current = given;
  const props = shownDrop && shownDrop.base === given.rows ? { ...given, rows: shownDrop.rows } : given;
  const { rows, columns, layout, visibleIndices, accent } = props;
  const latest = useRef(props);
  latest.current = props;
  const mounted = useRef(true);

  const handOnDrop = () => {
    const d = shownDropRef.current;
    if (!d) return;
    shownDropRef.current = null;
    const { rows: all, layout: lay, columns: cols, onRowsChange } = givenRef.current;
    // The list changed meanwhile: the drop is made again on the list as it is.
    const next = all === d.base ? d.rows : copyCell(all, lay, cols, d.source.row, d.target, d.source.cellKey);
    if (next) onRowsChange(next);
    if (mounted.current) setShownDrop(null);
  };
  const handOnDropRef = useRef(handOnDrop);
  handOnDropRef.current = handOnDrop;

  const [edit, setEdit] = useState<OpenEdit | null>(null);
  const editRef = useRef<OpenEdit | null>(null);
  const genRef = useRef(0);
  const lastClose = useRef<(OpenEdit & { reason: CloseReason }) | null>(null);
  const [pending, setPending] = useState<PendingDuplicate<R> | null>(null);
  const pendingRef = useRef<PendingDuplicate<R> | null>(null);
  const heldBack = useRef<HeldBack | null>(null);
  // Counts answers to the locked-show question, so a waiting focus request is looked at again.
  const [heldAnswers, setHeldAnswers] = useState(0);
  const anchor = useRef<number | null>(null);
  const draft = useMemo(createDraftStore, []);
  const editorEl = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  const cardRef = useRef<HTMLDivElement>(null);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  const later = (fn: () => void) => {
    const id = setTimeout(() => {
      timers.current.delete(id);
      fn();
    }, 0);
    timers.current.add(id);
  };

  const openEdit = (row: number, col: string, text: string) => {
    const c = columnOf(latest.current.columns, col);
    // A picker reads and writes the whole value; a text field edits at most what it holds.
    const { head, tail } = c && !c.picker ? splitLongText(text, fieldMaxChars(!!c.multiline)) : { head: text, tail: '' };
    const next = { row, col, gen: ++genRef.current, tail };
    editRef.current = next;
    draft.set(head);
    setEdit(next);
    if (tail !== '') documentStore.getState().setNotice(keptNotice(tail.length, head.length));
  };
  /** The edited text: the editor's draft, and the kept end of a text too long for it. */
  const fullDraft = () => draft.get() + (editRef.current?.tail ?? '');

  const closeEdit = (reason: CloseReason) => {
    const cur = editRef.current;
    if (!cur) return;
    editRef.current = null;
    lastClose.current = { ...cur, reason };
    setEdit(null);
    latest.current.onEditEnd?.(cur.row, cur.col);
  };

  const setPendingDup = (p: PendingDuplicate<R> | null) => {
    pendingRef.current = p;
    setPending(p);
  };

  /**
   * Stores a row through the duplicate rule; false when it was held back, for
   * the duplicate question or, by the document store, for the locked-show one.
   */
  const storeRow = (index: number, row: R, col: string): boolean => {
    const { rows: all, dup, onRowsChange } = latest.current;
    if (dup) {
      const other = dup.findAt
        ? dup.findAt(all, index, row)
        : dup.find(
            all.filter((_, i) => i !== index),
            row,
          );
      if (other) {
        setPendingDup({ index, row, other, col });
        return false;
      }
    }
    const before = heldLockedEdit();
    onRowsChange(withRow(all, index, row));
    const held = heldLockedEdit();
    if (held && held !== before) {
      heldBack.current = { edit: held, row: index, col };
      return false;
    }
    return true;
  };

  /**
   * Closes the edit and opens the next field within the same key event, so a key
   * typed right after Enter or Tab reaches that field, never the page in between.
   * The caller's change is drawn first; one applied after the event still gives
   * the field its text, unless the user has typed since.
   */
  const moveEdit = (row: number, col: string) => {
    closeEdit('move');
    flushSync(() => undefined);
    const { rows: all, columns: cols } = latest.current;
    const c = columnOf(cols, col);
    if (row >= all.length || !c || editRef.current || pendingRef.current || lockedOut()) return;
    const text = String(c.get(all[row]) ?? '');
    // Drawn and focused (a layout effect) before the key's handling ends.
    flushSync(() => openEdit(row, col, text));
    const gen = genRef.current;
    later(() => {
      const now = latest.current.rows[row];
      if (editRef.current?.gen !== gen || fullDraft() !== text || now === undefined) return;
      draft.set(String(c.get(now) ?? ''));
    });
  };

  const moveFrom = (from: { row: number; col: string }, dir: Direction) => {
    const { visibleIndices: visible, layout: lay, columns: cols } = latest.current;
    if (dir === 'down') {
      const next = rowBelow(visible, from.row);
      if (next == null) closeEdit('commit');
      else moveEdit(next, from.col);
    } else if (dir === 'right' || dir === 'left') {
      const next = fieldBeside(settableFields(lay, cols), from.col, dir === 'right' ? 1 : -1);
      if (next == null) closeEdit('commit');
      else moveEdit(from.row, next);
    } else closeEdit('commit');
  };

  const commitEdit = (dir: Direction) => {
    const cur = editRef.current;
    // With an edit held for the locked-show question the field stays open, unstored.
    if (!cur || lockedOut()) return;
    const { rows: all, columns: cols } = latest.current;
    const col = columnOf(cols, cur.col);
    const row = all[cur.row];
    if (!col || row === undefined) {
      closeEdit('gone');
      return;
    }
    const refusal = refusalOf(col, row, fullDraft());
    if (refusal !== null) {
      latest.current.onRefuse?.(refusal);
      // Nothing is stored; a key's move waits on the field, its text selected for correcting.
      if (dir === 'none') closeEdit('commit');
      else editorEl.current?.select();
      return;
    }
    const value = changedValue(col, row, fullDraft());
    if (value !== null && col.set && !storeRow(cur.row, col.set(row, value), cur.col)) {
      closeEdit('held');
      return;
    }
    moveFrom(cur, dir);
  };

  const startEdit = (row: number, col: string) => {
    if (pendingRef.current || lockedOut()) return;
    if (editRef.current) {
      if (editRef.current.row === row && editRef.current.col === col) return;
      commitEdit('none');
      if (pendingRef.current) return;
    }
    const c = columnOf(latest.current.columns, col);
    const r = latest.current.rows[row];
    if (!c || r === undefined) return;
    openEdit(row, col, String(c.get(r) ?? ''));
  };

  // The picker's ways out, each for the edit its popup was opened on: a picker
  // still closing must not act on the field opened after it.
  const pickerCommit = (gen: number, text: string) => {
    const cur = editRef.current;
    if (!cur || cur.gen !== gen || lockedOut()) return;
    const col = columnOf(latest.current.columns, cur.col);
    const row = latest.current.rows[cur.row];
    let stored = true;
    const refusal = col && row !== undefined ? refusalOf(col, row, text) : null;
    if (refusal !== null) latest.current.onRefuse?.(refusal);
    else if (col && row !== undefined) {
      const value = changedValue(col, row, text);
      if (value !== null && col.set) stored = storeRow(cur.row, col.set(row, value), cur.col);
    }
    closeEdit(stored ? 'picker' : 'held');
  };
  const pickerApply = (gen: number, build: (row: R) => R) => {
    const cur = editRef.current;
    if (!cur || cur.gen !== gen || lockedOut()) return;
    const row = latest.current.rows[cur.row];
    const stored = row === undefined || storeRow(cur.row, build(row), cur.col);
    closeEdit(stored ? 'picker' : 'held');
  };
  const pickerCancel = (gen: number) => {
    if (editRef.current?.gen === gen) closeEdit('cancel');
  };
  const pickerRowWith = (text: string): R => {
    const cur = editRef.current;
    const { rows: all, columns: cols } = latest.current;
    const row = cur ? all[cur.row] : undefined;
    const col = cur ? columnOf(cols, cur.col) : undefined;
    return row === undefined || !col ? (row as R) : rowWithValue(col, row, text);
  };

  const answerDuplicate = (answer: DuplicateAnswer) => {
    const p = pendingRef.current;
    if (!p) return;
    setPendingDup(null);
    const { rows: all, columns: cols, dup, onRowsChange, onSelectedChange } = latest.current;
    if (answer === 'edit') {
      const col = columnOf(cols, p.col);
      if (col && p.index < all.length) openEdit(p.index, p.col, String(col.get(p.row) ?? ''));
    } else if (answer === 'show') {
      const at = all.indexOf(p.other);
      if (at >= 0) onSelectedChange(new Set([at]));
    } else {
      const next = keepMineRows(all, p.index, p.row, p.other);
      if (dup?.keepMine) dup.keepMine(next, p.other, p.row);
      else onRowsChange(next);
    }
  };

  // Drag to copy.
  const press = usePressDrag<GridDragSource, number>({
    resolveTarget: (el, source) => gridDropTarget(el, source),
    onDrop: (source, target) => {
      handOnDrop();
      const { rows: all, layout: lay, columns: cols } = givenRef.current;
      const next = copyCell(all, lay, cols, source.row, target, source.cellKey);
      if (!next) return;
      shownDropRef.current = { base: all, rows: next, source, target };
      setShownDrop(shownDropRef.current);
      afterNextPaint(handOnDrop);
    },
  });
  const pressRef = useRef(press);
  pressRef.current = press;

  // Handlers for the rows: one object, so unchanged rows are not drawn again.
  const tileRefOf = useRef<RowHandlers<R>['tileRef']>(() => undefined);
  const keepInView = useRef<(el: Element) => void>(() => {});
  const actions = useRef({ commitEdit, startEdit, closeEdit, moveFrom });
  actions.current = { commitEdit, startEdit, closeEdit, moveFrom };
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
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );

  // The editor takes the focus once everything of the new field is shown, pickers
  // included, within the same commit: a key typed next already reaches it.
  useLayoutEffect(() => {
    if (!edit) return;
    const el: HTMLInputElement | HTMLTextAreaElement | null = editorEl.current;
    if (!el) return;
    // The next row may lie beyond the viewport (Enter, a new row): it is drawn, then shown.
    const tile = el.closest(`[${TILE_ATTR}]`);
    if (tile) keepInView.current(tile);
    el.focus();
    if (el instanceof HTMLInputElement) el.select();
    // A text area keeps its lines; the caret goes to the end, where one goes on writing.
    else el.setSelectionRange?.(el.value.length, el.value.length);
  }, [edit]);

  // A list that shrank under the edited row closes the edit unstored.
  useEffect(() => {
    if (editRef.current && editRef.current.row >= rows.length) closeEdit('gone');
  });

  // Opens the requested row's field once the row is there (and no edit waits for the locked-show question).
  const { focusRow, focusCol } = props;
  useEffect(() => {
    if (focusRow == null || focusRow < 0 || focusRow >= rows.length || lockedOut()) return;
    const col = focusCol && columnOf(columns, focusCol) ? focusCol : settableFields(layout, columns)[0];
    if (col) {
      const c = columnOf(columns, col)!;
      if (editRef.current) commitEdit('none');
      // The open field's change went to the locked-show question: the request waits for the answer.
      if (lockedOut()) return;
      if (!pendingRef.current) openEdit(focusRow, col, String(c.get(rows[focusRow]) ?? ''));
    }
    latest.current.onFocusRowHandled?.();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [focusRow, focusCol, rows.length, heldAnswers]);

  // The locked-show question answered: a change of ours held for it was applied
  // (unlock, copy) or dropped (cancel); either way the edit goes back to the
  // field it came from, as the rows now stand. Without an answer (a newer edit
  // took its place, or the document went) nothing opens.
  useEffect(
    () =>
      onHeldEditSettled((edit, answer) => {
        setHeldAnswers((n) => n + 1);
        const back = heldBack.current;
        if (back?.edit === edit) {
          heldBack.current = null;
          if (answer === null) return;
          later(() => {
            if (editRef.current || pendingRef.current || lockedOut()) return;
            const { rows: all, columns: cols } = latest.current;
            const c = columnOf(cols, back.col);
            if (c && back.row < all.length) openEdit(back.row, back.col, String(c.get(all[back.row]) ?? ''));
          });
        } else if (editRef.current) {
          // A field left open under the question (a picker's favourite was held) takes the keys back.
          later(() => {
            if (editRef.current && document.activeElement === document.body) editorEl.current?.focus();
          });
        }
      }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );

  // Enter and Tab in the cell editor while a picker is open: a picker that takes
  // window keys may store its own value on the same key, in either event phase,
  // and close the edit before the editor's own handler would run. The grid's
  // capture listener comes first (installed before any picker's) and notes the
  // key; its bubbling listener comes last (put back behind a picker's own once
  // the picker is shown), stores the draft when the picker did not act, and
  // moves on either way, all within the key's own handling.
  const listenLast = useRef<() => void>(() => {});
  useEffect(() => {
    let noted: { event: Event; gen: number; dir: Direction } | null = null;
    const onKeyFirst = (e: globalThis.KeyboardEvent) => {
      noted = null;
      const cur = editRef.current;
      if (!cur || e.target !== editorEl.current) return;
      const col = columnOf(latest.current.columns, cur.col);
      const dir = col?.picker ? moveKeyOf(e, col) : null;
      if (!dir) return;
      // Also when the picker closes the editor before its own handler sees the key.
      e.preventDefault();
      noted = { event: e, gen: cur.gen, dir };
    };
    const onKeyLast = (e: globalThis.KeyboardEvent) => {
      const key = noted;
      noted = null;
      if (!key || key.event !== e) return;
      if (editRef.current?.gen === key.gen) {
        actions.current.commitEdit(key.dir);
        return;
      }
      const closed = lastClose.current;
      if (closed?.gen === key.gen && closed.reason === 'picker' && !pendingRef.current && !editRef.current && !lockedOut()) {
        actions.current.moveFrom(closed, key.dir);
      }
    };
    window.addEventListener('keydown', onKeyFirst, true);
    listenLast.current = () => {
      window.removeEventListener('keydown', onKeyLast);
      window.addEventListener('keydown', onKeyLast);
    };
    listenLast.current();
    return () => {
      listenLast.current = () => {};
      window.removeEventListener('keydown', onKeyFirst, true);
      window.removeEventListener('keydown', onKeyLast);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // The window losing focus commits like a field's own focus loss. WebKit does
  // not always send the field a focus-out then, so the window's blur is watched
  // too; in the capture phase, so the text is stored before the focus-loss autosave.
  useEffect(() => {
    const onBlur = (e: Event) => {
      // Fields' own blurs pass here in the capture phase; only the window's counts.
      if (e.target instanceof Node) return;
      handOnDropRef.current();
      if (!editRef.current) return;
      if (document.activeElement === editorEl.current) actions.current.commitEdit('none');
    };
    window.addEventListener('blur', onBlur, true);
    return () => window.removeEventListener('blur', onBlur, true);
  }, []);

  // Document commands store an open edit (and a drop not yet handed on) before they read the unsaved flag.
  useEffect(
    () =>
      registerOpenEdit(() => {
        handOnDropRef.current();
        if (editRef.current) actions.current.commitEdit('none');
      }),
    [],
  );

  // A press or a key anywhere, and leaving the grid, hand a shown drop on first.
  useEffect(() => {
    mounted.current = true;
    const handOn = () => handOnDropRef.current();
    window.addEventListener('pointerdown', handOn, true);
    window.addEventListener('keydown', handOn, true);
    return () => {
      window.removeEventListener('pointerdown', handOn, true);
      window.removeEventListener('keydown', handOn, true);
      mounted.current = false;
      handOn();
    };
  }, []);

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const id of pending) clearTimeout(id);
      pending.clear();
    };
  }, []);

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
          commitValue={(text) => pickerCommit(edit.gen, text)}
          applyRow={(build) => pickerApply(edit.gen, build)}
          cancel={() => pickerCancel(edit.gen)}
          rowWith={pickerRowWith}
          onShown={() => listenLast.current()}
        />
      )}
      {pending && props.dup && (
        <DuplicateNumberDialog
          title={props.dup.title}
          rule={props.dup.rule}
          mine={props.dup.label(pending.row)}
          theirs={props.dup.label(pending.other)}
          onAnswer={answerDuplicate}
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
