// The CRC-32 of a stretch of a file from the checksums of its fixed blocks,
// which the shell computes while it reads the file: only the two part blocks
// at the stretch's ends are checksummed here, and each whole block between
// them is folded in by a shift of four table look-ups. zlib's CRC on the
// reading threads runs many times faster than any checksum this page can run.
import { crc32 } from './crc32';

/** The CRC-32 of each block of `blockBytes` of a file's bytes, block k from byte k × blockBytes, the last one to the end. */
export interface BlockCrcs {
  blockBytes: number;
  crcs: Uint32Array;
}

const POLY = 0xedb88320;

// a × b modulo the CRC polynomial, both as reflected bit strings (as zlib's multmodp).
function multModP(a: number, b: number): number {
  let m = 0x80000000;
  let p = 0;
  for (;;) {
    if (a & m) {
      p ^= b;
      if ((a & (m - 1)) === 0) break;
    }
    m >>>= 1;
    b = b & 1 ? (b >>> 1) ^ POLY : b >>> 1;
  }
  return p >>> 0;
}

// x^(8 × bytes) modulo the polynomial: what appending that many bytes multiplies a CRC by.
function shiftOf(bytes: number): number {
  let p = 0x80000000; // x^0
  let square = 0x40000000; // x^1, then x^2, x^4, …
  for (let n = bytes * 8; n > 0; n = Math.floor(n / 2)) {
    if (n % 2 === 1) p = multModP(square, p);
    square = multModP(square, square);
  }
  return p;
}

const shifts = new Map<number, Uint32Array>();

/** Four tables of 256 that multiply a CRC by the shift of one block, a byte of it at a time. */
function shiftTables(blockBytes: number): Uint32Array {
  let t = shifts.get(blockBytes);
  if (!t) {
    const op = shiftOf(blockBytes);
    t = new Uint32Array(1024);
    for (let j = 0; j < 4; j++) for (let v = 0; v < 256; v++) t[j * 256 + v] = multModP(op, (v << (8 * j)) >>> 0);
    shifts.set(blockBytes, t);
  }
  return t;
}

/** Whether the checksums describe bytes of this length. */
export function blockCrcsFit(blocks: BlockCrcs | undefined, length: number): blocks is BlockCrcs {
  return (
    blocks !== undefined &&
    blocks.crcs instanceof Uint32Array &&
    Number.isSafeInteger(blocks.blockBytes) &&
    blocks.blockBytes > 0 &&
    blocks.crcs.length === Math.ceil(length / blocks.blockBytes)
  );
}

/** The CRC-32 of `data[start, end)`, `data` being the bytes the blocks describe. */
export function rangeCrc(data: Uint8Array, blocks: BlockCrcs, start: number, end: number): number {
  const size = blocks.blockBytes;
  const first = Math.ceil(start / size);
  const last = Math.floor(end / size);
  if (last <= first) return crc32(data.subarray(start, end));
  const t = shiftTables(size);
  const crcs = blocks.crcs;
  let c = crc32(data.subarray(start, first * size));
  for (let k = first; k < last; k++) {
    c = (t[c & 255] ^ t[256 + ((c >>> 8) & 255)] ^ t[512 + ((c >>> 16) & 255)] ^ t[768 + (c >>> 24)] ^ crcs[k]) >>> 0;
  }
  return crc32(data.subarray(last * size, end), c);
}
