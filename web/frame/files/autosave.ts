import * as host from '../../host';
import { emptyPhotoSlots, FORMAT_VERSION, normalizePackage, type ShowPackage } from '../deps/model';
import { resolveRecentPath } from '../settings/recentFiles';
import { isRecord } from '../settings/settingsFile';
import { readDocumentFile } from './documentFiles';
import { photosNotFiledIn } from './filedPhotos';

export const AUTOSAVE_FILE = 'autosave.json';
export const AUTOSAVE_INTERVAL_MS = 45000;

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
}

export interface RestoredSnapshot {
  pkg: ShowPackage;
  filePath: string | null;
  photosRecovered: boolean;
  /** Photos the snapshot counted that did not come back. */
  photosMissing: number;
}

type Rec = Record<string, unknown>;
type Lists = 'fixtures' | 'presets' | 'cues' | 'groups';
const LISTS: Lists[] = ['fixtures', 'presets', 'cues', 'groups'];

export function restoreRefusalText(version: number): string {
  return `This unsaved work was made by a newer version of QUORVANE (data format ${version}, this one reads ${FORMAT_VERSION}). Update the app to restore it, or press DISCARD to drop it.`;
}

// Writes and removals of the snapshot run one after the other, so a removal
// after a save can never be undone by a write that was still in flight.
let queueTail: Promise<void> = Promise.resolve();
function serialised(job: () => Promise<void>): Promise<void> {
  const run = queueTail.then(job, job);
  queueTail = run.catch(() => undefined);
  return run;
}

/** Completes when every snapshot write and removal started so far has ended. */
export function autosaveSettled(): Promise<void> {
  return queueTail;
}

export async function autosavePath(): Promise<string> {
  const dir = await host.folderPath('appData');
  if (!(await host.fileExists(dir))) await host.dirCreate(dir, true);
  return host.pathJoin(dir, AUTOSAVE_FILE);
}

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

const listOf = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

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
  const stripped: Rec = { ...p, show: stripPhotos(p.show) };
  for (const key of LISTS) stripped[key] = listOf(p[key]).map(stripPhotos);
  const show = p.show as Rec | undefined;
  return {
    at,
    filePath,
    title: typeof show?.title === 'string' ? show.title : '',
    pkg: stripped as unknown as ShowPackage,
    photoBytes: photoByteSizes(pkg),
    ...(filePath ? { photosNotInFile: photosNotFiledIn(pkg, filePath) } : {}),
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

/** Whether the file can be read now; a stretch of one byte tells without reading the show. */
async function readable(path: string): Promise<boolean> {
  try {
    await host.fileReadRange(path, 0, 1);
    return true;
  } catch {
    return false;
  }
}

/** Puts the open package aside (without photo bytes) in "autosave.json". Never fails. */
export function writeAutosave(pkg: ShowPackage, filePath: string | null): Promise<void> {
  return serialised(async () => {
    let tmp: string | null = null;
    try {
      const text = JSON.stringify(makeSnapshot(pkg, filePath, new Date().toISOString()));
      const target = await autosavePath();
      tmp = `${target}.tmp-${Date.now()}`;
      try {
        await host.fileWrite(tmp, new TextEncoder().encode(text));
        await host.fileRename(tmp, target);
      } catch (e) {
        try {
          if (await host.fileExists(tmp)) await host.fileRemove(tmp);
        } catch {
          // clean-up is best effort
        }
        throw e;
      }
    } catch (e) {
      console.warn('[autosave] snapshot failed', e);
    }
  });
}

/** Deletes the snapshot when there is one. Never fails. */
export function clearAutosave(): Promise<void> {
  return serialised(async () => {
    try {
      const path = await autosavePath();
      if (await host.fileExists(path)) await host.fileRemove(path);
    } catch {
      // nothing to report
    }
  });
}

/** As deep as the shell lets any JSON nest; the program's snapshots stay far below it. */
export const SNAPSHOT_MAX_DEPTH = 256;

/** Whether the JSON text opens more than `limit` arrays or objects inside each other (strings skipped). */
export function jsonNestedDeeperThan(text: string, limit: number): boolean {
  let depth = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === 0x5c) i++;
      else if (c === 0x22) inString = false;
    } else if (c === 0x22) inString = true;
    else if (c === 0x5b || c === 0x7b) {
      if (++depth > limit) return true;
    } else if ((c === 0x5d || c === 0x7d) && depth > 0) depth--;
  }
  return false;
}

async function readSnapshot(): Promise<Rec | null> {
  const path = await autosavePath();
  if (!(await host.fileExists(path))) return null;
  const text = await host.fileReadText(path);
  // Every reader of the package walks it recursively: a planted deep file would end in a stack overflow.
  if (jsonNestedDeeperThan(text, SNAPSHOT_MAX_DEPTH)) {
    throw new Error(`The unsaved work cannot be read: it is nested deeper than ${SNAPSHOT_MAX_DEPTH} levels.`);
  }
  const parsed: unknown = JSON.parse(text);
  if (!isRecord(parsed) || parsed.pkg === undefined || parsed.pkg === null) return null;
  return parsed;
}

/**
 * What the start screen offers: the snapshot's time, path and title, and
 * how many of its photos a restore cannot bring back, so that the offer
 * promises only what RESTORE does.
 */
export async function peekAutosave(): Promise<AutosavePeek | null> {
  try {
    const snap = await readSnapshot();
    if (!snap) return null;
    const photos = countedPhotos(snap.photoBytes);
    const path = typeof snap.filePath === 'string' && snap.filePath !== '' ? snap.filePath : null;
    const savedFileUnreadable = path !== null && photos > 0 && !(await readable(path));
    const notInFile = typeof snap.photosNotInFile === 'number' && Number.isSafeInteger(snap.photosNotInFile) ? snap.photosNotInFile : 0;
    const missingPhotos = path === null || savedFileUnreadable ? photos : Math.min(photos, Math.max(0, notInFile));
    return { at: snap.at, filePath: snap.filePath, title: snap.title, photos, missingPhotos, savedFileUnreadable };
  } catch {
    return null;
  }
}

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

/**
 * Reads the snapshot back. The photos come from the saved file when it can be
 * read; a saved file that is missing, refused or unreadable only costs the
 * photos, never the text of the snapshot.
 */
export async function restoreAutosave(): Promise<RestoredSnapshot | null> {
  const snap = await readSnapshot();
  if (!snap) return null;
  const stored = snap.pkg as Rec;
  if (isRecord(stored) && typeof stored.version === 'number' && stored.version > FORMAT_VERSION) {
    throw new Error(restoreRefusalText(stored.version));
  }
  let pkg = normalizePackage(stored as never);
  let photosRecovered = false;
  const filePath = typeof snap.filePath === 'string' ? snap.filePath : null;
  if (filePath !== null && filePath !== '') {
    await resolveRecentPath(filePath);
    let exists = false;
    try {
      exists = await host.fileExists(filePath);
    } catch {
      exists = false;
    }
    if (exists) {
      try {
        const saved = await readDocumentFile(filePath);
        pkg = reattachPhotos(pkg, saved, snap.photoBytes);
        photosRecovered = true;
      } catch {
        // the text is restored without photos
      }
    }
  }
  return { pkg, filePath, photosRecovered, photosMissing: photosNotBack(pkg, snap.photoBytes) };
}
