import * as host from '../../host';
import { emptyPhotoSlots, FORMAT_VERSION, normalizePackage, type ShowPackage } from '../deps/model';
import { resolveRecentPath } from '../settings/recentFiles';
import { isRecord, nestsDeeperThan } from '../deps/model';
import { diskStamp, knownDiskStamps, readDocumentFile, rememberDiskStamps, type KnownStamps } from './documentFiles';
import { pageSlot } from '../page/framePage';
import { photosNotFiledIn } from './filedPhotos';
import { baseName } from './paths';

export const AUTOSAVE_FILE = 'autosave.json';
/**
 * Places for snapshots: "autosave.json", then "autosave-2.json" and on, one
 * for each further program whose unsaved work is put aside at the same time
 * (two windows on one show, or work a crashed program left behind).
 */
export const SNAPSHOT_PLACES = 16;
export const snapshotFileName = (place: number): string => (place <= 1 ? AUTOSAVE_FILE : `autosave-${place}.json`);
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

export interface RestoredSnapshot {
  pkg: ShowPackage;
  filePath: string | null;
  photosRecovered: boolean;
  /** Photos the snapshot counted that did not come back. */
  photosMissing: number;
  /** The saved file now holds another show: its photos were not taken and saving over it asks first. */
  fileHoldsOtherShow?: boolean;
  snapshotPath?: string;
  stamp?: string | null;
}

/** A damaged snapshot that was renamed so that it is neither offered nor overwritten. */
export interface SnapshotSetAside {
  keptAs: string;
  reason: string;
}

/** What the window says of a damaged snapshot it set aside, in the words of the settings' notice. */
export function snapshotSetAsideNotice(s: SnapshotSetAside): { title: string; text: string } {
  return {
    title: 'Unsaved work set aside',
    text: `A snapshot of unsaved work could not be read (${s.reason}), so it cannot be offered for restore. The damaged file was kept as ${s.keptAs}.`,
  };
}

/** What the window says, once, when unsaved work cannot be put aside. */
export function autosaveFailingNotice(reason: string): { title: string; text: string } {
  return {
    title: 'Unsaved work is not being put aside',
    text: `QUORVANE cannot write its snapshot of unsaved work (${reason}), so a crash now would lose the changes since the last save. Save the show, or make room on the disk of the application data folder.`,
  };
}

type Rec = Record<string, unknown>;
type Lists = 'fixtures' | 'presets' | 'cues' | 'groups';
const LISTS: Lists[] = ['fixtures', 'presets', 'cues', 'groups'];

export function restoreRefusalText(version: number): string {
  return `This unsaved work was made by a newer version of QUORVANE (data format ${version}, this one reads ${FORMAT_VERSION}). Update the app to restore it, or press DISCARD to drop it.`;
}

// This page's part: the queue of writes and removals, the snapshot it owns
// with the stamp of its last write (a snapshot whose stamp is not that one was
// replaced by another program, and is left to that one), and the failures told.
const slots = pageSlot(() => ({
  queueTail: Promise.resolve() as Promise<void>,
  own: null as { path: string; stamp: string } | null,
  told: false,
  lastFailure: null as string | null,
  failingListeners: new Set<(reason: string) => void>(),
}));

// Writes and removals of the snapshot run one after the other, so a removal
// after a save can never be undone by a write that was still in flight.
function serialised(job: () => Promise<void>): Promise<void> {
  const page = slots();
  const run = page.queueTail.then(job, job);
  page.queueTail = run.catch(() => undefined);
  return run;
}

/** Completes when every snapshot write and removal started so far has ended. */
export function autosaveSettled(): Promise<void> {
  return slots().queueTail;
}

async function dataFolder(): Promise<string> {
  const dir = await host.folderPath('appData');
  if (!(await host.fileExists(dir))) await host.dirCreate(dir, true);
  return dir;
}

/** The path of "autosave.json", the first place for a snapshot. */
export async function autosavePath(): Promise<string> {
  return host.pathJoin(await dataFolder(), AUTOSAVE_FILE);
}

async function snapshotPaths(): Promise<string[]> {
  const dir = await dataFolder();
  return Promise.all(Array.from({ length: SNAPSHOT_PLACES }, (_, i) => host.pathJoin(dir, snapshotFileName(i + 1))));
}

