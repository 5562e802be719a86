// PRINT's photos apart from its sheet. The web view deflates every picture
// it prints and keeps each one decoded until the last page, about 12 bytes
// a printed pixel; a JPEG in a PDF keeps its own bytes. So the print sheet's
// photo cells show placeholders where their photos would lie, each a marker
// of 16 × 8 black and white pixels, and the JPEGs go into a pack beside the
// sheet. The shell gives each marker's picture in the printed PDF its JPEG
// (shell/src/pdf/photo_pack.hpp has the layout, which this file writes).
import { crc32 } from '../package';

export const PACK_MAGIC = 'QVNPACK1';
export const PACK_TRAILER_BYTES = 32;
export const PACK_EXTENSION = '.qvnphotos';
export const MARKER_WIDTH = 16;
export const MARKER_HEIGHT = 8;
/** Bytes gathered before they go to the host in one call: a few milliseconds a call, small beside the bytes. */
const WRITE_BYTES = 4 * 1024 * 1024;

/** The 8 random bytes that mark one print's placeholders. */
export type PrintNonce = Uint8Array;

export function newPrintNonce(): PrintNonce {
  return crypto.getRandomValues(new Uint8Array(8));
}

export interface PackEntry {
  offset: number;
  length: number;
}

/** The 16 bytes of a marker: the nonce, the photo's number and the CRC-32 of both (big-endian). */
export function markerBytes(nonce: PrintNonce, index: number): Uint8Array {
  const out = new Uint8Array(16);
  out.set(nonce.subarray(0, 8));
  const view = new DataView(out.buffer);
  view.setUint32(8, index >>> 0);
  view.setUint32(12, crc32(out.subarray(0, 12)) >>> 0);
  return out;
}

/**
 * A marker as a BMP file: 16 × 8 pixels of 24 bits, row by row from the top,
 * each bit of the 16 bytes (the highest first) white for 1, black for 0.
 * A BMP has no colour profile to convert and no compression to undo.
 */
export function markerBitmap(bytes: Uint8Array): Uint8Array {
  const rowBytes = MARKER_WIDTH * 3; // 48, a multiple of 4: no padding
  const pixels = rowBytes * MARKER_HEIGHT;
  const out = new Uint8Array(54 + pixels);
  const v = new DataView(out.buffer);
  out[0] = 0x42;
  out[1] = 0x4d;
  v.setUint32(2, out.length, true);
  v.setUint32(10, 54, true);
  v.setUint32(14, 40, true);
  v.setInt32(18, MARKER_WIDTH, true);
  v.setInt32(22, MARKER_HEIGHT, true); // bottom-up rows
  v.setUint16(26, 1, true);
  v.setUint16(28, 24, true);
  v.setUint32(34, pixels, true);
  for (let bit = 0; bit < MARKER_WIDTH * MARKER_HEIGHT; bit++) {
    const on = (bytes[bit >> 3] >> (7 - (bit & 7))) & 1;
    const y = Math.floor(bit / MARKER_WIDTH);
    const x = bit % MARKER_WIDTH;
    const at = 54 + (MARKER_HEIGHT - 1 - y) * rowBytes + x * 3;
    out.fill(on ? 255 : 0, at, at + 3);
  }
  return out;
}

const base64 = (bytes: Uint8Array) => btoa(String.fromCharCode(...bytes));

/**
 * The placeholder's address: the marker as it is, a BMP, which its cell
 * stretches over where the photo would lie (`coverBox`). Wrapped in an SVG
 * of the photo's size, each placeholder cost the web view a document of its
 * own, about 45 KB and 10 µs of every frame: 270 MB and a slow print window
 * at 6,000 photos.
 */
export function placeholderSrc(nonce: PrintNonce, index: number): string {
  return `data:image/bmp;base64,${base64(markerBitmap(markerBytes(nonce, index)))}`;
}

function putU64(v: DataView, at: number, n: number): void {
  v.setUint32(at, n % 2 ** 32, true);
  v.setUint32(at + 4, Math.floor(n / 2 ** 32), true);
}

const getU64 = (v: DataView, at: number) => v.getUint32(at, true) + v.getUint32(at + 4, true) * 2 ** 32;

/** The table and the trailer that end a pack of these photos. */
export function packEnd(nonce: PrintNonce, entries: readonly PackEntry[], tableOffset: number): Uint8Array {
  const out = new Uint8Array(entries.length * 16 + PACK_TRAILER_BYTES);
  const v = new DataView(out.buffer);
  entries.forEach((e, i) => {
    putU64(v, i * 16, e.offset);
    putU64(v, i * 16 + 8, e.length);
  });
  const t = entries.length * 16;
  for (let i = 0; i < 8; i++) out[t + i] = PACK_MAGIC.charCodeAt(i);
  out.set(nonce.subarray(0, 8), t + 8);
  v.setUint32(t + 16, entries.length, true);
  putU64(v, t + 24, tableOffset);
  return out;
}

