// Ids of favourite entries that a picker adds. The document only compares them for
// equality, so the fallback needs to be unique, not pretty.

/** Cards per page in the gobo picker. */
export const GOBO_PAGE_SIZE = 300;

export function makeFavoriteId(): string {
  const c = (globalThis as { crypto?: { randomUUID?: () => string } }).crypto;
  if (c && typeof c.randomUUID === 'function') {
    try {
      return c.randomUUID();
    } catch {
      // Outside a secure context some web views expose the function but refuse the call.
    }
  }
  return `fav_${Date.now()}_${Math.random()}`;
}
