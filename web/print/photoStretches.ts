// Photos of a document opened from a file lie stored, byte for byte, in that
// file. Reading them back through the host a few MiB at a time is many times
// faster than reading the web view's byte objects (about 10 MB/s). Each photo
// read so is checked against the CRC-32 its package gave it; any photo whose
// place or checksum is unknown, whose stretch failed or came from a changed
// file, or whose bytes do not match, is read from its byte object instead.
import { fileReadRange, type FileStretch } from '../host';
import { crc32, knownBlobCrc, photoSpanOf } from '../package';
import type { PhotoRef } from '../document';
import { bytesToBase64, btoaBase64, photoBase64 } from '../photos';

/** A stretch is cut once it would grow past this. */
export const STRETCH_BYTES = 4 * 1024 * 1024;
/** Photos at most this far apart share a stretch: the bytes between are read and let go. */
export const STRETCH_GAP = 256 * 1024;
/** Stretches asked for at once from one file. */
const IN_FLIGHT = 3;

export type BlobPhoto = PhotoRef & { blob: Blob };

interface Placed {
  photo: BlobPhoto;
  blob: Blob;
  at: number;
  crc: number;
}

export interface Stretch {
  file: string;
  offset: number;
  length: number;
  photos: Placed[];
}

/** Stretches that hold the placed photos among `photos` (in file order), and the photos that must be read from their byte objects. */
export function planStretches(photos: readonly BlobPhoto[]): { stretches: Stretch[]; rest: BlobPhoto[] } {
  const byFile = new Map<string, Placed[]>();
  const rest: BlobPhoto[] = [];
  for (const photo of photos) {
    const blob = photo.blob;
    const span = photoSpanOf(blob);
    const crc = knownBlobCrc(blob);
    if (!span || crc === undefined || blob.size === 0) {
      rest.push(photo);
      continue;
    }
    let list = byFile.get(span.file);
    if (!list) byFile.set(span.file, (list = []));
    list.push({ photo, blob, at: span.at, crc });
  }
  const stretches: Stretch[] = [];
  for (const [file, placed] of byFile) {
    placed.sort((a, b) => a.at - b.at);
    let open: Stretch | null = null;
    for (const p of placed) {
      const end = p.at + p.blob.size;
      if (open && p.at - (open.offset + open.length) <= STRETCH_GAP && end - open.offset <= STRETCH_BYTES) {
        open.length = Math.max(open.length, end - open.offset);
        open.photos.push(p);
      } else {
        open = { file, offset: p.at, length: p.blob.size, photos: [p] };
        stretches.push(open);
      }
    }
  }
  return { stretches, rest };
}

export { bytesToBase64, btoaBase64 };

/**
 * Reads one file's stretches in order, a few at a time. Only stretches that
 * carry the first answer's stamp and size are handed on; the others give null.
 */
function readFileStretches(stretches: readonly Stretch[]): Promise<Uint8Array | null>[] {
  const answers: Promise<FileStretch | null>[] = [];
  const ask = (i: number): Promise<FileStretch | null> => {
    const before = i >= IN_FLIGHT ? answers[i - IN_FLIGHT] : Promise.resolve(null);
    const s = stretches[i];
    return before.then(
      () => fileReadRange(s.file, s.offset, s.length).catch(() => null),
      () => null,
    );
  };
  for (let i = 0; i < stretches.length; i++) answers.push(ask(i));
  // The reference is the first stretch that could be read.
  const reference = (async () => {
    for (const a of answers) {
      const got = await a;
      if (got) return got;
    }
    return null;
  })();
  return answers.map(async (answer, i) => {
    const got = await answer;
    const first = await reference;
    if (!got || !first || got.stamp !== first.stamp || got.size !== first.size) return null;
    return got.bytes.length === stretches[i].length ? got.bytes : null;
  });
}

/** The photo's Base64 from the stretch's bytes when they check out, else null. */
function fromStretch(bytes: Uint8Array | null, stretch: Stretch, p: Placed): string | null {
  if (!bytes) return null;
  const own = bytes.subarray(p.at - stretch.offset, p.at - stretch.offset + p.blob.size);
  if (own.length !== p.blob.size || crc32(own) !== p.crc) return null;
  return bytesToBase64(own);
}

/** Base64 of each photo's byte object (one photo per object), read from the file it came from where it can be, else from the object. */
export function readPhotosBase64(photos: readonly BlobPhoto[]): Map<Blob, Promise<string>> {
  const out = new Map<Blob, Promise<string>>();
  const { stretches, rest } = planStretches(photos);
  for (const photo of rest) out.set(photo.blob, photoBase64(photo));
  const files = new Map<string, Stretch[]>();
  for (const s of stretches) {
    let list = files.get(s.file);
    if (!list) files.set(s.file, (list = []));
    list.push(s);
  }
  for (const list of files.values()) {
    const read = readFileStretches(list);
    list.forEach((stretch, i) => {
      for (const p of stretch.photos) {
        out.set(
          p.blob,
          read[i].then((bytes) => fromStretch(bytes, stretch, p) ?? photoBase64(p.photo)),
        );
      }
    });
  }
  return out;
}