/** Where the trailer says the table lies, or null when it is no pack's trailer for a file of `size` bytes. */
export function packTablePlace(size: number, trailer: Uint8Array): { offset: number; length: number } | null {
  if (trailer.length !== PACK_TRAILER_BYTES || size < PACK_TRAILER_BYTES) return null;
  for (let i = 0; i < 8; i++) if (trailer[i] !== PACK_MAGIC.charCodeAt(i)) return null;
  const v = new DataView(trailer.buffer, trailer.byteOffset, trailer.byteLength);
  const count = v.getUint32(16, true);
  const offset = getU64(v, 24);
  if (offset + count * 16 !== size - PACK_TRAILER_BYTES) return null;
  return { offset, length: count * 16 };
}

/** The photos' places from the table, or null when one lies outside the photos. */
export function packEntries(tableOffset: number, table: Uint8Array): PackEntry[] | null {
  const v = new DataView(table.buffer, table.byteOffset, table.byteLength);
  const out: PackEntry[] = [];
  for (let at = 0; at + 16 <= table.length; at += 16) {
    const e = { offset: getU64(v, at), length: getU64(v, at + 8) };
    if (e.length === 0 || e.offset + e.length > tableOffset) return null;
    out.push(e);
  }
  return out;
}

export type PackWrite = (path: string, bytes: readonly Uint8Array[], sequel: { at?: number; more?: boolean }) => Promise<void>;

/**
 * Writes a pack at `path` photo by photo, a few MiB a call to the host, so
 * no photo is held once it has been written; `finish` ends it with the table.
 * A failed write fails `finish` (and every `add` after it).
 */
export class PackWriter {
  private readonly entries: PackEntry[] = [];
  private waiting: Uint8Array[] = [];
  private waitingBytes = 0;
  private size = 0;
  private written = 0;
  private writes: Promise<void> = Promise.resolve();
  private failure: unknown = null;

  constructor(
    readonly path: string,
    readonly nonce: PrintNonce,
    private readonly write: PackWrite,
  ) {}

  /** How many photos the pack holds. */
  get count(): number {
    return this.entries.length;
  }

  /** Puts the photo's bytes after those before; its number in the pack. */
  add(bytes: Uint8Array): number {
    if (this.failure !== null) throw this.failure;
    this.entries.push({ offset: this.size, length: bytes.length });
    this.size += bytes.length;
    this.waiting.push(bytes);
    this.waitingBytes += bytes.length;
    if (this.waitingBytes >= WRITE_BYTES) this.send(true);
    return this.entries.length - 1;
  }

  private send(more: boolean): Promise<void> {
    const runs = this.waiting;
    const at = this.written;
    this.waiting = [];
    this.written += this.waitingBytes;
    this.waitingBytes = 0;
    this.writes = this.writes.then(async () => {
      if (this.failure !== null) return;
      try {
        await this.write(this.path, runs, at === 0 ? { more } : { at, more });
      } catch (e) {
        this.failure = e;
      }
    });
    return this.writes;
  }

  /** Once every write begun has ended, failed or not. */
  settled(): Promise<void> {
    return this.writes;
  }

  /** The table and trailer written, the file flushed; fails with the first write's failure. */
  async finish(): Promise<void> {
    this.waiting.push(packEnd(this.nonce, this.entries, this.size));
    this.waitingBytes += this.waiting[this.waiting.length - 1].length;
    await this.send(false);
    if (this.failure !== null) throw this.failure;
  }
}

export type RangeRead = (path: string, offset: number, length: number) => Promise<{ bytes: Uint8Array; size: number; stamp: string }>;

/** A pack as the print page reads it: its photos' places, and the file's stamp when they were read. */
export interface PackIndex {
  entries: PackEntry[];
  stamp: string;
}

/** Reads the pack's table: its size first, then its trailer, then the table; null when it is no pack. */
export async function readPackIndex(path: string, read: RangeRead): Promise<PackIndex | null> {
  const head = await read(path, 0, 0);
  if (head.size < PACK_TRAILER_BYTES) return null;
  const tail = await read(path, head.size - PACK_TRAILER_BYTES, PACK_TRAILER_BYTES);
  const place = packTablePlace(head.size, tail.bytes);
  if (!place || tail.stamp !== head.stamp) return null;
  const table = place.length === 0 ? { bytes: new Uint8Array(0), stamp: head.stamp } : await read(path, place.offset, place.length);
  if (table.stamp !== head.stamp || table.bytes.length !== place.length) return null;
  const entries = packEntries(place.offset, table.bytes);
  return entries ? { entries, stamp: head.stamp } : null;
}
