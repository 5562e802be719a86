// Keyboard and wheel shortcuts of the whole page.

export type ShortcutAction =
  | { kind: 'open' }
  | { kind: 'save'; saveAs: boolean }
  | { kind: 'undo' }
  | { kind: 'redo' }
  | { kind: 'zoom'; direction: number };

export interface ShortcutHandlers {
  open(): void;
  save(saveAs: boolean): void;
  undo(): void;
  redo(): void;
  zoom(direction: number): void;
  /** While a file operation runs, the document keys are swallowed and do nothing. */
  fileOperationRunning(): boolean;
}

interface KeyLike {
  key: string;
  /** The key's place on the keyboard (KeyZ), whatever the layout types there. */
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  target: EventTarget | null;
}

const NON_TEXT_INPUTS = new Set(['checkbox', 'radio', 'button', 'submit', 'reset', 'range', 'color', 'file', 'image']);

/** A field with an undo of its own: a text input, a text area or editable text. */
export function isTextField(target: EventTarget | null): boolean {
  const el = target as { tagName?: unknown; type?: unknown; isContentEditable?: unknown } | null;
  if (!el || typeof el.tagName !== 'string') return false;
  const tag = el.tagName.toUpperCase();
  if (tag === 'TEXTAREA') return true;
  if (tag === 'INPUT') return !NON_TEXT_INPUTS.has(String(el.type ?? 'text').toLowerCase());
  return el.isContentEditable === true;
}

/** What a key press asks for, or null when the shortcuts leave it alone. */
export function shortcutForKey(e: KeyLike): ShortcutAction | null {
  if (!e.ctrlKey && !e.metaKey) return null;
  const key = typeof e.key === 'string' ? e.key.toLowerCase() : '';
  switch (key) {
    case 'o':
      return { kind: 'open' };
    case 's':
      return { kind: 'save', saveAs: e.shiftKey };
    case 'z':
      if (isTextField(e.target)) return null;
      return e.shiftKey ? { kind: 'redo' } : { kind: 'undo' };
    case 'y':
      if (isTextField(e.target)) return null;
      return { kind: 'redo' };
    case '=':
    case '+':
      return { kind: 'zoom', direction: 1 };
    case '-':
    case '_':
      return { kind: 'zoom', direction: -1 };
    case '0':
      return { kind: 'zoom', direction: 0 };
    default:
      return null;
  }
}

/**
 * The letter of a key with Ctrl or Command for a text field's own keys: the
 * Latin letter it types, or, on a layout whose letters are not Latin (Ctrl+Я
 * on the Russian one), the letter of its place, as text fields elsewhere read it.
 */
function fieldKeyLetter(e: KeyLike): string | null {
  const key = typeof e.key === 'string' ? e.key.toLowerCase() : '';
  if (/^[a-z]$/.test(key)) return key;
  const place = /^Key([A-Z])$/.exec(e.code ?? '');
  return place && [...key].length === 1 && !/[\x00-\x7f]/.test(key) ? place[1].toLowerCase() : null;
}

/** Whether a key press asks a text field to undo or redo its own editing; null for any other key or target. */
export function fieldHistoryKey(e: KeyLike): 'undo' | 'redo' | null {
  if ((!e.ctrlKey && !e.metaKey) || !isTextField(e.target)) return null;
  switch (fieldKeyLetter(e)) {
    case 'z':
      return e.shiftKey ? 'redo' : 'undo';
    case 'y':
      return 'redo';
    default:
      return null;
  }
}

/** Runs the key's shortcut; true when the key was taken (the caller stops the web view's own handling). */
export function runShortcutKey(e: KeyLike, h: ShortcutHandlers): boolean {
  const action = shortcutForKey(e);
  if (!action) return false;
  if (action.kind === 'zoom') {
    h.zoom(action.direction);
    return true;
  }
  // Opening, saving, undo and redo while a file is read or written would
  // interleave with it; the key is still taken so the web view does nothing either.
  if (h.fileOperationRunning()) return true;
  switch (action.kind) {
    case 'open':
      h.open();
      break;
    case 'save':
      h.save(action.saveAs);
      break;
    case 'undo':
      h.undo();
      break;
    case 'redo':
      h.redo();
      break;
  }
  return true;
}

interface WheelLike {
  ctrlKey: boolean;
  metaKey: boolean;
  deltaY: number;
}

/** Ctrl/Cmd+wheel zooms one step per event; true when the event was taken. */
export function runShortcutWheel(e: WheelLike, zoom: (direction: number) => void): boolean {
  if (!e.ctrlKey && !e.metaKey) return false;
  if (e.deltaY < 0) zoom(1);
  else if (e.deltaY > 0) zoom(-1);
  return true;
}

/** The undo and redo of the text field a key press is aimed at. */
export interface FieldKeys {
  undo(field: EventTarget | null): boolean;
  redo(field: EventTarget | null): boolean;
}

/**
 * Puts the shortcuts on the page; the returned function takes them off. With
 * `fields`, Ctrl or Command with Z and Y in a text field go to its own history,
 * never to the document's.
 */
export function installShortcuts(target: Window, h: ShortcutHandlers, fields?: FieldKeys): () => void {
  const onKey = (e: KeyboardEvent) => {
    const own = fields ? fieldHistoryKey(e) : null;
    if (own && fields) {
      e.preventDefault();
      if (own === 'undo') fields.undo(e.target);
      else fields.redo(e.target);
      return;
    }
    if (runShortcutKey(e, h)) e.preventDefault();
  };
  const onWheel = (e: WheelEvent) => {
    if (runShortcutWheel(e, h.zoom)) e.preventDefault();
  };
  target.addEventListener('keydown', onKey);
  target.addEventListener('wheel', onWheel, { passive: false });
  return () => {
    target.removeEventListener('keydown', onKey);
    target.removeEventListener('wheel', onWheel);
  };
}
