// The undo and redo of the text field being edited. The web view binds no key
// to its own editing history, and that history is the page's, not a field's:
// its undo in one field takes back typing in another and moves the focus
// there. So the page keeps the history of the field that has the focus, from
// the moment it took it: a field that stores its text when left has by then
// made it a document edit, which only the document's undo takes back.

type TextField = HTMLInputElement | HTMLTextAreaElement;

interface FieldState {
  value: string;
  start: number | null;
  end: number | null;
}

/** Edits of one kind that follow on at the caret are one step, as a typed word is. */
type RunKind = 'type' | 'delete';

export interface FieldHistory {
  /** Takes back the field's last step; false when it has none. */
  undo(field: EventTarget | null): boolean;
  /** Makes the last step taken back again; false when there is none. */
  redo(field: EventTarget | null): boolean;
  /** Stops listening and forgets the history. */
  stop(): void;
}

/** The most steps kept, and the most characters all the kept texts hold together. */
export const FIELD_HISTORY_STEPS = 100;
export const FIELD_HISTORY_CHARS = 2_000_000;

const TEXT_TYPES = new Set(['text', 'search', 'url', 'tel', 'email', 'password']);

/** A field whose text the history can set back: a text area or a one-line text input. */
export function historyField(target: EventTarget | null): TextField | null {
  if (typeof HTMLTextAreaElement !== 'undefined' && target instanceof HTMLTextAreaElement) return target;
  if (typeof HTMLInputElement !== 'undefined' && target instanceof HTMLInputElement && TEXT_TYPES.has(target.type)) return target;
  return null;
}

function stateOf(field: TextField): FieldState {
  return { value: field.value, start: field.selectionStart, end: field.selectionEnd };
}

function runKind(inputType: string): RunKind | null {
  if (inputType === 'insertText' || inputType === 'insertCompositionText' || inputType === 'insertLineBreak') return 'type';
  if (inputType.startsWith('deleteContent') || inputType.startsWith('deleteWord') || inputType.startsWith('deleteSoft') || inputType.startsWith('deleteHard')) return 'delete';
  return null;
}

// The prototype's setter: a field drawn by React takes the text as a user's
// change (its own setter on the element would hide the change from it).
function setText(field: TextField, value: string): void {
  const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  const set = Object.getOwnPropertyDescriptor(proto, 'value')?.set;
  if (set) set.call(field, value);
  else field.value = value;
}

/** Listens to the page's text fields from `target` (the page's window) and keeps the history of the one being edited. */
export function installFieldHistory(target: Window): FieldHistory {
  let field: TextField | null = null;
  let undos: FieldState[] = [];
  let redos: FieldState[] = [];
  /** The field's text as the history last saw it: any other means it was set from outside since. */
  let seen = '';
  let run: { kind: RunKind; caret: number | null } | null = null;
  /** The state just before an edit that is about to happen (a key's text, a paste, a cut, a drop). */
  let before: { field: TextField; state: FieldState } | null = null;
  let applying = false;

  const forget = (next: TextField | null) => {
    field = next;
    undos = [];
    redos = [];
    run = null;
    seen = next ? next.value : '';
  };

  const chars = () => undos.reduce((n, s) => n + s.value.length, 0) + redos.reduce((n, s) => n + s.value.length, 0);
  const bound = () => {
    while (undos.length > FIELD_HISTORY_STEPS || (undos.length > 0 && chars() > FIELD_HISTORY_CHARS)) undos.shift();
    while (redos.length > 0 && chars() > FIELD_HISTORY_CHARS) redos.shift();
  };

  const onFocus = (e: Event) => {
    if (e.target !== field) forget(historyField(e.target));
  };

  const onBefore = (e: Event) => {
    const f = historyField(e.target);
    before = f ? { field: f, state: stateOf(f) } : null;
  };

  const onInput = (e: Event) => {
    const f = historyField(e.target);
    if (!f || applying) return;
    const prior = before?.field === f ? before.state : null;
    before = null;
    if (f !== field || prior === null || prior.value !== seen) {
      // A field not followed until now, or one whose text was set from outside
      // since (a redraw, the document's undo): what was kept no longer leads
      // here, and the history starts again from this edit.
      forget(f);
      if (prior === null || prior.value === f.value) return;
    } else if (prior.value === f.value) return;
    const kind = runKind((e as InputEvent).inputType ?? '');
    const goesOn =
      kind !== null &&
      run?.kind === kind &&
      undos.length > 0 &&
      ((e as InputEvent).isComposing || (prior.start === prior.end && prior.start === run.caret));
    if (!goesOn) undos.push(prior);
    redos = [];
    run = kind ? { kind, caret: f.selectionEnd } : null;
    seen = f.value;
    bound();
  };

  const step = (target: EventTarget | null, from: FieldState[], to: FieldState[], inputType: string): boolean => {
    const f = historyField(target);
    if (!f || f !== field) return false;
    if (f.value !== seen) {
      // The field's text was set from outside (the document's undo, a redraw): its history no longer holds.
      forget(f);
      return false;
    }
    const state = from.pop();
    if (!state) return false;
    to.push(stateOf(f));
    applying = true;
    try {
      setText(f, state.value);
      if (state.start !== null && state.end !== null) f.setSelectionRange(state.start, state.end);
      f.dispatchEvent(new InputEvent('input', { bubbles: true, inputType }));
    } finally {
      applying = false;
    }
    run = null;
    seen = f.value;
    bound();
    return true;
  };

  target.addEventListener('focusin', onFocus, true);
  for (const type of ['beforeinput', 'paste', 'cut', 'drop']) target.addEventListener(type, onBefore, true);
  // In the bubbling phase: after the field's own handlers (React's among them) have set its text.
  target.addEventListener('input', onInput);

  return {
    undo: (f) => step(f, undos, redos, 'historyUndo'),
    redo: (f) => step(f, redos, undos, 'historyRedo'),
    stop() {
      target.removeEventListener('focusin', onFocus, true);
      for (const type of ['beforeinput', 'paste', 'cut', 'drop']) target.removeEventListener(type, onBefore, true);
      target.removeEventListener('input', onInput);
      forget(null);
    },
  };
}
