import { localTimeParts, nowIso } from './clock';
import { EMPTY_AUTHOR, HISTORY_LIMIT } from './constants';
import { copyRecord, hasUnsafeKey, isRecord, own, type Rec } from './records';
import type { Author, HistoryEntry, HistorySection, HistoryStamp, PackageHistory, ShowPackage } from './types';

function repairEntry(entry: Rec): HistoryEntry {
  const by = own(entry, 'by') ? entry.by : undefined;
  const revision = own(entry, 'revision') ? entry.revision : undefined;
  const sections = own(entry, 'sections') ? entry.sections : undefined;
  return copyRecord<HistoryEntry>(entry, {
    by: isRecord(by) ? (hasUnsafeKey(by) ? copyRecord(by) : by) : { ...EMPTY_AUTHOR },
    revision: typeof revision === 'number' ? revision : null,
    sections: Array.isArray(sections) ? sections : [],
  });
}

function isWellFormed(entry: Rec): boolean {
  return (
    Array.isArray(entry.sections) &&
    isRecord(entry.by) &&
    own(entry, 'revision') &&
    !hasUnsafeKey(entry) &&
    !hasUnsafeKey(entry.by)
  );
}

/**
 * The history with malformed entries repaired or skipped and at most 50 kept.
 * Well-formed entries are kept as they are; a history that needs nothing
 * comes back as the same record.
 */
export function normalizeHistory(value: unknown): PackageHistory {
  const list = isRecord(value) && own(value, 'entries') ? value.entries : undefined;
  if (!Array.isArray(list)) return { entries: [] };
  const entries: HistoryEntry[] = [];
  let same = list.length <= HISTORY_LIMIT;
  for (let i = 0; i < list.length && entries.length < HISTORY_LIMIT; i++) {
    const e: unknown = list[i];
    if (!isRecord(e) || typeof e.at !== 'string' || typeof e.until !== 'string' || !own(e, 'at') || !own(e, 'until')) {
      same = false;
      continue;
    }
    if (isWellFormed(e)) {
      entries.push(e as unknown as HistoryEntry);
    } else {
      entries.push(repairEntry(e));
      same = false;
    }
  }
  if (same && Object.keys(value as Rec).length === 1) return value as unknown as PackageHistory;
  return { entries };
}

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n);
}

/** The local calendar day of a time text (2026-08-05), or its first 10 characters when unreadable. */
export function localDayText(time: string): string {
  const text = typeof time === 'string' ? time : String(time);
  const ms = Date.parse(text);
  if (Number.isNaN(ms)) return text.slice(0, 10);
  const d = localTimeParts(ms);
  return `${d.year}-${pad2(d.month)}-${pad2(d.day)}`;
}

/** True when the entry is by this user on this device and ends on the same local day. */
export function sameAuthorAndDay(entry: HistoryEntry, author: Author, time: string): boolean {
  const by = entry && isRecord(entry.by) ? entry.by : null;
  if (!by) return false;
  return (
    by.user === author.user && by.device === author.device && localDayText(entry.until) === localDayText(time)
  );
}

function mergeSections(a: readonly HistorySection[], b: readonly HistorySection[]): HistorySection[] {
  const out: HistorySection[] = [];
  const seen = new Set<unknown>();
  for (const s of a) if (!seen.has(s)) (seen.add(s), out.push(s));
  for (const s of b) if (!seen.has(s)) (seen.add(s), out.push(s));
  return out;
}

/** Records an edit or a release: merged into the newest entry for the same author and day, else a new entry. */
export function recordHistory(history: unknown, stamp: HistoryStamp): PackageHistory {
  const now = stamp.now ?? nowIso();
  const { entries } = normalizeHistory(history);
  const newest = entries[0];
  if (newest && sameAuthorAndDay(newest, stamp.by, now)) {
    const merged = copyRecord<HistoryEntry>(newest, {
      until: now,
      revision: stamp.revision,
      sections: mergeSections(newest.sections, stamp.sections),
    });
    return { entries: [merged, ...entries.slice(1)] };
  }
  const entry: HistoryEntry = {
    at: now,
    until: now,
    by: stamp.by,
    revision: stamp.revision,
    sections: stamp.sections,
  };
  return { entries: [entry, ...entries].slice(0, HISTORY_LIMIT) };
}

const SECTION_PARTS = [
  ['show', 'SHOW'],
  ['fixtures', 'FIXTURES'],
  ['presets', 'PRESETS'],
  ['cues', 'CUES'],
  ['groups', 'GROUPS'],
  ['favorites', 'FAVORITES'],
] as const;

/** The sections whose instance differs between two packages, in their fixed order. */
export function changedSections(before: ShowPackage, after: ShowPackage): HistorySection[] {
  const out: HistorySection[] = [];
  for (const [key, name] of SECTION_PARTS) if (before[key] !== after[key]) out.push(name);
  return out;
}
