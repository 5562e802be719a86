// The model's time and random sources. Tests may swap them; everything that
// stamps a time or draws an id reads them here.

export type Clock = () => number;
export type RandomSource = () => number;

const systemClock: Clock = () => Date.now();
const systemRandom: RandomSource = () => Math.random();

let clock: Clock = systemClock;
let random: RandomSource = systemRandom;

/** Replaces the clock (milliseconds since 1970 UTC); no argument restores the system clock. */
export function setDocumentClock(next?: Clock): void {
  clock = next ?? systemClock;
}

/**
 * Replaces the random source (a fraction from 0 up to 1) used by ids; while a
 * source is set, show ids are made from it too instead of the platform's UUIDs.
 * No argument restores the system source.
 */
export function setDocumentRandom(next?: RandomSource): void {
  random = next ?? systemRandom;
}

export function nowMillis(): number {
  return clock();
}

/** The current time as ISO 8601 text in UTC with milliseconds. */
export function nowIso(): string {
  return new Date(clock()).toISOString();
}

export function randomFraction(): number {
  return random();
}

export function usesSystemRandom(): boolean {
  return random === systemRandom;
}

export interface LocalTimeParts {
  year: number;
  /** 1–12. */
  month: number;
  day: number;
  hours: number;
  minutes: number;
}

// A zone's offset holds for whole quarter hours of UTC today (every offset and
// every change of one is a whole number of quarter hours), so one reading
// serves each quarter hour. Reading local fields from a Date asks the zone
// every time, and that is slow in the web view; every edit stamps and shows a
// new time. A quarter hour whose two ends read apart, or an old offset with
// seconds in it, is read the slow way.
const QUARTER_HOUR_MS = 15 * 60 * 1000;
const offsets = new Map<number, number>();

/** Whether shifting by `offset` minutes reads what the local getters read at `ms`, to the second. */
function shiftReads(ms: number, offset: number): boolean {
  const local = new Date(ms);
  const shifted = new Date(ms + offset * 60 * 1000);
  return (
    local.getDate() === shifted.getUTCDate() &&
    local.getHours() === shifted.getUTCHours() &&
    local.getMinutes() === shifted.getUTCMinutes() &&
    local.getSeconds() === shifted.getUTCSeconds()
  );
}

function quarterOffset(quarter: number): number {
  let offset = offsets.get(quarter);
  if (offset === undefined) {
    const start = quarter * QUARTER_HOUR_MS;
    const end = start + QUARTER_HOUR_MS - 1;
    const first = -new Date(start).getTimezoneOffset();
    const holds = first === -new Date(end).getTimezoneOffset() && shiftReads(start, first) && shiftReads(end, first);
    offset = holds ? first : Number.NaN;
    if (offsets.size >= 64) offsets.clear();
    offsets.set(quarter, offset);
  }
  return offset;
}

/** The local calendar date and time of an instant (milliseconds since 1970 UTC), as a Date's local getters give them. */
export function localTimeParts(ms: number): LocalTimeParts {
  const offset = quarterOffset(Math.floor(ms / QUARTER_HOUR_MS));
  const d = new Date(ms + offset * 60 * 1000);
  // A quarter hour read the slow way (no offset), or a shift past the range a Date holds.
  if (Number.isNaN(d.getTime())) {
    const t = new Date(ms);
    return { year: t.getFullYear(), month: t.getMonth() + 1, day: t.getDate(), hours: t.getHours(), minutes: t.getMinutes() };
  }
  return { year: d.getUTCFullYear(), month: d.getUTCMonth() + 1, day: d.getUTCDate(), hours: d.getUTCHours(), minutes: d.getUTCMinutes() };
}
