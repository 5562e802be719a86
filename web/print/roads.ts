// EXPORT HTML and PRINT: photos given their data, the sheet built, then saved
// where the user chooses or handed to a print window.
import type { PhotoHolder, PhotoRef, PhotoSlot, ShowPackage } from '../document';
import { defaultSavePath, failureNaming, fitFileName, rememberSaveFolder, temporaryPathFor } from '../frame/files';
import { dialogSaveFile, fileExists, fileRemove, fileRename, fileWrite, folderPath, pathJoin, webviewWindowOpen, windowDestroy, windowList } from '../host';
import { sheetPaperFor, type ExportOptions, type SheetPaper } from './options';
import { photoBase64 } from '../photos';
import { printedSlots, readSheetPhotos, type PhotoReads } from './photoReads';
import { renderSheetHtml, renderSheetPieces, sheetPieces, type Base64Data, type SheetInput, type SheetPlaceholder } from './renderSheet';
import { ChunkBuffers, encodeSheetTexts, sheetBytes, sheetChunks, type SheetPart } from './sheetBytes';

import { PRINT_WINDOW_LABEL, printPhotosFileName, printSheetFileName } from './printPage';
import { printSizedPhotos, type PrintedPlace, type PrintResizer } from './printSize';
import { workerResizer } from './printScaling';
import { coverBox } from './printedSize';
import { newPrintNonce, PackWriter, placeholderSrc } from './photoPack';

export { printSheet } from './printCommand';
export { PRINT_WINDOW_LABEL };
const STEM_LIMIT = 100;

function sheetInput(pkg: ShowPackage, options?: Partial<ExportOptions> | null, placeholders?: ReadonlyMap<object, SheetPlaceholder>): SheetInput {
  return { show: pkg.show, meta: pkg.meta, fixtures: pkg.fixtures, presets: pkg.presets, cues: pkg.cues, groups: pkg.groups ?? [], options, placeholders };
}

export function packageToSheetHtml(pkg: ShowPackage, options?: Partial<ExportOptions> | null): string {
  return renderSheetHtml(sheetInput(pkg, options));
}

/** The sheet as the UTF-8 bytes of its file. */
export function packageToSheetBytes(pkg: ShowPackage, options?: Partial<ExportOptions> | null): Uint8Array {
  return sheetBytes(renderSheetPieces(sheetInput(pkg, options)));
}

/** The sheet's pieces of `pkg`, each made only as it is taken. */
function lazySheetPieces(
  pkg: ShowPackage,
  options?: Partial<ExportOptions> | null,
  placeholders?: ReadonlyMap<object, SheetPlaceholder>,
): Iterable<string | Base64Data> {
  return sheetPieces(sheetInput(pkg, options, placeholders));
}

// Only the slots the sheet prints are read: a spare that cannot be read never
// fails an export it would not appear in. A photo the page holds as bytes is
// left as it is: the sheet takes its Base64 from them as it is written.
const needsRead = (p: PhotoSlot, i: number, slots: number): p is NonNullable<PhotoSlot> =>
  !!p && i < slots && !(typeof p.base64 === 'string' && p.base64 !== '') && !(p.bytes instanceof Uint8Array);

async function withInlined<T extends PhotoHolder>(record: T, slots: number, reads: PhotoReads | null): Promise<T> {
  // A record with nothing to read is the record itself: a show of thousands makes no copies or promises for them.
  if (!Array.isArray(record.photos) || !record.photos.some((p, i) => needsRead(p, i, slots))) return record;
  const photos: PhotoSlot[] = await Promise.all(
    record.photos.map(async (p, i) => {
      if (!needsRead(p, i, slots)) return p;
      const read = p.blob instanceof Blob ? reads?.get(p.blob) : undefined;
      return { ...p, base64: await (read ?? photoBase64(p)) };
    }),
  );
  return { ...record, photos };
}

/** The package with Base64 in every photo the sheet prints; `reads` are reads already under way. */
export async function inlineAllPhotos(pkg: ShowPackage, reads: PhotoReads | null = null): Promise<ShowPackage> {
  const each = <T extends PhotoHolder>(list: readonly T[]) => Promise.all(list.map((r) => withInlined(r, printedSlots('list'), reads)));
  const [show, fixtures, presets, cues, groups] = await Promise.all([
    withInlined(pkg.show, printedSlots('show'), reads),
    each(pkg.fixtures),
    each(pkg.presets),
    each(pkg.cues),
    pkg.groups ? each(pkg.groups) : Promise.resolve(undefined),
  ]);
  const out: ShowPackage = { ...pkg, show, fixtures, presets, cues };
  if (groups) out.groups = groups;
  return out;
}

