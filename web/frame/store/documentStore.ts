import { create } from 'zustand';
import {
  changedSections,
  EDIT_APP_STAMP,
  EMPTY_HISTORY,
  makeMeta,
  normalizePackage,
  recordHistory,
  releaseRevision,
  touchMeta,
  unlockMeta,
  type Author,
  type HistorySection,
  type ShowPackage,
} from '../deps/model';
import { currentIdentity, historyIdentity } from '../settings/identity';
import type { BusyStatus, LockedEditChoice, Notice } from './types';

export type { BusyStatus, LockedEditChoice, Notice };

/** An edit: returns its argument when it changes nothing, else a new package sharing what it left alone. */
export type PackageEdit = (pkg: ShowPackage) => ShowPackage;

export const UNDO_LIMIT = 100;

/** Stamp of every edit, release and locked copy (the model's constant). */
export { EDIT_APP_STAMP };

/** The author of an edit, read at the moment of the change. */
export function editAuthor(): Author {
  return historyIdentity(currentIdentity());
}

/** What a save wrote: the package it began with and the document it belonged to. */
export interface SavedWrite {
  pkg: ShowPackage;
  generation: number;
}

export interface DocumentState {
  pkg: ShowPackage | null;
  filePath: string | null;
  dirty: boolean;
  savedAt: string | null;
  busy: BusyStatus | null;
  error: string | null;
  notice: Notice | null;
  undoStack: ShowPackage[];
  redoStack: ShowPackage[];
  pendingLockedEdit: PackageEdit | null;
  /**
   * Counts the documents put into the store: a new document, an opened file,
   * a locked copy and closing each start a new one.
   */
  generation: number;

  setBusy(busy: BusyStatus | null): void;
  setError(error: string | null): void;
  setNotice(notice: Notice | null): void;
  /**
   * Puts a package in the store as a new document with empty undo; `changed`
   * marks it as holding work no file has (a restored snapshot, an imported show).
   */
  setDocument(pkg: ShowPackage, path: string | null, changed?: boolean): void;
  updatePackage(edit: PackageEdit): void;
  setLocked(locked: boolean): void;
  resolveLockedEdit(choice: LockedEditChoice): void;
  undo(): void;
  redo(): void;
  /**
   * The document is in its file at `path`. Given what the save wrote, the
   * document is marked clean only when it is still that package; a document
   * opened or made since is left alone. True when it was marked clean, so the
   * saving command may drop its snapshot.
   */
  markSaved(path: string, written?: SavedWrite): boolean;
  closeDocument(): void;
}

export function documentGeneration(): number {
  return documentStore.getState().generation;
}

function pushBounded(stack: ShowPackage[], pkg: ShowPackage): ShowPackage[] {
  return [...stack.slice(-(UNDO_LIMIT - 1)), pkg];
}

/** Sections touched by the unreleased entries at the top of the history, each once. */
export function unreleasedSections(pkg: ShowPackage): HistorySection[] {
  const out: HistorySection[] = [];
  const entries = (pkg.history?.entries ?? []) as { revision?: unknown; sections?: unknown }[];
  for (const entry of entries) {
    if (typeof entry?.revision === 'number') break;
    for (const s of Array.isArray(entry?.sections) ? (entry.sections as HistorySection[]) : []) {
      if (!out.includes(s)) out.push(s);
    }
  }
  return out;
}

const isLocked = (pkg: ShowPackage) => pkg.meta?.locked === true;

/**
 * Told once what became of an edit held for the locked-show question: the
 * answer it was given, or null when it went unanswered (replaced by a newer
 * edit, or its document replaced or closed).
 */
export type HeldEditListener = (edit: PackageEdit, answer: LockedEditChoice | null) => void;

const heldEditListeners = new Set<HeldEditListener>();

/** Registers a listener; the returned function removes it. */
export function onHeldEditSettled(listener: HeldEditListener): () => void {
  heldEditListeners.add(listener);
  return () => {
    heldEditListeners.delete(listener);
  };
}

function settleHeldEdit(edit: PackageEdit | null, answer: LockedEditChoice | null): void {
  if (!edit) return;
  for (const listener of [...heldEditListeners]) {
    try {
      listener(edit, answer);
    } catch (e) {
      console.error('held edit listener failed', e);
    }
  }
}

