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

/** A paste handler: a paste that a field of at most `max` cannot hold is refused through `refuse`, a long one goes to `pasteLongText`. */
export function pasteHandler(max: number, refuse: (message: string) => void): (e: PasteEvent) => void {
  return (e) => {
    const data = e.clipboardData;
    if (!data) return;
    const text = data.getData('text/plain');
    const refusal = lengthRefusal(e.currentTarget, max, text.length, true);
    if (refusal !== null) {
      e.preventDefault();
      refuse(refusal);
    } else if (pasteLongText(e.currentTarget, text)) e.preventDefault();
  };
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