// This run's name in the snapshots it writes.
const RUN_ID = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;

/** The snapshot this run owns now, if any (for tests). */
export function ownSnapshotPath(): string | null {
  return slots().own?.path ?? null;
}

const ownerMark = `"owner":${JSON.stringify(RUN_ID)}}`;

/** Whether the file at the path is this run's last write. */
async function stillOwn(path: string): Promise<boolean> {
  const { own } = slots();
  return own !== null && own.path === path && (await diskStamp(path)) === own.stamp;
}

/** Where this run's next snapshot goes: its own one, else the first free place. */
async function placeForWrite(): Promise<string> {
  const page = slots();
  const paths = await snapshotPaths();
  const own = page.own;
  if (own) {
    const now = await diskStamp(own.path);
    if (now === null || now === own.stamp) return own.path;
    page.own = null;
  }
  for (const path of paths) if (!(await host.fileExists(path))) return path;
  throw new Error(`all ${SNAPSHOT_PLACES} places for snapshots of unsaved work are taken`);
}

/** After a rename onto a place that was free: the stamp when this run's snapshot is the one there, else null. */
async function claimed(path: string): Promise<string | null> {
  const head = await host.fileReadRange(path, 0, 0);
  const tail = await host.fileReadRange(path, Math.max(0, head.size - ownerMark.length), ownerMark.length);
  return tail.stamp === head.stamp && new TextDecoder().decode(tail.bytes) === ownerMark ? head.stamp : null;
}

/** Why the last snapshot could not be written, or null when it was. */
export function autosaveFailure(): string | null {
  return slots().lastFailure;
}

/** Tells the listener when snapshots start failing (once per run of failures). */
export function onAutosaveFailing(listener: (reason: string) => void): () => void {
  const { failingListeners } = slots();
  failingListeners.add(listener);
  return () => void failingListeners.delete(listener);
}

