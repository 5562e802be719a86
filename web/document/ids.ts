import { nowMillis, randomFraction, usesSystemRandom } from './clock';
import type { IdPrefix } from './types';

export type EntityIdSource = (prefix: IdPrefix) => string;

/**
 * An id drawer with a counter of its own. Every place that draws ids (this
 * module, the packing worker's copy of it, the console import) keeps one.
 */
export function createEntityIdSource(): EntityIdSource {
  let counter = 0;
  return (prefix) => {
    counter += 1;
    const time = nowMillis().toString(36);
    const rand = randomFraction().toString(36).slice(2, 6);
    return `${prefix}_${time}_${counter.toString(36)}_${rand}`;
  };
}

const defaultSource = createEntityIdSource();

/** A new id for a row or favourite: prefix, time, counter and random part in base 36. */
export function newEntityId(prefix: IdPrefix): string {
  return defaultSource(prefix);
}

/**
 * The id of a row made in the editor: prefix, time and four random
 * characters in base 36, as the editor has always written them.
 */
export function makeId(prefix: string, now: () => number = Date.now, random: () => number = Math.random): string {
  const tail = random().toString(36).split('.')[1] ?? '';
  return `${prefix}_${now().toString(36)}_${tail.slice(0, 4)}`;
}

const HEX = '0123456789abcdef';

/** A version-4 UUID made from the model's random source. */
export function uuidFromRandom(): string {
  let out = '';
  for (const ch of 'xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx') {
    if (ch === 'x' || ch === 'y') {
      const r = Math.floor(randomFraction() * 16) & 15;
      out += HEX[ch === 'x' ? r : (r & 0x3) | 0x8];
    } else {
      out += ch;
    }
  }
  return out;
}

/** A new show id: a lower-case version-4 UUID. */
export function newShowId(): string {
  const platform = (globalThis as { crypto?: { randomUUID?: () => string } }).crypto;
  if (usesSystemRandom() && typeof platform?.randomUUID === 'function') {
    return platform.randomUUID().toLowerCase();
  }
  return uuidFromRandom();
}
