import { LONG_TEXT_CHARS } from './texts';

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

/** A paste handler for a text field that hands a long text to `pasteLongText`. */
export function onLongPaste(e: { currentTarget: TextField; preventDefault(): void; clipboardData: DataTransfer | null }): void {
  const data = e.clipboardData;
  if (data && pasteLongText(e.currentTarget, data.getData('text/plain'))) e.preventDefault();
}
