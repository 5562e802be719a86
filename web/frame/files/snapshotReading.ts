// Reading the snapshots back: every place looked at, a damaged snapshot set
// aside beside itself, each good one offered with the photos a restore can
// bring back.
import * as host from '../../host';
import { FORMAT_VERSION, isRecord, nestsDeeperThan, normalizePackage } from '../deps/model';
import { diskStamp } from './documentFiles';
import { countedPhotos, type AutosavePeek } from './snapshotShape';
import { failureReason, snapshotPaths } from './snapshotSlots';

type Rec = Record<string, unknown>;

/** A damaged snapshot that was renamed so that it is neither offered nor overwritten. */
export interface SnapshotSetAside {
  keptAs: string;
  reason: string;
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


export class DamagedSnapshot extends Error {}

/** The snapshot at the path, or null when there is none; fails with DamagedSnapshot when it cannot be one. */
export async function readSnapshotAt(path: string): Promise<{ snap: Rec; stamp: string | null } | null> {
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
