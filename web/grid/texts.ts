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

/** A prefix, the time in base 36 and up to four random base-36 characters. */
export function makeId(prefix: string, now: () => number = Date.now, random: () => number = Math.random): string {
  const tail = random().toString(36).split('.')[1] ?? '';
  return `${prefix}_${now().toString(36)}_${tail.slice(0, 4)}`;
}
