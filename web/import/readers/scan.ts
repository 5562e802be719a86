// Character tests for the readers' hand-written scans, which walk a text forward or back once
// instead of matching a pattern that could try a long run again from every position.

const WORD_CHAR = /[\p{L}\p{N}_]/u;
const SPACE = /\s/;

export function isDigitCode(c: number): boolean {
  return c >= 48 && c <= 57;
}

/** White space as a pattern's \s reads it (line breaks included). */
export function isSpaceChar(c: number): boolean {
  if (c === 32 || (c >= 9 && c <= 13)) return true;
  if (c < 128) return false;
  return SPACE.test(String.fromCharCode(c));
}

/** Whether a word character (a letter, digit or underscore, as a whole code point) starts at `at`. */
export function wordCharAt(text: string, at: number): boolean {
  const c = text.codePointAt(at);
  return c !== undefined && WORD_CHAR.test(String.fromCodePoint(c));
}

/** Whether a word character (a whole code point) ends right before `at`. */
export function wordCharBefore(text: string, at: number): boolean {
  if (at <= 0) return false;
  const low = text.charCodeAt(at - 1);
  const pair = at >= 2 && low >= 0xdc00 && low <= 0xdfff && text.charCodeAt(at - 2) >= 0xd800 && text.charCodeAt(at - 2) <= 0xdbff;
  return wordCharAt(text, pair ? at - 2 : at - 1);
}
