import { localTimeParts, type LocalTimeParts } from '../document';

/** The word for a released revision. */
export const UPDATE_WORD = 'UPDATE';

export function revisionLabel(revision: number): string {
  return `${UPDATE_WORD} ${revision}`;
}

const pad2 = (n: number) => (n < 10 ? `0${n}` : String(n));

function parseTime(text: string): LocalTimeParts | null {
  if (typeof text !== 'string' || text.trim() === '') return null;
  const ms = Date.parse(text);
  return Number.isNaN(ms) ? null : localTimeParts(ms);
}

/** The local calendar date as dd.mm.yyyy; "—" for a text that is not a time. */
export function formatDate(stamp: string): string {
  const d = parseTime(stamp);
  if (!d) return '—';
  return `${pad2(d.day)}.${pad2(d.month)}.${d.year}`;
}

/** The local date and time as dd.mm · hh:mm; "—" for a text that is not a time. */
export function formatStamp(stamp: string): string {
  const d = parseTime(stamp);
  if (!d) return '—';
  return `${pad2(d.day)}.${pad2(d.month)} · ${pad2(d.hours)}:${pad2(d.minutes)}`;
}

/** A prefix, the time in base 36 and up to four random base-36 characters: the model's, here for the screens. */
export { makeId } from '../document';

/** The most characters a hover title shows of a text. */
export const HOVER_TITLE_MAX_CHARS = 300;
/** The most lines a hover title shows of a text. */
export const HOVER_TITLE_MAX_LINES = 12;

/**
 * A text as a hover title: whole when short, else its start ended with "…".
 * The system lays a title out in full on the window's thread each time it is
 * shown, so a long value would hold the whole program; only the head of the
 * text is looked at, however long it is.
 */
export function hoverTitle(text: string): string {
  let end = Math.min(text.length, HOVER_TITLE_MAX_CHARS);
  let breaks = 0;
  for (let i = 0; i < end; i++) {
    if (text.charCodeAt(i) === 10 && ++breaks === HOVER_TITLE_MAX_LINES) {
      end = i;
      break;
    }
  }
  if (end === text.length) return text;
  // Never split a character written as two UTF-16 units.
  const last = text.charCodeAt(end - 1);
  if (end > 0 && last >= 0xd800 && last <= 0xdbff) end -= 1;
  return `${text.slice(0, end).trimEnd()}…`;
}

/**
 * From this length a text is laid out without kerning and ligatures. The
 * page's fonts mix scripts, and shaping them costs the web view about ten
 * times the plain path: a megabyte took seconds on every fresh layout.
 */
export const LONG_TEXT_CHARS = 20000;

/** The text rendering of a text of this length. */
export function textRenderingFor(length: number): 'optimizeSpeed' | undefined {
  return length >= LONG_TEXT_CHARS ? 'optimizeSpeed' : undefined;
}

/** The most characters drawn of a text in a box that shows a few lines of it. */
export const DRAWN_TEXT_MAX = 2000;

/** What a box of a few lines draws of a text: a long one only its head, which fills the box all the same. */
export function drawnText(text: string): string {
  if (text.length <= DRAWN_TEXT_MAX) return text;
  let end = DRAWN_TEXT_MAX;
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return text.slice(0, end);
}

/**
 * The most characters a one-line field takes. The web view lays a line out
 * whole on every key: past a few thousand characters a key costs more than
 * a frame, and a megabyte half a minute.
 */
export const LINE_MAX_CHARS = 2000;

/**
 * The most characters a text area takes. A key costs a frame or two up to
 * here, and the first layout of a pasted text of this size well under a
 * second; one paragraph of mixed scripts costs the web view's line breaker
 * time that grows with the square of its length (a megabyte twenty seconds).
 */
export const TEXT_MAX_CHARS = 100000;

/** The most characters a field takes: a text area more than a one-line field. */
export function fieldMaxChars(multiline: boolean): number {
  return multiline ? TEXT_MAX_CHARS : LINE_MAX_CHARS;
}

const count = (n: number) => n.toLocaleString('en-US');

/** Why an input that would make a field of `max` characters hold `wouldBe` is not taken. */
export function tooLongText(max: number, wouldBe: number, paste: boolean): string {
  const what = paste ? 'The paste is not taken' : 'Not taken';
  return `${what}: this field holds at most ${count(max)} characters, and the text would have ${count(wouldBe)}. The field keeps its text.`;
}

/** A text cut where a field of `max` characters ends, never inside a character written as two UTF-16 units. */
export function splitLongText(text: string, max: number): { head: string; tail: string } {
  if (text.length <= max) return { head: text, tail: '' };
  let end = max;
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return { head: text.slice(0, end), tail: text.slice(end) };
}

/** The line under a field that shows only the head of a text too long for it. */
export function keptText(kept: number, max: number): string {
  return `+ ${count(kept)} MORE CHARACTERS KEPT AS THEY ARE · THE FIELD SHOWS ITS FIRST ${count(max)}`;
}

/** What the user is told on starting to edit a text too long for its field. */
export function keptNotice(kept: number, shown: number): { title: string; text: string } {
  return {
    title: 'TOO LONG TO EDIT WHOLE',
    text: `This field edits the first ${count(shown)} of its ${count(shown + kept)} characters; the other ${count(kept)} are kept as they are, behind them.`,
  };
}
