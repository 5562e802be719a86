import { describe, expect, it } from 'vitest';
import { MARKER_HEIGHT, MARKER_WIDTH, markerBitmap, markerBytes, PackWriter, placeholderSrc, readPackIndex, type RangeRead } from './photoPack';

const NONCE = Uint8Array.from([1, 2, 3, 4, 5, 6, 7, 8]);

/** A file the writer appends to, as the host's file_write does with `at`. */
function fakeFile() {
  let bytes = new Uint8Array(0);
  let fail = false;
  const write = async (_path: string, runs: readonly Uint8Array[], sequel: { at?: number }) => {
    if (fail) throw new Error('disk full');
    const at = sequel.at ?? 0;
    if (at !== (sequel.at === undefined ? 0 : bytes.length)) throw new Error('not at the end');
    const add = runs.reduce((n, r) => n + r.length, 0);
    const next = new Uint8Array(at + add);
    next.set(bytes.subarray(0, at));
    let p = at;
    for (const r of runs) {
      next.set(r, p);
      p += r.length;
    }
    bytes = next;
  };
  const read: RangeRead = async (_path, offset, length) => ({ bytes: bytes.slice(offset, offset + length), size: bytes.length, stamp: 's' });
  return { write, read, bytes: () => bytes, failFromNow: () => (fail = true) };
}

describe('photo pack', () => {
  it('spells the marker bytes the shell reads (shell/tests/photo_pack_test.cpp)', () => {
    expect(Array.from(markerBytes(NONCE, 513))).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 2, 1, 0x4d, 0xb3, 0xcb, 0xfd]);
  });

  it('draws the marker as a bitmap of its bits, row by row from the top', () => {
    const bytes = markerBytes(NONCE, 7);
    const bmp = markerBitmap(bytes);
    const v = new DataView(bmp.buffer);
    expect([v.getInt32(18, true), v.getInt32(22, true)]).toEqual([MARKER_WIDTH, MARKER_HEIGHT]);
    for (let bit = 0; bit < MARKER_WIDTH * MARKER_HEIGHT; bit++) {
      const x = bit % MARKER_WIDTH;
      const y = Math.floor(bit / MARKER_WIDTH);
      const px = bmp[54 + (MARKER_HEIGHT - 1 - y) * MARKER_WIDTH * 3 + x * 3];
      expect(px === 255 ? 1 : 0).toBe((bytes[bit >> 3] >> (7 - (bit & 7))) & 1);
    }
  });

  it('gives the marker itself as the placeholder, a BMP of 16 × 8', () => {
    const src = placeholderSrc(NONCE, 3);
    expect(src.startsWith('data:image/bmp;base64,')).toBe(true);
    const bmp = Uint8Array.from(atob(src.slice('data:image/bmp;base64,'.length)), (c) => c.charCodeAt(0));
    expect(Array.from(bmp)).toEqual(Array.from(markerBitmap(markerBytes(NONCE, 3))));
  });

  it('writes photos and their table so that the print page reads them back', async () => {
    const file = fakeFile();
    const pack = new PackWriter('/tmp/a-photos-1.qvnphotos', NONCE, file.write);
    // Past the gathering size, so the photos go in more than one write.
    const photos = [new Uint8Array(3 * 1024 * 1024).fill(1), Uint8Array.from([9, 9]), new Uint8Array(2 * 1024 * 1024).fill(3)];
    expect(photos.map((p) => pack.add(p))).toEqual([0, 1, 2]);
    await pack.finish();
    const index = await readPackIndex('/tmp/a-photos-1.qvnphotos', file.read);
    expect(index?.entries.map((e) => e.length)).toEqual(photos.map((p) => p.length));
    for (const [i, e] of index!.entries.entries()) expect(Buffer.from(file.bytes().subarray(e.offset, e.offset + e.length)).equals(Buffer.from(photos[i]))).toBe(true);
    // The last 32 bytes: magic, nonce, count, zero, where the table begins.
    const tail = file.bytes().slice(-32);
    expect(new TextDecoder().decode(tail.slice(0, 8))).toBe('QVNPACK1');
    expect(Array.from(tail.slice(8, 16))).toEqual(Array.from(NONCE));
  });

  it('fails its end with the first failed write', async () => {
    const file = fakeFile();
    const pack = new PackWriter('/tmp/a-photos-1.qvnphotos', NONCE, file.write);
    pack.add(Uint8Array.from([1]));
    file.failFromNow();
    await expect(pack.finish()).rejects.toThrow('disk full');
  });

  it('reads no index of a file that is no pack', async () => {
    const read: RangeRead = async (_p, offset, length) => ({ bytes: new Uint8Array(40).slice(offset, offset + length), size: 40, stamp: 's' });
    expect(await readPackIndex('/tmp/x', read)).toBeNull();
  });
});
