// What a snapshot of unsaved work holds: the package without its photo bytes,
// the byte size of every photo slot (so a restore can tell which photos it
// brings back), the file's stamps as this run saw them, and its owner.
import { emptyPhotoSlots, isRecord, type ShowPackage } from '../deps/model';
import { knownDiskStamps } from './documentFiles';
import { photosNotFiledIn } from './filedPhotos';

/** Byte size of each photo slot, null for an empty slot. */
export type SlotSizes = (number | null)[];

export interface PhotoByteSizes {
  show: SlotSizes;
  fixtures: SlotSizes[];
  presets: SlotSizes[];
  cues: SlotSizes[];
  groups: SlotSizes[];
}

export interface AutosaveSnapshot {
  at: string;
  filePath: string | null;
  title: string;
  pkg: ShowPackage;
  photoBytes: PhotoByteSizes;
  /**
   * The document file's change stamp as the writing program last read or
   * wrote it, when it knew one: the one stamp earlier builds wrote and read.
   */
  fileStamp?: string;
  /** The stamp of the file's content as the writing program last read or wrote it, when it knew one. */
  fileContentStamp?: string;
  /** The program run that wrote it: only that run replaces or removes it. */
  owner: string;
  /** Photos of the document that its saved file does not hold (taken in since it was saved): they cannot come back. */
  photosNotInFile?: number;
}

export interface AutosavePeek {
  at: unknown;
  filePath: unknown;
  title: unknown;
  /** The photos the snapshot counts. */
  photos: number;
  /** Of them, those a restore cannot bring back: all when the saved file cannot be read. */
  missingPhotos: number;
  /** The snapshot names a saved file that cannot be read now (deleted, moved, its disk gone). */
  savedFileUnreadable: boolean;
  /** The snapshot file this peek read, and its stamp then. */
  snapshotPath?: string;
  stamp?: string | null;
}

type Rec = Record<string, unknown>;
type Lists = 'fixtures' | 'presets' | 'cues' | 'groups';
const LISTS: Lists[] = ['fixtures', 'presets', 'cues', 'groups'];

/** This run's name in the snapshots it writes: only that run replaces or removes them. */
export const RUN_ID = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;

export const listOf = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

export function photoByteSize(slot: unknown): number | null {
  if (!isRecord(slot)) return null;
  // The bytes read from a package, as they are held.
  if (slot.bytes instanceof Uint8Array) return slot.bytes.byteLength;
  const blob = slot.blob as { size?: unknown; byteLength?: unknown } | undefined | null;
  if (blob && typeof blob === 'object') {
    if (typeof blob.size === 'number') return blob.size;
    if (typeof blob.byteLength === 'number') return blob.byteLength;
  }
  const b64 = typeof slot.base64 === 'string' ? slot.base64 : '';
  if (b64 === '') return null;
  const pad = b64.endsWith('==') ? 2 : b64.endsWith('=') ? 1 : 0;
  return Math.floor((b64.length * 3) / 4) - pad;
}

export function recordPhotoSizes(record: unknown): SlotSizes {
  const photos = isRecord(record) ? listOf(record.photos) : [];
  return Array.from({ length: 6 }, (_, i) => photoByteSize(photos[i]));
}

export function photoByteSizes(pkg: ShowPackage): PhotoByteSizes {
  const p = pkg as unknown as Rec;
  return {
    show: recordPhotoSizes(p.show),
    fixtures: listOf(p.fixtures).map(recordPhotoSizes),
    presets: listOf(p.presets).map(recordPhotoSizes),
    cues: listOf(p.cues).map(recordPhotoSizes),
    groups: listOf(p.groups).map(recordPhotoSizes),
  };
}

function stripPhotos<T>(record: T): T {
  return isRecord(record) ? ({ ...record, photos: emptyPhotoSlots() } as T) : record;
}

export function makeSnapshot(pkg: ShowPackage, filePath: string | null, at: string): AutosaveSnapshot {
  const p = pkg as unknown as Rec;
  const known = filePath !== null ? knownDiskStamps(filePath) : null;
  const stripped: Rec = { ...p, show: stripPhotos(p.show) };
  for (const key of LISTS) stripped[key] = listOf(p[key]).map(stripPhotos);
  const show = p.show as Rec | undefined;
  return {
    at,
    filePath,
    title: typeof show?.title === 'string' ? show.title : '',
    pkg: stripped as unknown as ShowPackage,
    photoBytes: photoByteSizes(pkg),
    ...(known?.change !== undefined ? { fileStamp: known.change } : {}),
    ...(known?.content !== undefined ? { fileContentStamp: known.content } : {}),
    ...(filePath ? { photosNotInFile: photosNotFiledIn(pkg, filePath) } : {}),
    // Last: a program tells its own snapshot by the file's end.
    owner: RUN_ID,
  };
}

/** Where the snapshot's records lie, each with the six slot sizes it recorded. */
function recordSizes(sizes: unknown): { list: 'show' | Lists; index: number; sizes: unknown[] }[] {
  const sz = isRecord(sizes) ? sizes : {};
  const out: { list: 'show' | Lists; index: number; sizes: unknown[] }[] = [{ list: 'show', index: 0, sizes: listOf(sz.show) }];
  for (const list of LISTS) listOf(sz[list]).forEach((six, index) => out.push({ list, index, sizes: listOf(six) }));
  return out;
}

const isSize = (v: unknown): boolean => typeof v === 'number' && Number.isFinite(v);

/** The photos the snapshot recorded a size for. */
export function countedPhotos(sizes: unknown): number {
  return recordSizes(sizes).reduce((n, r) => n + r.sizes.slice(0, 6).filter(isSize).length, 0);
}

/** Of the photos the snapshot recorded, those the restored package does not hold in their slot. */
export function photosNotBack(pkg: ShowPackage, sizes: unknown): number {
  const p = pkg as unknown as Rec;
  let missing = 0;
  for (const r of recordSizes(sizes)) {
    const record = r.list === 'show' ? p.show : listOf(p[r.list])[r.index];
    const photos = isRecord(record) ? listOf(record.photos) : [];
    r.sizes.slice(0, 6).forEach((size, k) => {
      if (isSize(size) && (photos[k] === null || photos[k] === undefined)) missing += 1;
    });
  }
  return missing;
}
