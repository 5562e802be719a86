import * as host from '../../host';
import type { FileFilter } from '../../host';
import { framePacking, spanSourceOf, type MissingPhoto } from '../deps/packing';
import type { ShowPackage } from '../deps/model';
import { addRecentFile, resolveRecentPath } from '../settings/recentFiles';
import { readSetting, writeSetting } from '../settings/settingsFile';
import { DOCUMENT_FILTER_EXTENSIONS, folderOf, isWindowsPath } from './paths';
import { markPhotosFiled } from './filedPhotos';
import { writeInPieces } from './pieceWriter';
import { backupPathFor, failureNaming, temporaryPathFor } from './fileNames';
import { failureText, unseenWorkNotBackedUpText } from './documentTexts';
import { pageSlot } from '../page/framePage';

export type { FileFilter };

export const DOCUMENT_FILE_FILTERS: FileFilter[] = [{ name: 'Tessary show', extensions: [...DOCUMENT_FILTER_EXTENSIONS] }];
export const IMAGE_FILE_FILTERS: FileFilter[] = [
  { name: 'Images', extensions: ['jpg', 'jpeg', 'png', 'webp', 'heic', 'heif'] },
];
export const DOCUMENTS_SUBFOLDER = 'QUORVANE';

const files = pageSlot(() => ({
  // Paths whose previous file went to ".bak" in this page: the backup keeps the
  // file as it was before the first save of the page.
  backedUpPaths: new Set<string>(),
  // Paths whose ".bak" may be another name of the document's very file: made
  // since the document was last replaced by a rename. Writing the document in
  // place would change its backup too.
  backupsSharingTheFile: new Set<string>(),
  // The stamps of each document file as this page last read or wrote it: a
  // save over a file whose content changed since would replace work this
  // program never saw (another window's save, say).
  knownStamps: new Map<string, KnownStamps>(),
}));

/**
 * A file's stamps as this program last read or wrote it. `content` changes
 * only when the content may have (its identity, size or modification time);
 * `change` also when only its status did (a chmod, an extended attribute),
 * and is the one stamp earlier builds kept: a snapshot they wrote carries
 * only that one.
 */
export interface KnownStamps {
  content?: string;
  change?: string;
}


/** The file's stamp as the host gives it now (one of its content), or null when there is no file. */
export async function diskStamp(path: string): Promise<string | null> {
  return (await diskStamps(path))?.content ?? null;
}

async function diskStamps(path: string): Promise<{ content: string; change: string } | null> {
  if (!(await host.fileExists(path))) return null;
  const now = await host.fileReadRange(path, 0, 0);
  return { content: now.stamp, change: now.changeStamp };
}

/** The stamps this program last saw the file with, or null when it never read or wrote it. */
export function knownDiskStamps(path: string): KnownStamps | null {
  return files().knownStamps.get(path) ?? null;
}

/** Takes stamps as the ones this program saw the file with (restored work that came with its file's stamps). */
export function rememberDiskStamps(path: string, stamps: KnownStamps): void {
  files().knownStamps.set(path, stamps);
}

/**
 * True when the file's content may have changed on disk after this program
 * last read or wrote it; a change of its status alone is none. A file it
 * never saw, or one that is gone, holds nothing to lose. Known only by the
 * stamp of an earlier build, the file counts as changed unless that stamp
 * still holds.
 */
export async function changedOnDisk(path: string): Promise<boolean> {
  const known = files().knownStamps.get(path);
  if (known === undefined) return false;
  const now = await diskStamps(path);
  if (now === null) return false;
  if (known.content !== undefined) return now.content !== known.content;
  if (known.change === undefined || now.change !== known.change) return true;
  // Unchanged since the earlier build saw it: from here on its content is what counts.
  files().knownStamps.set(path, now);
  return false;
}

async function noteStamp(path: string, stamps: Promise<{ content: string; change: string } | null>): Promise<void> {
  try {
    const s = await stamps;
    if (s !== null) files().knownStamps.set(path, s);
  } catch {
    // without a stamp the next save cannot tell; it asks nothing
  }
}

const chosenPath = (result: unknown): string | null =>
  typeof result === 'string' && result !== '' ? result : null;

export async function pickDocumentToOpen(): Promise<string | null> {
  return chosenPath(await host.dialogOpenFile(DOCUMENT_FILE_FILTERS));
}

export async function pickImageFile(): Promise<string | null> {
  return chosenPath(await host.dialogOpenFile(IMAGE_FILE_FILTERS));
}

