import { useCallback, useRef } from 'react';
import { LONG_TEXT_CHARS, tooLongText } from './texts';

/** A text field that can take a paste. */
type TextField = HTMLInputElement | HTMLTextAreaElement;

/**
 * Puts a long pasted text into the field at its selection, as the
 * field's own text, and tells the page with an input event. The web view's
 * own paste builds, inserts and lays the text out several times over (a
 * megabyte took the better part of a minute), where setting the text costs
 * milliseconds. A short text is left to the web view, which keeps its undo
 * step. Gives whether the text was taken; the caller then stops the web view's paste.
 */
export function pasteLongText(field: TextField, text: string): boolean {
  if (text.length < LONG_TEXT_CHARS) return false;
  field.style.textRendering = 'optimizeSpeed';
  const start = field.selectionStart ?? field.value.length;
  const end = field.selectionEnd ?? start;
  field.setRangeText(text, start, end, 'end');
  field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste' }));
  return true;
}

/**
 * Why `incoming` characters put over the field's selection are not taken by
 * a field that holds at most `max`, or null. The field's own maxLength would
 * cut a paste short and drop a key without a word, so these fields have none.
 */
export function lengthRefusal(field: TextField, max: number, incoming: number, paste: boolean): string | null {
  if (incoming === 0) return null;
  const start = field.selectionStart ?? field.value.length;
  const end = field.selectionEnd ?? start;
  const wouldBe = field.value.length - Math.abs(end - start) + incoming;
  return wouldBe > max ? tooLongText(max, wouldBe, paste) : null;
}

type PasteEvent = { currentTarget: TextField; preventDefault(): void; clipboardData: DataTransfer | null };

/** What a one-line field takes of a pasted text: its one line, or why it takes nothing. */
export type OneLinePaste = { line: string } | { refusal: string };

/**
 * A one-line field takes a pasted text of one line. The web view would join
 * the lines of a longer one into one ("101\r\n102" into "101 102"), which a
 * channel or an address then reads as one number nobody typed, and keeping only
 * the first line would drop the rest without a word: such a paste is refused.
 * Blank lines around the one line (a spreadsheet cell copied with its line end)
 * are left out.
 */
export function oneLinePaste(text: string): OneLinePaste {
  if (!/[\r\n]/.test(text)) return { line: text };
  const lines = text.split(/\r\n|\r|\n/).filter((l) => l.trim() !== '');
  if (lines.length <= 1) return { line: lines[0] ?? '' };
  return { refusal: `The paste is not taken: it holds ${lines.length.toLocaleString('en-US')} lines, and this field takes one. The field keeps its text; paste one line at a time.` };
}

/** Puts a pasted text into the field at its selection, as the field's own text, and tells the page with an input event. */
function putPasted(field: TextField, text: string): void {
  const start = field.selectionStart ?? field.value.length;
  const end = field.selectionEnd ?? start;
  field.setRangeText(text, start, end, 'end');
  field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertFromPaste' }));
}

/**
 * A paste handler: a paste that a field of at most `max` cannot hold, or of
 * several lines into a one-line field, is refused through `refuse`; a long one
 * goes to `pasteLongText`.
 */
export function pasteHandler(max: number, refuse: (message: string) => void): (e: PasteEvent) => void {
  return (e) => {
    const data = e.clipboardData;
    if (!data) return;
    const pasted = data.getData('text/plain');
    let text = pasted;
    if (e.currentTarget instanceof HTMLInputElement) {
      const one = oneLinePaste(pasted);
      if ('refusal' in one) {
        e.preventDefault();
        refuse(one.refusal);
        return;
      }
      text = one.line;
    }
    const refusal = lengthRefusal(e.currentTarget, max, text.length, true);
    if (refusal !== null) {
      e.preventDefault();
      refuse(refusal);
    } else if (pasteLongText(e.currentTarget, text)) e.preventDefault();
    else if (text !== pasted) {
      e.preventDefault();
      putPasted(e.currentTarget, text);
    }
  };
}

/**
 * Puts `text` into the field at its selection as a key would type it: the
 * field's guards hear of it first (and may refuse it), then the page hears
 * the input. Gives whether the text went in.
 */
export function typeIntoField(field: TextField, text: string): boolean {
  const before = new InputEvent('beforeinput', { bubbles: true, cancelable: true, inputType: 'insertText', data: text });
  if (!field.dispatchEvent(before)) return false;
  const start = field.selectionStart ?? field.value.length;
  const end = field.selectionEnd ?? start;
  field.setRangeText(text, start, end, 'end');
  field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: text }));
  return true;
}

/** Characters an input event would put in; pastes are the paste handler's. */
function incomingChars(e: InputEvent): number {
  switch (e.inputType) {
    case 'insertText':
    case 'insertReplacementText':
    case 'insertFromDrop':
    case 'insertFromYank':
      return (e.data ?? e.dataTransfer?.getData('text/plain') ?? '').length;
    case 'insertLineBreak':
    case 'insertParagraph':
      return 1;
    default:
      return 0;
  }
}

/**
 * A ref for a text field that holds at most `max` characters: a key, a drop
 * or a line break it cannot hold is refused through `refuse`.
 */
export function useLengthGuard(max: number, refuse: (message: string) => void): (el: TextField | null) => (() => void) | undefined {
  const live = useRef({ max, refuse });
  live.current = { max, refuse };
  return useCallback((el: TextField | null) => {
    if (!el) return undefined;
    const guard = (e: Event) => {
      const refusal = lengthRefusal(el, live.current.max, incomingChars(e as InputEvent), false);
      if (refusal === null) return;
      e.preventDefault();
      live.current.refuse(refusal);
    };
    el.addEventListener('beforeinput', guard);
    return () => el.removeEventListener('beforeinput', guard);
  }, []);
}