function failureReason(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

async function writeOnce(text: string): Promise<boolean> {
  const page = slots();
  const target = await placeForWrite();
  const fresh = page.own?.path !== target;
  const tmp = `${target}.tmp-${Date.now()}`;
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
  // Two programs may take one free place at the same moment: the one whose snapshot lies there keeps it.
  const stamp = fresh ? await claimed(target) : await diskStamp(target);
  if (stamp === null) return false;
  page.own = { path: target, stamp };
  return true;
}

/**
 * Puts the open package aside (without photo bytes) in this run's snapshot.
 * Never fails: a failure goes to the console, and the first of a run of
 * failures to the listeners of `onAutosaveFailing`.
 */
export function writeAutosave(pkg: ShowPackage, filePath: string | null): Promise<void> {
  const page = slots();
  return serialised(async () => {
    try {
      const text = JSON.stringify(makeSnapshot(pkg, filePath, new Date().toISOString()));
      let placed = await writeOnce(text);
      if (!placed) placed = await writeOnce(text);
      if (!placed) throw new Error('another program took the place of the snapshot');
      page.told = false;
      page.lastFailure = null;
    } catch (e) {
      console.warn('[autosave] snapshot failed', e);
      page.lastFailure = failureReason(e);
      if (!page.told) {
        page.told = true;
        for (const listener of page.failingListeners) listener(failureReason(e));
      }
    }
  });
}

/**
 * Deletes this run's snapshot (after a save) when it is still this run's
 * last write; snapshots of other programs stay. Never fails.
 */
export function clearAutosave(): Promise<void> {
  const page = slots();
  return serialised(async () => {
    const mine = page.own;
    page.own = null;
    if (!mine) return;
    try {
      if ((await diskStamp(mine.path)) === mine.stamp) await host.fileRemove(mine.path);
    } catch {
      // nothing to report
    }
  });
}

/** Leaves this run's snapshot on disk for the start screen (work closed without saving); the next one goes elsewhere. */
export function releaseAutosave(): Promise<void> {
  const page = slots();
  return serialised(async () => {
    page.own = null;
  });
}

/**
 * Drops a snapshot the start screen offered (DISCARD), unless it changed
 * since it was read: then a running program has written newer work there.
 */
export function discardSnapshot(peek: AutosavePeek): Promise<void> {
  const page = slots();
  return serialised(async () => {
    try {
      const path = peek.snapshotPath ?? (await autosavePath());
      const now = await diskStamp(path);
      if (now === null || (typeof peek.stamp === 'string' && now !== peek.stamp)) return;
      await host.fileRemove(path);
      if (page.own?.path === path) page.own = null;
    } catch {
      // nothing to report
    }
  });
}

/**
 * Makes a restored snapshot this run's own, so that the restored work's
 * snapshots replace it instead of leaving a second copy, unless it changed
 * since it was read.
 */
export function adoptSnapshot(restored: { snapshotPath?: string; stamp?: string | null }): Promise<void> {
  const page = slots();
  return serialised(async () => {
    const path = restored.snapshotPath;
    if (!path || !restored.stamp) return;
    try {
      if ((await diskStamp(path)) === restored.stamp) page.own = { path, stamp: restored.stamp };
    } catch {
      // the restored work's snapshot goes to a free place
    }
  });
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

/** Whether the file can be read now; a stretch of one byte tells without reading the show. */
async function readable(path: string): Promise<boolean> {
  try {
    await host.fileReadRange(path, 0, 1);
    return true;
  } catch {
    return false;
  }
}

/** As deep as the shell lets any JSON nest; the program's snapshots stay far below it. */
export const SNAPSHOT_MAX_DEPTH = 256;


class DamagedSnapshot extends Error {}

/** The snapshot at the path, or null when there is none; fails with DamagedSnapshot when it cannot be one. */
async function readSnapshotAt(path: string): Promise<{ snap: Rec; stamp: string | null } | null> {
  if (!(await host.fileExists(path))) return null;
  // Without a stamp the snapshot is still read; it is then not rewritten in place after a restore.
  const stamp = await diskStamp(path).catch(() => null);
  let text: string;
  try {
    text = await host.fileReadText(path);
  } catch (e) {
    if (/not valid UTF-8/.test(failureReason(e))) throw new DamagedSnapshot('it is not UTF-8 text');
    throw e;
  }
  if (text.trim() === '') throw new DamagedSnapshot('it is empty');
  // Every reader of the package walks it recursively: a planted deep file would end in a stack overflow.
  if (nestsDeeperThan(text, SNAPSHOT_MAX_DEPTH)) throw new DamagedSnapshot(`it is nested deeper than ${SNAPSHOT_MAX_DEPTH} levels`);
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (e) {
    throw new DamagedSnapshot(`it is cut short or is not JSON: ${failureReason(e)}`);
  }
  if (!isRecord(parsed)) throw new DamagedSnapshot('it holds no JSON object');
  const pkg = parsed.pkg;
  if (!isRecord(pkg)) throw new DamagedSnapshot('it holds no show');
  if (!(typeof pkg.version === 'number' && pkg.version > FORMAT_VERSION)) {
    try {
      normalizePackage(pkg as never);
    } catch {
      throw new DamagedSnapshot('it holds no show');
    }
  }
  return { snap: parsed, stamp };
}

/** The title of the show the snapshot holds: the one RESTORE brings back. */
function shownTitle(snap: Rec): unknown {
  const show = isRecord(snap.pkg) && isRecord(snap.pkg.show) ? snap.pkg.show : null;
  return show && typeof show.title === 'string' ? show.title : snap.title;
}

export interface SnapshotLook {
  /** Every snapshot that can be offered, newest first. */
  peeks: AutosavePeek[];
  /** Damaged ones set aside by this look. */
  setAside: SnapshotSetAside[];
}

const timeOf = (p: AutosavePeek): number => {
  const t = typeof p.at === 'string' ? Date.parse(p.at) : NaN;
  return Number.isNaN(t) ? -Infinity : t;
};

/**
 * Every snapshot in its places, newest first. A damaged one is renamed
 * beside itself (as a damaged settings file is) and reported, so it is
 * neither offered nor taken for a free place again. Never fails.
 */
export async function lookForSnapshots(): Promise<SnapshotLook> {
  const look: SnapshotLook = { peeks: [], setAside: [] };
  let paths: string[];
  try {
    paths = await snapshotPaths();
  } catch {
    return look;
  }
  await Promise.all(
    paths.map(async (path) => {
      try {
        const found = await readSnapshotAt(path);
        if (!found) return;
        const { snap, stamp } = found;
        // The offer promises only what RESTORE does: photos a restore cannot bring back are counted.
        const photos = countedPhotos(snap.photoBytes);
        const saved = typeof snap.filePath === 'string' && snap.filePath !== '' ? snap.filePath : null;
        const savedFileUnreadable = saved !== null && photos > 0 && !(await readable(saved));
        const notInFile = typeof snap.photosNotInFile === 'number' && Number.isSafeInteger(snap.photosNotInFile) ? snap.photosNotInFile : 0;
        const missingPhotos = saved === null || savedFileUnreadable ? photos : Math.min(photos, Math.max(0, notInFile));
        look.peeks.push({ at: snap.at, filePath: snap.filePath, title: shownTitle(snap), photos, missingPhotos, savedFileUnreadable, snapshotPath: path, stamp });
      } catch (e) {
        if (!(e instanceof DamagedSnapshot)) return;
        try {
          look.setAside.push({ keptAs: await host.fileSetAside(path), reason: e.message });
        } catch {
          // left where it is; it is not offered
        }
      }
    }),
  );
  look.peeks.sort((a, b) => timeOf(b) - timeOf(a));
  return look;
}

/** The newest snapshot that can be offered, or null. Never fails. */
export async function peekAutosave(): Promise<AutosavePeek | null> {
  return (await lookForSnapshots()).peeks[0] ?? null;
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
 * The file's stamps the snapshot's writer had seen, or null. A snapshot of an
 * earlier build carries only `fileStamp`, the change stamp: the file then
 * counts as unchanged only while that stamp holds.
 */
function stampsSeen(snap: Rec): KnownStamps | null {
  const content = typeof snap.fileContentStamp === 'string' ? snap.fileContentStamp : undefined;
  const change = typeof snap.fileStamp === 'string' ? snap.fileStamp : undefined;
  if (content === undefined && change === undefined) return null;
  return { ...(content !== undefined ? { content } : {}), ...(change !== undefined ? { change } : {}) };
}

const showIdOf = (pkg: unknown): unknown => (isRecord(pkg) && isRecord(pkg.meta) ? pkg.meta.showId : undefined);

/**
 * Reads a snapshot back (the one peeked, else "autosave.json"). The photos
 * come from the saved file when it can be read and still holds the same
 * show; a saved file that is missing, refused or unreadable only costs the
 * photos, never the text of the snapshot.
 */
export async function restoreAutosave(which?: AutosavePeek): Promise<RestoredSnapshot | null> {
  const snapshotPath = which?.snapshotPath ?? (await autosavePath());
  let found: Awaited<ReturnType<typeof readSnapshotAt>>;
  try {
    found = await readSnapshotAt(snapshotPath);
  } catch (e) {
    if (e instanceof DamagedSnapshot) throw new Error(`The unsaved work cannot be read: ${e.message}.`);
    throw e;
  }
  if (!found) return null;
  const { snap, stamp } = found;
  const stored = snap.pkg as Rec;
  if (isRecord(stored) && typeof stored.version === 'number' && stored.version > FORMAT_VERSION) {
    throw new Error(restoreRefusalText(stored.version));
  }
  let pkg = normalizePackage(stored as never);
  let photosRecovered = false;
  let fileHoldsOtherShow = false;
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
        if (showIdOf(saved) !== showIdOf(pkg)) {
          // Its photos would land on rows of another show, and a save would replace that show.
          fileHoldsOtherShow = true;
          rememberDiskStamps(filePath, { content: 'another show', change: 'another show' });
        } else {
          pkg = reattachPhotos(pkg, saved, snap.photoBytes);
          photosRecovered = true;
        }
      } catch {
        // the text is restored without photos
      }
    }
    // What the writing program had seen of the file: a save over later changes asks first.
    const seen = stampsSeen(snap);
    if (!fileHoldsOtherShow && seen) rememberDiskStamps(filePath, seen);
  }
  return { pkg, filePath, photosRecovered, photosMissing: photosNotBack(pkg, snap.photoBytes), fileHoldsOtherShow, snapshotPath, stamp };
}

/** What the window says after restoring work whose file now holds another show. */
export function otherShowNotice(filePath: string): { title: string; text: string } {
  return {
    title: 'The file holds another show',
    text: `${baseName(filePath)} now holds another show, so the restored work took no photos from it. SAVE asks before it writes over that file.`,
  };
}