export function inlinePhotos(pkg: ShowPackage, options?: Partial<ExportOptions> | null, reads: PhotoReads | null = null): Promise<ShowPackage> {
  return options?.photos === false ? Promise.resolve(pkg) : inlineAllPhotos(pkg, reads);
}

/** The show title as a file stem: no path or reserved characters, no control characters, at most 100 characters. */
export function safeShowFileName(pkg: Pick<ShowPackage, 'show'>): string {
  const title = typeof pkg.show?.title === 'string' && pkg.show.title !== '' ? pkg.show.title : 'show';
  const safe = title.replace(/[\\/:*?"<>|\u0000-\u001f\u007f-\u009f]+/g, '_');
  return Array.from(safe).slice(0, STEM_LIMIT).join('');
}

type SheetPieces = Iterable<SheetPart>;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Writes the sheet as the file at `path` a chunk of a few MiB per call, each
 * going on where the last ended; the next chunk (its markup and the Base64
 * of its photos) is made while one is written, so the sheet is never whole
 * in memory. A failure leaves what the calls before it wrote, and comes only
 * once no call is under way.
 */
async function writeSheetChunks(path: string, pieces: SheetPieces): Promise<void> {
  // Two buffers in turn: the one being written is never the one being filled.
  const buffers = new ChunkBuffers();
  try {
    const chunks = sheetChunks(pieces, undefined, buffers);
    let written = 0;
    let next = chunks.next();
    while (!next.done) {
      const write = fileWrite(path, next.value, written === 0 ? { more: true } : { at: written, more: true });
      written += next.value.length;
      try {
        next = chunks.next();
      } catch (e) {
        // A sheet that fails to be made: the call under way ends before the file can be removed.
        await write.catch(() => undefined);
        throw e;
      }
      await write;
    }
    // The last call flushes the file to disk (and makes it, for a sheet of nothing).
    await fileWrite(path, new Uint8Array(0), written === 0 ? undefined : { at: written });
  } finally {
    buffers.release();
  }
}

async function removeIfPresent(path: string): Promise<void> {
  try {
    if (await fileExists(path)) await fileRemove(path);
  } catch {
    // best effort
  }
}

/**
 * The sheet in the file at `path`, whole or not at all: written beside it
 * under a temporary name, then renamed over it. Where the host refuses a
 * temporary file there (a file outside the user's folders, allowed by the
 * user's choice), it is written in place in one call.
 */
async function writeSheetFile(path: string, pieces: () => SheetPieces): Promise<void> {
  const tmp = temporaryPathFor(path, Date.now());
  try {
    await writeSheetChunks(tmp, pieces());
  } catch (e) {
    await removeIfPresent(tmp);
    if (!String(e instanceof Error ? e.message : e).startsWith('forbidden path')) throw failureNaming(e, tmp, path);
    await fileWrite(path, sheetBytes(pieces()));
    return;
  }
  try {
    await fileRename(tmp, path);
  } catch (e) {
    await removeIfPresent(tmp);
    throw e;
  }
}

/**
 * EXPORT HTML. The sheet does not depend on where it goes, so it is made while
 * the save dialog is open (photos not yet under way in `reads` are read then
 * too), and only written once the dialog answers.
 */
export async function exportSheetHtml(pkg: ShowPackage, options?: Partial<ExportOptions> | null, reads: PhotoReads | null = null): Promise<string | null> {
  const early = options?.photos === false ? null : (reads ?? readSheetPhotos(pkg));
  const suggested = await defaultSavePath(fitFileName(safeShowFileName(pkg), '.html'));
  const answer = dialogSaveFile([{ name: 'HTML document', extensions: ['html'] }], suggested);
  // Made in a later task, so the dialog is asked for before the page is busy. The
  // markup is held encoded (a few bytes a character), its photos left to be encoded
  // as they are written: the write has only Base64 to make, which keeps up with the host.
  const sheet = nextTask().then(async () => encodeSheetTexts(lazySheetPieces(await inlinePhotos(pkg, options, early), options)));
  // A sheet that fails while the dialog is cancelled is no failure of the export.
  sheet.catch(() => undefined);
  const path = await answer;
  if (path === null) return null;
  void rememberSaveFolder(path);
  const ready = await sheet;
  await writeSheetFile(path, () => ready);
  return path;
}

export async function writeTempSheet(html: string | Uint8Array | SheetPieces, stem: string): Promise<string> {
  const folder = await folderPath('temporary');
  const path = await pathJoin(folder, printSheetFileName(stem, Date.now()));
  if (typeof html === 'string' || html instanceof Uint8Array) {
    await fileWrite(path, typeof html === 'string' ? new TextEncoder().encode(html) : html);
    return path;
  }
  try {
    await writeSheetChunks(path, html);
  } catch (e) {
    // A sheet cut short must not stay behind for a print window to read.
    await removeIfPresent(path);
    throw e;
  }
  return path;
}

/** The print window's address; `photos`, the pack of the sheet's photos, goes last when there is one. */
export function printWindowAddress(sheetPath: string, paper: SheetPaper, photos?: string | null): string {
  const q = new URLSearchParams();
  q.set('sheet', sheetPath);
  q.set('paper', paper.label);
  q.set('w', String(paper.widthMm));
  q.set('h', String(paper.heightMm));
  q.set('m', String(paper.marginMm));
  if (photos) q.set('photos', photos);
  return `index.html?${q.toString()}`;
}

// The photo pack of the print window on show: it goes with that window.
let shownPhotos: string | null = null;

async function replacePrintWindow(sheetPath: string, paper: SheetPaper, photos: string | null): Promise<void> {
  if ((await windowList()).includes(PRINT_WINDOW_LABEL)) await windowDestroy(PRINT_WINDOW_LABEL);
  // A print of that window under way has its photos open already.
  if (shownPhotos !== null && shownPhotos !== photos) await removeIfPresent(shownPhotos);
  shownPhotos = null;
  await webviewWindowOpen(PRINT_WINDOW_LABEL, {
    url: printWindowAddress(sheetPath, paper, photos),
    title: 'PRINT',
    width: 980,
    height: 760,
    theme: 'light',
  });
  shownPhotos = photos;
}

// Print windows are replaced one after the other, so two quick PRINTs never
// race for the label.
let windowTurn: Promise<unknown> = Promise.resolve();

export function openPrintWindow(sheetPath: string, paper: SheetPaper, photos: string | null = null): Promise<void> {
  const mine = windowTurn.then(() => replacePrintWindow(sheetPath, paper, photos));
  windowTurn = mine.catch(() => undefined);
  return mine;
}

/** The print's photos at their printed size in a pack beside the sheet, and the placeholders its cells show. */
interface PackedPhotos {
  path: string;
  placeholders: Map<object, SheetPlaceholder>;
}

/**
 * The package the print sheet is built from: photos inlined, and those of the
 * photo cells at their printed size (the export's sheet keeps them whole),
 * which go into the print's photo pack as they are made, their cells showing
 * placeholders. A pack that fails is removed.
 */
async function printInput(
  pkg: ShowPackage,
  options: Partial<ExportOptions> | null | undefined,
  reads: PhotoReads | null,
  stem: string,
  resizer?: PrintResizer,
): Promise<{ pkg: ShowPackage; photos: PackedPhotos | null }> {
  const inlined = await inlinePhotos(pkg, options, reads);
  if (options?.photos === false) return { pkg: inlined, photos: null };
  const path = await pathJoin(await folderPath('temporary'), printPhotosFileName(stem, Date.now()));
  const nonce = newPrintNonce();
  const pack = new PackWriter(path, nonce, (p, runs, sequel) => fileWrite(p, runs, sequel));
  const placeholders = new Map<object, SheetPlaceholder>();
  const place: PrintedPlace = (_photo, jpeg, size) => {
    const index = pack.add(jpeg);
    const shown: PhotoRef = { base64: '', mime: 'image/jpeg', ext: 'jpg' };
    placeholders.set(shown, { index, src: placeholderSrc(nonce, index), box: coverBox(size.width, size.height) });
    return shown;
  };
  const own = resizer ? null : workerResizer();
  try {
    const sized = await printSizedPhotos(inlined, resizer ?? own!, place);
    if (pack.count === 0) return { pkg: sized, photos: null };
    await pack.finish();
    return { pkg: sized, photos: { path, placeholders } };
  } catch (e) {
    await pack.settled();
    if (pack.count > 0) await removeIfPresent(path);
    throw e;
  } finally {
    own?.close();
  }
}

export async function printPackage(
  pkg: ShowPackage,
  options?: Partial<ExportOptions> | null,
  reads: PhotoReads | null = null,
  resizer?: PrintResizer,
): Promise<void> {
  const stem = safeShowFileName(pkg);
  const { pkg: printed, photos } = await printInput(pkg, options, reads, stem, resizer);
  let path: string;
  try {
    path = await writeTempSheet(lazySheetPieces(printed, options, photos?.placeholders), stem);
  } catch (error) {
    if (photos) await removeIfPresent(photos.path);
    throw error;
  }
  try {
    await openPrintWindow(path, sheetPaperFor(options), photos?.path ?? null);
  } catch (error) {
    // No window will read them, so nothing else would remove them.
    await fileRemove(path).catch(() => undefined);
    if (photos) await removeIfPresent(photos.path);
    throw error;
  }
}
