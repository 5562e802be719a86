// The print sheet's photo cells take their pictures at the size they are
// printed. The web view keeps every picture it prints decoded until the last
// page is drawn, then builds the PDF in memory with each picture's pixels
// deflated, and copies it once more to hand it on: about 11 bytes per pixel of
// every printed picture. A camera photo in a 29 mm cell holds several times
// the pixels the paper can show. EXPORT HTML keeps the full photos (its
// viewer shows them large); the poster is printed large and stays as it is.
import type { PhotoHolder, PhotoRef, PhotoSlot, ShowPackage } from '../document';
import { SHEET_PHOTO_SLOTS } from '../document';
import { readPictureHeader } from '../photos';
import { PRINTED_CELL_PX, printedSize } from './printedSize';

export { PRINTED_CELL_MM, PRINTED_CELL_PX, PRINTED_DPI, printedSize } from './printedSize';

/**
 * Scaling takes a worker's decode and encode; it pays, in print time as in
 * memory, only where it takes most of the pixels away.
 */
export const SCALED_AT_MOST = 0.4;

/**
 * Whether a picture of `width` × `height` is worth scaling for the cell: what
 * the cell shows of it, at the printed size, holds at most `SCALED_AT_MOST`
 * of its pixels. (Sizes as its file names them; a photo its camera asks to
 * turn is scaled after the turn, never below what the cell needs.)
 */
export function worthScaling(width: number, height: number): boolean {
  return printedSize(width, height) !== null && PRINTED_CELL_PX.width * PRINTED_CELL_PX.height <= SCALED_AT_MOST * width * height;
}

/** A picture's bytes scaled for the cell as a JPEG, or null to print the bytes as they are. */
export type PrintResizer = (bytes: Uint8Array) => Promise<Uint8Array | null>;

function base64ToBytes(text: string): Uint8Array | null {
  try {
    const raw = atob(text.replace(/[^A-Za-z0-9+/=]/g, ''));
    const out = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) out[i] = raw.charCodeAt(i);
    return out;
  } catch {
    return null;
  }
}

function bytesOf(photo: PhotoRef): Uint8Array | null {
  if (photo.bytes instanceof Uint8Array) return photo.bytes;
  if (typeof photo.base64 === 'string' && photo.base64 !== '') return base64ToBytes(photo.base64);
  return null;
}

// Only JPEGs are scaled (as JPEGs): they have no transparency to lose, which
// a PNG or WebP photo may have.
const isJpeg = (b: Uint8Array) => b.length > 3 && b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff;

/**
 * Takes a photo at its printed size (its JPEG bytes and their pixel size)
 * and gives what the sheet shows in its place, so that the bytes need not be
 * held until the sheet is written (PRINT puts them in its photo pack).
 */
export type PrintedPlace = (photo: PhotoRef, jpeg: Uint8Array, size: { width: number; height: number }) => PhotoRef;

async function printSized(photo: PhotoRef, resize: PrintResizer, place?: PrintedPlace): Promise<PhotoRef> {
  const bytes = bytesOf(photo);
  if (!bytes || !isJpeg(bytes)) return photo;
  const header = readPictureHeader(bytes);
  if (typeof header !== 'object' || !worthScaling(header.width, header.height)) return photo;
  const small = await resize(bytes);
  if (!small) return photo;
  if (place) {
    const size = readPictureHeader(small);
    if (typeof size === 'object' && size.kind === 'jpeg') return place(photo, small, size);
  }
  // Only the sheet's copy changes: the document keeps its photo.
  return { ...photo, base64: '', bytes: small, mime: 'image/jpeg', ext: 'jpg', blob: undefined };
}

/** Photos scaled at a time: each is decoded and encoded in a worker, and its bytes are copied there. */
const AT_ONCE = 4;

/**
 * The package for the print sheet: the photos of every record's sheet slots
 * (the show's poster aside) replaced by copies at the printed size. Photos
 * already in Base64 or bytes (`inlinePhotos` first). A photo that is not a
 * JPEG, or cannot be scaled (not a picture the web view decodes, say), is
 * printed as it is, as before. The same photo in several places is scaled once.
 * With `place`, each scaled photo is handed to it as it comes.
 */
export async function printSizedPhotos(pkg: ShowPackage, resize: PrintResizer, place?: PrintedPlace): Promise<ShowPackage> {
  const lists = [pkg.fixtures, pkg.presets, pkg.cues, pkg.groups ?? []];
  const sized = new Map<PhotoRef, PhotoRef>();
  for (const rows of lists) {
    for (const r of rows as readonly PhotoHolder[]) {
      const photos = Array.isArray(r.photos) ? r.photos : [];
      for (let i = 0; i < Math.min(SHEET_PHOTO_SLOTS, photos.length); i++) if (photos[i]) sized.set(photos[i]!, photos[i]!);
    }
  }
  const todo = [...sized.keys()];
  let next = 0;
  const runner = async () => {
    while (next < todo.length) {
      const p = todo[next++];
      sized.set(p, await printSized(p, resize, place));
    }
  };
  await Promise.all(Array.from({ length: Math.min(AT_ONCE, todo.length) }, runner));
  const record = <T extends PhotoHolder>(r: T): T => {
    if (!Array.isArray(r.photos)) return r;
    const photos: PhotoSlot[] = r.photos.map((p, i) => (p && i < SHEET_PHOTO_SLOTS ? (sized.get(p) ?? p) : p));
    return { ...r, photos };
  };
  const out: ShowPackage = { ...pkg, fixtures: pkg.fixtures.map(record), presets: pkg.presets.map(record), cues: pkg.cues.map(record) };
  if (pkg.groups) out.groups = pkg.groups.map(record);
  return out;
}
