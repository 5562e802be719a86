// Keypad layouts (three columns, row by row; "" is an empty place) and the shared
// digit rule of the keypad pickers: the first digit after a field is chosen replaces it.

export type KeyValue = string;

export const DIGIT_KEYS: readonly KeyValue[] = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '', '0', 'del'];
export const GEL_KEYS: readonly KeyValue[] = ['1', '2', '3', '4', '5', '6', '7', '8', '9', 'plus', '0', 'del'];
export const CUE_TIME_KEYS: readonly KeyValue[] = [
  '1', '2', '3', '4', '5', '6', '7', '8', '9', '.', '0', '/', 'delay', 'follow', 'del',
];

export const KEY_WORDS: Readonly<Record<string, string>> = { delay: 'DELAY', follow: 'FOLLOW' };

export const isDigitKey = (key: string): boolean => /^[0-9]$/.test(key);

/** One digit into a field: replaces it while fresh, else extends it up to `limit` digits. */
export function typeDigit(text: string, digit: string, fresh: boolean, limit: number): string {
  const base = fresh ? '' : text;
  return base.length >= limit ? text : base + digit;
}
