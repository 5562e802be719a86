// A restored snapshot takes its photos back from the saved file: rows matched
// by id, then by key, and marks kept only over a photo of the size recorded.
import { isRecord, type ShowPackage } from '../deps/model';
import { listOf, photoByteSize } from './snapshotShape';

type Rec = Record<string, unknown>;

const trimmedText = (v: unknown): string => (typeof v === 'string' ? v.trim() : v === undefined || v === null ? '' : String(v).trim());
const fixtureKey = (r: Rec): string => trimmedText(r.channel);
const numberKey = (r: Rec): string => trimmedText(r.number);
const idOf = (r: Rec): string | null => (typeof r.id === 'string' && r.id !== '' ? r.id : null);

function sixSlots(v: unknown): unknown[] {
  const list = listOf(v);
  return Array.from({ length: 6 }, (_, i) => list[i] ?? null);
}

/** Takes the saved record's photos; keeps the snapshot's marks only over a photo of the recorded size. */
export function reattachRecordPhotos<T>(record: T, saved: unknown, sizes: unknown): T {
  if (!isRecord(saved) || !isRecord(record)) return record;
  const savedPhotos = sixSlots(saved.photos);
  const savedMarks = sixSlots(saved.photoMarks);
  const ownMarks = sixSlots(record.photoMarks);
  const sizeList = Array.isArray(sizes) ? sizes : null;
  const marks = savedPhotos.map((photo, i) => {
    const size = sizeList ? sizeList[i] : null;
    const same = sizeList !== null && photo !== null && size !== null && size !== undefined && size === photoByteSize(photo);
    return same ? ownMarks[i] : savedMarks[i];
  });
  return { ...record, photos: savedPhotos, photoMarks: marks } as T;
}

/**
 * Matches restored rows to saved rows by id first, then by key (the first
 * saved row of a key that no row claimed by id), each row taking the size
 * list at its own position.
 */
export function reattachListPhotos(restored: unknown, saved: unknown, sizeLists: unknown, keyOf: (r: Rec) => string): unknown[] {
  const rows = listOf(restored);
  const savedRows = listOf(saved).filter(isRecord);
  const savedById = new Map<string, Rec>();
  for (const s of savedRows) {
    const id = idOf(s);
    if (id !== null && !savedById.has(id)) savedById.set(id, s);
  }
  const claimed = new Set<Rec>();
  const byId = rows.map((r) => {
    const id = isRecord(r) ? idOf(r) : null;
    const hit = id !== null ? savedById.get(id) : undefined;
    if (hit) claimed.add(hit);
    return hit;
  });
  const savedByKey = new Map<string, Rec>();
  for (const s of savedRows) {
    const key = keyOf(s);
    if (key !== '' && !claimed.has(s) && !savedByKey.has(key)) savedByKey.set(key, s);
  }
  const sizes = listOf(sizeLists);
  return rows.map((r, i) => {
    if (!isRecord(r)) return r;
    const key = keyOf(r);
    const match = byId[i] ?? (key !== '' ? savedByKey.get(key) : undefined);
    return reattachRecordPhotos(r, match, sizes[i]);
  });
}

export function reattachPhotos(pkg: ShowPackage, saved: ShowPackage, sizes: unknown): ShowPackage {
  const p = pkg as unknown as Rec;
  const s = saved as unknown as Rec;
  const sz = isRecord(sizes) ? sizes : {};
  return {
    ...p,
    show: reattachRecordPhotos(p.show, s.show, sz.show),
    fixtures: reattachListPhotos(p.fixtures, s.fixtures, sz.fixtures, fixtureKey),
    presets: reattachListPhotos(p.presets, s.presets, sz.presets, numberKey),
    cues: reattachListPhotos(p.cues, s.cues, sz.cues, numberKey),
    groups: reattachListPhotos(p.groups, s.groups, sz.groups, numberKey),
  } as unknown as ShowPackage;
}
