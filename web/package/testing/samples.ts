// Documents, photos and foreign archives for the package tests.
import { zipSync, type Zippable, type ZipOptions } from 'fflate';
import { normalizePackage, type PhotoRef, type ShowPackage } from '../../document';
import { seededRandom } from '../../../tools/random';
import { concatBytes } from '../../../tools/bytes';

// Seeded, so failures repeat.
export { seededRandom };

/** Bytes that do not deflate, like a JPEG's, starting with the JPEG marker. */
export function photoBytes(size: number, seed = 1): Uint8Array {
  const rnd = seededRandom(seed);
  const out = new Uint8Array(size);
  for (let i = 0; i < size; i++) out[i] = (rnd() * 256) | 0;
  if (size >= 3) out.set([0xff, 0xd8, 0xff]);
  return out;
}

/** Bytes that deflate well. */
export function flatBytes(size: number, seed = 1): Uint8Array {
  const out = new Uint8Array(size);
  for (let i = 0; i < size; i++) out[i] = (seed + (i >> 6)) & 7;
  return out;
}

export function blobPhoto(bytes: Uint8Array, ext = 'jpg', mime = 'image/jpeg'): PhotoRef {
  return { base64: '', mime, ext, blob: new Blob([bytes as BlobPart], { type: mime }) };
}

export function base64Photo(bytes: Uint8Array): PhotoRef {
  return { base64: Buffer.from(bytes).toString('base64'), mime: 'image/jpeg', ext: 'jpg', thumb: 'dGh1bWI=' };
}

export function slots<T>(filled: Record<number, T>): (T | null)[] {
  const out: (T | null)[] = [null, null, null, null, null, null];
  for (const [k, v] of Object.entries(filled)) out[Number(k)] = v;
  return out;
}

export const STROKE = { c: '#FFD34D', w: 0.004, pts: [0.1, 0.2, 0.3, 0.4] };
export const MARKS = { v: 1 as const, strokes: [STROKE] };

/** A normalised document with the given rows; photos are left as given. */
export function documentWith(parts: Partial<Record<'show' | 'fixtures' | 'presets' | 'cues' | 'groups' | 'favorites' | 'meta' | 'history', unknown>> = {}): ShowPackage {
  return normalizePackage({
    meta: { showId: 'show-1', created: '2026-01-02T03:04:05.000Z', modified: '2026-01-02T03:04:05.000Z' },
    show: { id: 'show-1', title: 'Hamlet' },
    fixtures: [],
    presets: [],
    ...parts,
  });
}

export type ForeignEntry = [name: string, data: Uint8Array | string | unknown, level?: 0 | 6];

const enc = new TextEncoder();

/** A package as another program might write it, entries in the given order. */
export function foreignZip(entries: ForeignEntry[], options: ZipOptions = {}): Uint8Array {
  const files: Zippable = {};
  for (const [name, data, level] of entries) {
    const bytes = data instanceof Uint8Array ? data : enc.encode(typeof data === 'string' ? data : JSON.stringify(data));
    files[name] = [bytes, { level: level ?? 6 }];
  }
  return zipSync(files, options);
}

/** The archive with the central directory's unpacked size of `name` set to `size` (a forged or bomb-like claim). */
export function claimSize(archive: Uint8Array, name: string, size: number): Uint8Array {
  const out = archive.slice();
  const view = new DataView(out.buffer);
  const want = enc.encode(name);
  for (let p = out.length - 22; p >= 0; p--) {
    if (view.getUint32(p, true) !== 0x02014b50) continue;
    const nameLen = view.getUint16(p + 28, true);
    const at = out.subarray(p + 46, p + 46 + nameLen);
    if (at.length === want.length && at.every((b, i) => b === want[i])) {
      view.setUint32(p + 24, size, true);
      return out;
    }
  }
  throw new Error(`no entry ${name}`);
}

/** The photo's bytes, from whichever byte object holds them (a view of them, or a Blob). */
export async function blobBytes(photo: PhotoRef | null | undefined): Promise<Uint8Array | null> {
  if (photo?.bytes instanceof Uint8Array) return new Uint8Array(photo.bytes);
  if (!photo?.blob) return null;
  return new Uint8Array(await photo.blob.arrayBuffer());
}

/**
 * The whole file a build answered with: its bytes, or its own bytes between
 * the photos the page holds (`photos`, as the answer numbers them) and the
 * ranges of `source`, put together as the page and the host write them.
 */
export function builtFile(
  built: { buffer: ArrayBuffer; pieces?: readonly (readonly number[])[]; photos?: readonly unknown[] },
  source?: Uint8Array,
): Uint8Array {
  const body = new Uint8Array(built.buffer);
  if (!built.pieces) return body;
  const parts: Uint8Array[] = [];
  let at = 0;
  for (const p of built.pieces) {
    if (p.length === 1) parts.push(body.subarray(at, (at += p[0])));
    else if (p.length === 2) parts.push(built.photos![p[0]] as Uint8Array);
    else parts.push(source!.subarray(p[0], p[0] + p[1]));
  }
  return concatBytes(...parts);
}
