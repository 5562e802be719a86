import type { ChromeTab } from '../types';

type Same = (a: unknown, b: unknown) => boolean;

/**
 * The props of a memoised view (a bar, a tile's cell) are the same when each
 * is identical, or equal by the view's own reading of it: an edit gives the
 * package a new meta and the editor new tab counts, which mostly draw nothing new.
 */
export function sameBarProps<P extends object>(a: P, b: P, readings: Partial<Record<keyof P, Same>>): boolean {
  const keys = Object.keys(a) as (keyof P)[];
  if (keys.length !== Object.keys(b).length) return false;
  for (const k of keys) {
    if (!Object.prototype.hasOwnProperty.call(b, k)) return false;
    if (Object.is(a[k], b[k])) continue;
    const same = readings[k];
    if (!same || !same(a[k], b[k])) return false;
  }
  return true;
}

/** Tabs that read the same: key, label, accent and count. */
export function sameTabs(a: unknown, b: unknown): boolean {
  const x = a as ChromeTab[];
  const y = b as ChromeTab[];
  return x.length === y.length && x.every((t, i) => t.key === y[i].key && t.label === y[i].label && t.accent === y[i].accent && t.count === y[i].count);
}

/** For a bar that shows nothing of it. */
export const unread: Same = () => true;
