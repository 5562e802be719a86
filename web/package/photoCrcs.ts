// CRC-32s of photo byte objects whose bytes were checked when a package was
// read (or checksummed by a save), so that saving them again need not read
// them to checksum them. A byte object never changes, so a checksum kept
// with it stays true. Each side of the packing worker keeps its own: a byte
// object posted across arrives as another object, so the checksums travel
// beside the document as a list in the order of its photo byte objects,
// each with its object's size.
import type { ShowPackage } from '../document';

/**
 * What holds a photo's bytes in memory: a view of them (photos read from a
 * package) or a byte object of the web view (`Blob`).
 */
export type PhotoBytes = Uint8Array | Blob;

const known = new WeakMap<PhotoBytes, number>();

function isCrc(v: unknown): v is number {
  return typeof v === 'number' && Number.isInteger(v) && v >= 0 && v <= 0xffffffff;
}

/** The photo's byte object: its `bytes` when it holds a view, else its `blob` when that is a byte object. */
export function photoBytesOf(photo: unknown): PhotoBytes | undefined {
  if (typeof photo !== 'object' || photo === null) return undefined;
  const { bytes, blob } = photo as { bytes?: unknown; blob?: unknown };
  if (bytes instanceof Uint8Array) return bytes;
  return blob instanceof Blob ? blob : undefined;
}

/** Its size in bytes (a view's length is its own; a Blob's may take the web view a round trip). */
export function photoBytesSize(bytes: PhotoBytes): number {
  return bytes instanceof Uint8Array ? bytes.byteLength : bytes.size;
}

export function rememberBlobCrc(bytes: PhotoBytes, crc: number): void {
  if (isCrc(crc)) known.set(bytes, crc);
}

/** The CRC-32 of the byte object's bytes, when it is known. */
export function knownBlobCrc(bytes: unknown): number | undefined {
  return bytes instanceof Blob || bytes instanceof Uint8Array ? known.get(bytes) : undefined;
}

function* photoByteObjects(pkg: ShowPackage): Generator<PhotoBytes> {
  const lists: unknown[] = [[pkg.show], pkg.fixtures, pkg.presets, pkg.cues, pkg.groups];
  for (const list of lists) {
    if (!Array.isArray(list)) continue;
    for (const record of list) {
      const photos = (record as { photos?: unknown } | null)?.photos;
      if (!Array.isArray(photos)) continue;
      for (const photo of photos) {
        const bytes = photoBytesOf(photo);
        if (bytes) yield bytes;
      }
    }
  }
}

/** One entry per photo byte object of a document, in document order: its checksum and size, or null when unknown. */
export type CrcList = ([crc: number, size: number] | null)[];

/** The known checksums of the document's photo byte objects, to post beside it; undefined when none is known. */
export function crcListOf(pkg: unknown): CrcList | undefined {
  const out: CrcList = [];
  let any = false;
  for (const bytes of photoBlobList(pkg)) {
    const crc = known.get(bytes);
    out.push(crc === undefined ? null : [crc, photoBytesSize(bytes)]);
    if (crc !== undefined) any = true;
  }
  return any ? out : undefined;
}

/** The document's photo byte objects in the order a checksum list follows. */
export function photoBlobList(pkg: unknown): PhotoBytes[] {
  return typeof pkg === 'object' && pkg !== null ? [...photoByteObjects(pkg as ShowPackage)] : [];
}

/**
 * Keeps the checksums of a list posted beside a document for its photo byte
 * objects (`blobs`, as `photoBlobList` gave them). A list that does not fit
 * (another length, another size) is ignored as a whole: a wrong checksum
 * would spoil the package.
 */
export function rememberCrcsFor(blobs: readonly PhotoBytes[], list: unknown): void {
  if (!Array.isArray(list) || blobs.length !== list.length) return;
  const pairs: [PhotoBytes, number][] = [];
  for (let i = 0; i < blobs.length; i++) {
    const entry: unknown = list[i];
    if (entry === null) continue;
    if (!Array.isArray(entry) || entry.length !== 2 || !isCrc(entry[0]) || entry[1] !== photoBytesSize(blobs[i])) return;
    pairs.push([blobs[i], entry[0]]);
  }
  for (const [blob, crc] of pairs) known.set(blob, crc);
}

/** `rememberCrcsFor` the photo byte objects of a document as it stands. */
export function rememberCrcList(pkg: unknown, list: unknown): void {
  rememberCrcsFor(photoBlobList(pkg), list);
}

/**
 * Keeps a checksum computed from a byte object's bytes, unless it is a file:
 * a file on disk can change under it, so its checksum is not kept.
 */
export function rememberComputedCrc(bytes: PhotoBytes, crc: number): void {
  if (typeof File === 'function' && bytes instanceof File) return;
  rememberBlobCrc(bytes, crc);
}
