// Where a photo byte object's bytes lie, stored as they are, in a document
// file: a save of the same photos can then have the host copy them from that
// file (checked against their CRC-32) instead of reading each byte object
// back and handing the host all of it again. Like the checksums, the places
// cross the packing worker as a list in document order (see photoCrcs.ts):
// the worker knows the offsets, the page knows the file.
import { photoBlobList, photoBytesOf, photoBytesSize, type CrcList, type PhotoBytes } from './photoCrcs';

/** Per photo byte object of a document, in document order: the offset of its stored bytes in the file, or null. */
export type SpanList = (number | null)[];

/** Byte objects whose bytes are stored unchanged at this offset of the file the worker read. */
const readAt = new WeakMap<PhotoBytes, number>();
/** The page's side: the file and offset of each byte object's bytes. */
const placed = new WeakMap<PhotoBytes, { file: string; at: number }>();

const isOffset = (v: unknown): v is number => typeof v === 'number' && Number.isSafeInteger(v) && v >= 0;

/** Worker side: the photo's bytes were read from this offset of the package's bytes, stored. */
export function rememberReadAt(blob: PhotoBytes, at: number): void {
  if (isOffset(at)) readAt.set(blob, at);
}

/** Worker side: the offsets of the document's photo byte objects to post beside it; undefined when none is known. */
export function readSpanListOf(pkg: unknown): SpanList | undefined {
  const list = photoBlobList(pkg).map((b) => readAt.get(b) ?? null);
  return list.some((at) => at !== null) ? list : undefined;
}

/** Page side: keeps a list of offsets in `file` for the document's photo byte objects (as `photoBlobList` gave them). */
export function rememberSpansFor(blobs: readonly PhotoBytes[], list: unknown, file: string): void {
  if (!Array.isArray(list) || list.length !== blobs.length || !file) return;
  list.forEach((at, i) => {
    if (isOffset(at)) placed.set(blobs[i], { file, at });
    else placed.delete(blobs[i]);
  });
}

/** Page side: where the byte object's bytes lie in a document file, when known. */
export function photoSpanOf(blob: PhotoBytes): { file: string; at: number } | undefined {
  return placed.get(blob);
}

/**
 * Page side: the file that holds the most photo bytes of the document, and
 * each photo byte object's offset in it (null for the others); undefined
 * when no photo's place is known.
 */
export function spanSourceOf(pkg: unknown): { file: string; spans: SpanList } | undefined {
  const blobs = photoBlobList(pkg);
  const bytes = new Map<string, number>();
  for (const b of blobs) {
    const p = placed.get(b);
    if (p) bytes.set(p.file, (bytes.get(p.file) ?? 0) + photoBytesSize(b));
  }
  let file: string | undefined;
  for (const [f, n] of bytes) if (file === undefined || n > bytes.get(file)!) file = f;
  if (file === undefined) return undefined;
  return { file, spans: blobs.map((b) => (placed.get(b)?.file === file ? placed.get(b)!.at : null)) };
}

// A build with spans need not be given the bytes of the photos that lie
// stored in the spans' file: posting hundreds of byte objects to the worker
// costs the page tens of milliseconds, and each one is registered again on
// the worker's side. Nor those of photos the page holds as bytes it read
// stored from a package: posting them would copy the whole file they are a
// view of, and the page writes them into the new file itself. Such a photo
// goes as a mark of its size and type; the worker puts a stand-in in its
// place, which has the size but no bytes. A build with stand-ins that fails
// (one that would read their bytes: a whole build, when the photos are to
// be deflated) is asked again with the bytes.

/** What stands in a build request for a photo byte object whose bytes are not posted. */
interface StoredBytesMark {
  storedBytes: number;
  type: string;
  /** The page holds the bytes (not a range of the spans' file): they go into the file as a piece of their own. */
  held?: true;
}

const RECORD_LISTS = ['fixtures', 'presets', 'cues', 'groups'] as const;

/** Copies `pkg` with each record's photos mapped, in the order `photoBlobList` follows. */
function mapPhotos(pkg: Record<string, unknown>, photo: (p: unknown) => unknown): Record<string, unknown> {
  const record = (r: unknown) => {
    const photos = (r as { photos?: unknown } | null)?.photos;
    if (!Array.isArray(photos)) return r;
    const mapped = photos.map(photo);
    return mapped.some((p, i) => p !== photos[i]) ? { ...(r as object), photos: mapped } : r;
  };
  const out: Record<string, unknown> = { ...pkg, show: record(pkg.show) };
  for (const list of RECORD_LISTS) {
    const records = pkg[list];
    if (Array.isArray(records)) out[list] = records.map(record);
  }
  return out;
}