export function readFileBytes(path: string): Promise<ArrayBuffer> {
  return host.fileRead(path);
}

/** Up to `length` bytes of the file from `offset`, with the file's size and a stamp that changes when the file does. */
export function readFileStretch(path: string, offset: number, length: number): Promise<host.FileStretch> {
  return host.fileReadRange(path, offset, length);
}

/** The picture on the system clipboard, or null when it holds none. */
export async function readClipboardPicture(): Promise<ArrayBuffer | null> {
  const bytes = await host.clipboardImage();
  return bytes.byteLength > 0 ? bytes : null;
}

// The open or save already succeeded on disk; a settings failure must not undo that.
async function addRecentAfterFileWork(path: string): Promise<void> {
  try {
    await addRecentFile(path);
  } catch (e) {
    console.warn('[recent files] update failed', e);
  }
}

// The host's answer is a buffer of exactly the file's bytes, the page's own: it is moved to the worker as it is.
function ownBuffer(bytes: ArrayBuffer | ArrayBufferView): ArrayBuffer {
  if (bytes instanceof ArrayBuffer) return bytes;
  const view = new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return view.slice().buffer;
}

/**
 * Has the packing worker load and run its code now, ahead of the request
 * that needs it: a worker is stopped once idle, and a new one takes some
 * 40 ms to start.
 */
export function startPackingWorker(): void {
  try {
    framePacking().getPackingWorker();
  } catch {
    // the request reports it
  }
}

/**
 * Reads and parses a document file. `onMissingPhotos` hears of photos the
 * file lists but lacks or holds damaged; the document opens without them.
 */
export async function readDocumentFile(
  path: string,
  onProgress?: (percent: number) => void,
  onNewerFormat?: (version: number) => void,
  onMissingPhotos?: (missing: MissingPhoto[]) => void,
): Promise<ShowPackage> {
  const packing = framePacking();
  // The worker starts (loads and runs its code) while the file is read.
  startPackingWorker();
  // Taken before the bytes: a change while they are read makes the next save ask, never the reverse.
  const stamp = diskStamps(path).catch(() => null);
  const bytes = await host.fileRead(path);
  // Checksums the shell made of the bytes' blocks as it read them: the worker checks stored photos by them.
  const crcs = bytes instanceof ArrayBuffer ? host.fileBlockCrcs(bytes) : undefined;
  const blockCrcs = crcs ? { blockBytes: host.BLOCK_CRC_BYTES, crcs } : undefined;
  const pkg = await packing.requestParse(ownBuffer(bytes), onProgress, onNewerFormat, onMissingPhotos, path, blockCrcs);
  markPhotosFiled(pkg, path);
  await noteStamp(path, stamp);
  await addRecentAfterFileWork(path);
  return pkg;
}

export async function defaultSaveFolder(): Promise<string | null> {
  try {
    const last = await readSetting('saveFolder', 'lastSaveDir');
    if (typeof last === 'string' && last !== '') return last;
  } catch {
    // fall back to Documents
  }
  let documents: string;
  try {
    documents = await host.folderPath('documents');
  } catch {
    return null;
  }
  if (!isWindowsPath(documents)) return documents;
  let sub: string;
  try {
    sub = await host.pathJoin(documents, DOCUMENTS_SUBFOLDER);
  } catch {
    return null;
  }
  try {
    if (await host.fileExists(sub)) return sub;
  } catch {
    // the Documents folder itself
  }
  return documents;
}

export async function defaultSavePath(fileName: string): Promise<string> {
  const folder = await defaultSaveFolder();
  if (!folder) return fileName;
  try {
    return await host.pathJoin(folder, fileName);
  } catch {
    return fileName;
  }
}

export async function rememberSaveFolder(path: string): Promise<void> {
  const folder = folderOf(path);
  if (!folder) return;
  try {
    await writeSetting('saveFolder', 'lastSaveDir', folder);
  } catch {
    // only a convenience
  }
}

export async function pickDocumentSavePath(fileName: string): Promise<string | null> {
  const chosen = chosenPath(await host.dialogSaveFile(DOCUMENT_FILE_FILTERS, await defaultSavePath(fileName)));
  if (chosen) void rememberSaveFolder(chosen);
  return chosen;
}

/** The host's refusal of a path outside the places it admits. */
export function isForbiddenPathFailure(e: unknown): boolean {
  const text = e instanceof Error ? e.message : String(e);
  return text.startsWith('forbidden path');
}

async function removeIfPresent(path: string): Promise<void> {
  try {
    if (await host.fileExists(path)) await host.fileRemove(path);
  } catch {
    // best effort
  }
}

