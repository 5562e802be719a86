// The autosave snapshot of unsaved work: its places and writes
// (snapshotSlots), what it holds (snapshotShape), reading it back
// (snapshotReading), its photos taken back from the saved file
// (photoReattach), its texts (snapshotTexts), and the restore, here.
import * as host from '../../host';
import { FORMAT_VERSION, isRecord, normalizePackage, type ShowPackage } from '../deps/model';
import { resolveRecentPath } from '../settings/recentFiles';
import { readDocumentFile, rememberDiskStamps, type KnownStamps } from './documentFiles';
import { reattachPhotos } from './photoReattach';
import { DamagedSnapshot, readSnapshotAt } from './snapshotReading';
import { photosNotBack, type AutosavePeek } from './snapshotShape';
import { autosavePath } from './snapshotSlots';
import { restoreRefusalText } from './snapshotTexts';

export * from './snapshotSlots';
export * from './snapshotShape';
export * from './snapshotReading';
export * from './photoReattach';
export * from './snapshotTexts';

export const AUTOSAVE_INTERVAL_MS = 45000;

type Rec = Record<string, unknown>;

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