/** The photo without its own byte object, holding `blob` instead. */
function withByteObject(p: unknown, blob: unknown): Record<string, unknown> {
  const out: Record<string, unknown> = { ...(p as object) };
  delete out.bytes;
  out.blob = blob;
  return out;
}

/**
 * Page side: the document to post for a build (with `spans` when its photos
 * lie in a file), where every photo byte object whose checksum is posted
 * (`crcs`) goes as a mark when it is placed in the spans' file, or when the
 * page holds it as bytes once stored in a package; other bytes go as a copy
 * of their own. Undefined when nothing is marked or copied.
 */
export function withStoredMarks<T>(pkg: T, spans: SpanList | undefined, crcs: CrcList | undefined): T | undefined {
  if (typeof pkg !== 'object' || pkg === null) return undefined;
  let at = 0;
  let changed = 0;
  const out = mapPhotos(pkg as Record<string, unknown>, (p) => {
    const bytes = photoBytesOf(p);
    if (!bytes) return p;
    const i = at++;
    const crcKnown = crcs?.[i] !== null && crcs?.[i] !== undefined;
    const type = bytes instanceof Blob ? bytes.type : String((p as { mime?: unknown }).mime ?? '');
    changed += 1;
    if (crcKnown && spans?.[i] !== null && spans?.[i] !== undefined) {
      return withByteObject(p, { storedBytes: photoBytesSize(bytes), type } satisfies StoredBytesMark);
    }
    if (bytes instanceof Uint8Array) {
      if (crcKnown && placed.has(bytes)) return withByteObject(p, { storedBytes: bytes.byteLength, type, held: true } satisfies StoredBytesMark);
      return { ...(p as object), bytes: bytes.slice() };
    }
    changed -= 1;
    return p;
  });
  return changed > 0 ? (out as T) : undefined;
}

function isMark(v: unknown): v is StoredBytesMark {
  if (typeof v !== 'object' || v === null || v instanceof Blob || v instanceof Uint8Array) return false;
  const m = v as Partial<StoredBytesMark>;
  return (
    typeof m.storedBytes === 'number' &&
    Number.isSafeInteger(m.storedBytes) &&
    m.storedBytes >= 0 &&
    typeof m.type === 'string' &&
    (m.held === undefined || m.held === true)
  );
}

export const STORED_BYTES_NOT_POSTED = 'The bytes of a photo stored in the file were not posted to the packing worker.';

/**
 * Worker side: stand-ins, and the bytes posted as copies of the page's own,
 * whose bytes the page holds, by their number among the document's photo
 * byte objects.
 */
const heldStandIns = new WeakMap<PhotoBytes, number>();

/** Worker side: the number of the page's photo whose bytes the byte object takes the place of, when the page holds them. */
export function heldIndexOf(blob: unknown): number | undefined {
  return blob instanceof Blob || blob instanceof Uint8Array ? heldStandIns.get(blob) : undefined;
}

/**
 * Worker side: the posted document with a stand-in in place of each mark: a
 * byte object of the photo's size and type whose bytes cannot be read.
 */
export function withStandIns<T>(pkg: T): { pkg: T; standIns: number } {
  if (typeof pkg !== 'object' || pkg === null) return { pkg, standIns: 0 };
  let standIns = 0;
  let index = 0;
  const refuse = () => {
    throw new Error(STORED_BYTES_NOT_POSTED);
  };
  const out = mapPhotos(pkg as Record<string, unknown>, (p) => {
    const mark = (p as { blob?: unknown } | null)?.blob;
    const own = photoBytesOf(p);
    const i = own || isMark(mark) ? index++ : -1;
    // A copy of the page's bytes: the page writes its own.
    if (own instanceof Uint8Array) heldStandIns.set(own, i);
    if (!isMark(mark)) return p;
    standIns += 1;
    const blob = new Blob([], { type: mark.type });
    const refused = { value: () => Promise.reject(new Error(STORED_BYTES_NOT_POSTED)) };
    Object.defineProperties(blob, {
      size: { value: mark.storedBytes },
      arrayBuffer: refused,
      bytes: refused,
      text: refused,
      stream: { value: refuse },
      slice: { value: refuse },
    });
    if (mark.held) heldStandIns.set(blob, i);
    return { ...(p as object), blob };
  });
  return { pkg: standIns > 0 ? (out as T) : pkg, standIns };
}