export const documentStore = create<DocumentState>()((set, get) => {
  const commitPackage = (next: ShowPackage) => {
    const { pkg, undoStack } = get();
    if (!pkg || next === pkg) return;
    set({ pkg: next, dirty: true, undoStack: pushBounded(undoStack, pkg), redoStack: [] });
  };

  const applyPackageEdit = (edit: PackageEdit) => {
    const { pkg } = get();
    if (!pkg) return;
    const next = edit(pkg);
    if (next === pkg) return;
    const sections = changedSections(pkg, next);
    if (sections.length === 0) {
      commitPackage(next);
      return;
    }
    const by = editAuthor();
    commitPackage({
      ...next,
      meta: touchMeta(next.meta, by, EDIT_APP_STAMP),
      history: recordHistory(next.history, { by, revision: null, sections }),
    });
  };

  return {
    pkg: null,
    filePath: null,
    dirty: false,
    savedAt: null,
    busy: null,
    error: null,
    notice: null,
    undoStack: [],
    redoStack: [],
    pendingLockedEdit: null,
    generation: 0,

    setBusy: (busy) => set({ busy }),
    setError: (error) => set({ error }),
    setNotice: (notice) => set({ notice }),

    setDocument: (pkg, path, changed = false) => {
      const held = get().pendingLockedEdit;
      set({
        generation: get().generation + 1,
        pkg,
        filePath: path,
        dirty: changed,
        savedAt: null,
        error: null,
        notice: null,
        undoStack: [],
        redoStack: [],
        pendingLockedEdit: null,
      });
      settleHeldEdit(held, null);
    },

    updatePackage: (edit) => {
      const { pkg, pendingLockedEdit: held } = get();
      if (!pkg) return;
      if (isLocked(pkg)) {
        set({ pendingLockedEdit: edit });
        if (held !== edit) settleHeldEdit(held, null);
        return;
      }
      applyPackageEdit(edit);
    },

    setLocked: (locked) => {
      const { pkg } = get();
      if (!pkg || pkg.meta?.locked === locked) return;
      if (!locked) {
        commitPackage({ ...pkg, meta: unlockMeta(pkg.meta) });
        return;
      }
      const by = editAuthor();
      const { meta, released } = releaseRevision(pkg.meta, by, EDIT_APP_STAMP, pkg.history);
      if (!released) {
        commitPackage({ ...pkg, meta });
        return;
      }
      const sections = unreleasedSections(pkg);
      commitPackage({
        ...pkg,
        meta,
        history: recordHistory(pkg.history, { by, revision: meta.revision, sections }),
      });
    },

    resolveLockedEdit: (choice) => {
      const { pkg, pendingLockedEdit: edit } = get();
      set({ pendingLockedEdit: null });
      if (!edit) return;
      if (!pkg || choice === 'cancel') {
        settleHeldEdit(edit, pkg ? 'cancel' : null);
        return;
      }
      if (choice === 'unlock') {
        applyPackageEdit((p) => edit({ ...p, meta: unlockMeta(p.meta) }));
        settleHeldEdit(edit, 'unlock');
        return;
      }
      const by = editAuthor();
      const title = typeof pkg.show.title === 'string' && pkg.show.title !== '' ? pkg.show.title : 'Untitled';
      const start: ShowPackage = {
        ...pkg,
        meta: makeMeta({ modifiedBy: by, app: EDIT_APP_STAMP }),
        history: EMPTY_HISTORY,
        show: { ...pkg.show, title: `${title} (copy)` },
      };
      const copy = normalizePackage(edit(start));
      set({ generation: get().generation + 1, pkg: copy, filePath: null, dirty: true, savedAt: null, undoStack: [], redoStack: [] });
      settleHeldEdit(edit, 'copy');
    },

    undo: () => {
      const { pkg, undoStack, redoStack } = get();
      if (!pkg || undoStack.length === 0) return;
      set({
        pkg: undoStack[undoStack.length - 1],
        undoStack: undoStack.slice(0, -1),
        redoStack: pushBounded(redoStack, pkg),
        dirty: true,
      });
    },

    redo: () => {
      const { pkg, undoStack, redoStack } = get();
      if (!pkg || redoStack.length === 0) return;
      set({
        pkg: redoStack[redoStack.length - 1],
        redoStack: redoStack.slice(0, -1),
        undoStack: pushBounded(undoStack, pkg),
        dirty: true,
      });
    },

    markSaved: (path, written) => {
      if (written && written.generation !== get().generation) return false;
      const savedAt = new Date().toISOString();
      if (written && get().pkg !== written.pkg) {
        // Edited while the save ran: the file holds an older state.
        set({ filePath: path, savedAt });
        return false;
      }
      set({ filePath: path, dirty: false, savedAt });
      return true;
    },

    closeDocument: () => {
      const held = get().pendingLockedEdit;
      set({
        generation: get().generation + 1,
        pkg: null,
        filePath: null,
        savedAt: null,
        busy: null,
        error: null,
        pendingLockedEdit: null,
        dirty: false,
        undoStack: [],
        redoStack: [],
      });
      settleHeldEdit(held, null);
    },
  };
});

/** The edit waiting for the locked-show question, if any. */
export function heldLockedEdit(): PackageEdit | null {
  return documentStore.getState().pendingLockedEdit;
}
