// CRC-32s of photo byte objects whose bytes were checked when a package was
// read (or checksummed by a save), so that saving them again need not read
// them to checksum them. A
// byte object never changes, so a checksum kept with it stays true. Each side
// of the packing worker keeps its own: a byte object posted across arrives
// as another object (WebKit makes a new one for every reference to it, even
// within one message), so the checksums travel beside the document as a
// list in the order of its photo byte objects, each with its object's size.
import type { ShowPackage } from '../document';

const known = new WeakMap<Blob, number>();

function isCrc(v: unknown): v is number {
  return typeof v === 'number' && Number.isInteger(v) && v >= 0 && v <= 0xffffffff;
}

export function rememberBlobCrc(blob: Blob, crc: number): void {
  if (isCrc(crc)) known.set(blob, crc);
}

/** The CRC-32 of the byte object's bytes, when it is known. */
export function knownBlobCrc(blob: unknown): number | undefined {
  return blob instanceof Blob ? known.get(blob) : undefined;
}

function* photoBlobs(pkg: ShowPackage): Generator<Blob> {
  const lists: unknown[] = [[pkg.show], pkg.fixtures, pkg.presets, pkg.cues, pkg.groups];
  for (const list of lists) {
    if (!Array.isArray(list)) continue;
    for (const record of list) {
      const photos = (record as { photos?: unknown } | null)?.photos;
      if (!Array.isArray(photos)) continue;
      for (const photo of photos) {
        const blob = (photo as { blob?: unknown } | null)?.blob;
        if (blob instanceof Blob) yield blob;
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
  for (const blob of photoBlobList(pkg)) {
    const crc = known.get(blob);
    out.push(crc === undefined ? null : [crc, blob.size]);
    if (crc !== undefined) any = true;
  }
  return any ? out : undefined;
}

/** The document's photo byte objects in the order a checksum list follows. */
export function photoBlobList(pkg: unknown): Blob[] {
  return typeof pkg === 'object' && pkg !== null ? [...photoBlobs(pkg as ShowPackage)] : [];
}

/**
 * Keeps the checksums of a list posted beside a document for its photo byte
 * objects (`blobs`, as `photoBlobList` gave them). A list that does not fit
 * (another length, another size) is ignored as a whole: a wrong checksum
 * would spoil the package.
 */
export function rememberCrcsFor(blobs: readonly Blob[], list: unknown): void {
  if (!Array.isArray(list) || blobs.length !== list.length) return;
  const pairs: [Blob, number][] = [];
  for (let i = 0; i < blobs.length; i++) {
    const entry: unknown = list[i];
    if (entry === null) continue;
    if (!Array.isArray(entry) || entry.length !== 2 || !isCrc(entry[0]) || entry[1] !== blobs[i].size) return;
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
export function rememberComputedCrc(blob: Blob, crc: number): void {
  if (typeof File === 'function' && blob instanceof File) return;
  rememberBlobCrc(blob, crc);
}
