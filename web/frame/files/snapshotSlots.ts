// Where this run puts its unsaved work aside: the first free of the snapshot
// places in the application data folder, kept as this run's own with the
// stamp of its last write, every write and removal one after the other.
import * as host from '../../host';
import type { ShowPackage } from '../deps/model';
import { pageSlot } from '../page/framePage';
import { diskStamp } from './documentFiles';
import { makeSnapshot, RUN_ID, type AutosavePeek } from './snapshotShape';

export const AUTOSAVE_FILE = 'autosave.json';
/**
 * Places for snapshots: "autosave.json", then "autosave-2.json" and on, one
 * for each further program whose unsaved work is put aside at the same time
 * (two windows on one show, or work a crashed program left behind).
 */
export const SNAPSHOT_PLACES = 16;
export const snapshotFileName = (place: number): string => (place <= 1 ? AUTOSAVE_FILE : `autosave-${place}.json`);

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

export async function snapshotPaths(): Promise<string[]> {
  const dir = await dataFolder();
  return Promise.all(Array.from({ length: SNAPSHOT_PLACES }, (_, i) => host.pathJoin(dir, snapshotFileName(i + 1))));
}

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

export function failureReason(e: unknown): string {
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