/**
 * Writes the package over the path: a ".bak" of the previous file once per
 * path per run, then a temporary file renamed over the target. Photos that
 * lie stored in a file on disk (the one the show was read from or last saved
 * to) are copied from there by the host, checked against their checksums;
 * when that file no longer holds them, or is gone or cannot be read, the
 * package is built whole instead, from the photo bytes the page holds.
 * Only when the host refuses a temporary file beside the document is the
 * document written in place; any other failure leaves the target as it was.
 * `onHandedOver` hears when the first write has been handed to the host.
 * With `backupAgain` the file on disk goes to ".bak" even when this run
 * backed it up before: it holds work this program never saw, so when that
 * backup cannot be made nothing is written and the save fails saying why.
 * Names that would not fit on the disk beside a long document name (its
 * temporary file, its ".bak") are made to fit.
 */
export async function writeDocumentFile(
  path: string,
  pkg: ShowPackage,
  onProgress?: (percent: number) => void,
  onHandedOver?: () => void,
  backupAgain = false,
): Promise<void> {
  await resolveRecentPath(path);
  const packing = framePacking();
  let source = spanSourceOf(pkg);
  // A file that is gone holds no photos to copy: built without it at once, not after a write it fails.
  if (source && !(await host.fileExists(source.file).catch(() => true))) source = undefined;
  let built = await packing.requestBuild(pkg, onProgress, source?.spans);
  let from = source?.file;
  // Built again without the file the photos lay in, when it no longer holds them.
  const whole = async () => {
    built = await packing.requestBuild(pkg, onProgress);
    from = undefined;
  };
  const handedOver = <T>(writing: Promise<T>): Promise<T> => {
    onHandedOver?.();
    return writing;
  };
  const put = (to: string, callBytes?: number) => {
    if (!built.pieces) return handedOver(host.fileWrite(to, built.buffer));
    const pieces = { body: new Uint8Array(built.buffer), pieces: built.pieces, from, photos: built.photos };
    return writeInPieces(to, pieces, onHandedOver, callBytes);
  };
  const write = async (to: string) => {
    try {
      await put(to);
    } catch (e) {
      if (!from || !host.isSourceFailure(e)) throw e;
      await whole();
      await put(to);
    }
  };

  const bak = backupPathFor(path);
  // The failure of the backup, or null when it was made.
  const backup = async (): Promise<unknown> => {
    try {
      // The document is replaced by a rename below, so its old file may stay as the ".bak" itself, uncopied.
      await host.fileCopy(path, bak, { link: true });
      files().backedUpPaths.add(path);
      files().backupsSharingTheFile.add(path);
      return null;
    } catch (e) {
      // the next save of this path tries again
      return e ?? new Error('copy failed');
    }
  };
  // Made while the temporary file is written: the document itself is touched only after both.
  const backedUp = (backupAgain || !files().backedUpPaths.has(path)) && (await host.fileExists(path)) ? backup() : Promise.resolve(null);

  const tmp = temporaryPathFor(path, Date.now());
  let tmpFailure: unknown = null;
  try {
    await write(tmp);
  } catch (e) {
    tmpFailure = e ?? new Error('write failed');
  }
  const backupFailure = await backedUp;
  // Over work this program never saw, the backup is the only copy of that work: without it nothing is written.
  if (backupAgain && backupFailure !== null) {
    if (tmpFailure === null || !isForbiddenPathFailure(tmpFailure)) await removeIfPresent(tmp);
    throw new Error(unseenWorkNotBackedUpText(path, bak, failureText(backupFailure)));
  }
  if (tmpFailure === null) {
    try {
      await host.fileRename(tmp, path);
    } catch (e) {
      await removeIfPresent(tmp);
      throw e;
    }
    files().backupsSharingTheFile.delete(path);
  } else if (isForbiddenPathFailure(tmpFailure)) {
    // A backup that is the document's own file would be written over too: it becomes a copy first, or nothing is written.
    if (files().backupsSharingTheFile.has(path)) await host.fileCopy(path, bak);
    files().backupsSharingTheFile.delete(path);
    // In place, the document cannot be its own source, and it is written in one call: never cut between two.
    if (from) await whole();
    await put(path, Infinity);
  } else {
    await removeIfPresent(tmp);
    throw failureNaming(tmpFailure, tmp, path);
  }
  built.placed(path);
  markPhotosFiled(pkg, path);
  await noteStamp(path, diskStamps(path));

  await addRecentAfterFileWork(path);
}
