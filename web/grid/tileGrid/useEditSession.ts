// The grid's edit session: the one open field and its draft, storing through
// the duplicate rule and the locked-show question, moving with Enter and Tab,
// the answers to both questions, and the picker's ways of storing.
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { flushSync } from 'react-dom';
import { documentStore, heldLockedEdit, onHeldEditSettled, registerOpenEdit, type PackageEdit } from '../../frame/store';
import { isTabKey } from '../keys';
import { fieldMaxChars, keptNotice, splitLongText } from '../texts';
import type { DuplicateAnswer, GridRow, PendingDuplicate, TileGridProps } from '../types';
import { createDraftStore } from './draftStore';
import { changedValue, columnOf, fieldBeside, keepMineRows, refusalOf, rowBelow, rowWithValue, settableFields, withRow } from './gridLogic';
import { TILE_ATTR } from './useRowWindow';

export type Direction = 'none' | 'down' | 'right' | 'left';

/** Where Enter and Tab take the edit from the cell editor; null for any other key. */
export function moveKeyOf(e: { key: string; code?: string; shiftKey: boolean }, col: { multiline?: boolean } | undefined): Direction | null {
  if (isTabKey(e)) return e.shiftKey ? 'left' : 'right';
  if (e.key === 'Enter' && !(e.shiftKey && col?.multiline)) return 'down';
  return null;
}

export interface OpenEdit {
  row: number;
  col: string;
  /** Counts every opening, so deferred steps can tell whether their edit is still the open one. */
  gen: number;
  /** The end of a text longer than the editor holds (from a file): kept as it is, behind the edited head. */
  tail: string;
}

export type CloseReason = 'escape' | 'commit' | 'held' | 'move' | 'picker' | 'cancel' | 'gone';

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
export const lockedOut = () => heldLockedEdit() !== null;

/**
 * `props` are this drawing's inputs, `latest` the newest (read by steps that
 * run after the event that started them); `handOn` hands a shown drop to the
 * list before anything reads it.
 */
export function useEditSession<R extends GridRow>(props: TileGridProps<R>, latest: RefObject<TileGridProps<R>>, handOn: () => void) {
  const [edit, setEdit] = useState<OpenEdit | null>(null);
  const editRef = useRef<OpenEdit | null>(null);
  const genRef = useRef(0);
  const lastClose = useRef<(OpenEdit & { reason: CloseReason }) | null>(null);
  const [pending, setPending] = useState<PendingDuplicate<R> | null>(null);
  const pendingRef = useRef<PendingDuplicate<R> | null>(null);
  const heldBack = useRef<HeldBack | null>(null);
  // Counts answers to the locked-show question, so a waiting focus request is looked at again.
  const [heldAnswers, setHeldAnswers] = useState(0);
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

  // The newest of these, for listeners installed once.
  const actions = useRef({ commitEdit, startEdit, closeEdit, moveFrom });
  actions.current = { commitEdit, startEdit, closeEdit, moveFrom };
  // Set by the row window: brings the tile of a field just opened into view.
  const keepInView = useRef<(el: Element) => void>(() => {});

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
  const { rows, columns, layout, focusRow, focusCol } = props;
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
    [],
  );

  // The window losing focus commits like a field's own focus loss. WebKit does
  // not always send the field a focus-out then, so the window's blur is watched
  // too; in the capture phase, so the text is stored before the focus-loss autosave.
  useEffect(() => {
    const onBlur = (e: Event) => {
      // Fields' own blurs pass here in the capture phase; only the window's counts.
      if (e.target instanceof Node) return;
      handOn();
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
        handOn();
        if (editRef.current) actions.current.commitEdit('none');
      }),
    [],
  );

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const id of pending) clearTimeout(id);
      pending.clear();
    };
  }, []);

  return {
    edit,
    editRef,
    pending,
    pendingRef,
    lastClose,
    draft,
    editorEl,
    cardRef,
    keepInView,
    commitEdit,
    startEdit,
    closeEdit,
    moveFrom,
    answerDuplicate,
    pickerCommit,
    pickerApply,
    pickerCancel,
    pickerRowWith,
  };
}

export type EditSession<R extends GridRow> = ReturnType<typeof useEditSession<R>>;
