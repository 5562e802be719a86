// Rows made by the tables may lack keys until the package is next normalised:
// every reader takes an absent or non-text field as "".
export type Row = Record<string, unknown>;

export function rowText(row: unknown, key: string): string {
  if (row === null || typeof row !== 'object') return '';
  const v = (row as Row)[key];
  return typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '';
}

/** The non-empty texts joined by one blank. */
export function joinNonEmpty(parts: readonly string[]): string {
  return parts.filter((p) => p !== '').join(' ');
}
