/** The word for a released revision. */
export const UPDATE_WORD = 'UPDATE';

export function revisionLabel(revision: number): string {
  return `${UPDATE_WORD} ${revision}`;
}

const pad2 = (n: number) => (n < 10 ? `0${n}` : String(n));

function parseTime(text: string): Date | null {
  if (typeof text !== 'string' || text.trim() === '') return null;
  const d = new Date(text);
  return Number.isNaN(d.getTime()) ? null : d;
}

/** The local calendar date as dd.mm.yyyy; "—" for a text that is not a time. */
export function formatDate(stamp: string): string {
  const d = parseTime(stamp);
  if (!d) return '—';
  return `${pad2(d.getDate())}.${pad2(d.getMonth() + 1)}.${d.getFullYear()}`;
}

/** The local date and time as dd.mm · hh:mm; "—" for a text that is not a time. */
export function formatStamp(stamp: string): string {
  const d = parseTime(stamp);
  if (!d) return '—';
  return `${pad2(d.getDate())}.${pad2(d.getMonth() + 1)} · ${pad2(d.getHours())}:${pad2(d.getMinutes())}`;
}

/** A prefix, the time in base 36 and up to four random base-36 characters. */
export function makeId(prefix: string, now: () => number = Date.now, random: () => number = Math.random): string {
  const tail = random().toString(36).split('.')[1] ?? '';
  return `${prefix}_${now().toString(36)}_${tail.slice(0, 4)}`;
}
