import { beforeEach, describe, expect, it } from 'vitest';
import { crc32 } from '../../package';
import type { FakeHost } from '../../host/testing/fakeHost';
import { DOCUMENTS, freshPage } from '../testing/setup';
import { writeInPieces, type PackagePieces } from './pieceWriter';
import type { ArchivePiece } from '../deps/packing';

let host: FakeHost;
beforeEach(() => {
  host = freshPage().host;
});

const bytes = (n: number, seed: number) => Uint8Array.from({ length: n }, (_, i) => (i * 29 + seed * 7 + (i >> 5)) & 255);
const source = `${DOCUMENTS}/old.tessary`;
const target = `${DOCUMENTS}/new.tessary.tmp-1`;
const old = bytes(5000, 1);
const held = [bytes(300, 2), bytes(700, 3), bytes(50, 4)];
const body = bytes(400, 5);

// The package's own bytes around two ranges of the old file and the three photos the page holds.
const pieces: ArchivePiece[] = [[30], [1, 700], [100, 2000, crc32(old.subarray(100, 2100))], [70], [0, 300], [300], [4000, 999, crc32(old.subarray(4000, 4999))], [2, 50]];
const expected = () =>
  Buffer.concat([body.subarray(0, 30), held[1], old.subarray(100, 2100), body.subarray(30, 100), held[0], body.subarray(100, 400), old.subarray(4000, 4999), held[2]]);
const input = (): PackagePieces => ({ body, pieces, from: source, photos: held });

describe('a package written from its pieces', () => {
  it.each([1, 100, 1000, 4096, Infinity])('in calls of at most %s bytes of its own, is the package byte for byte', async (callBytes) => {
    host.putFile(source, old);
    let handedOver = 0;
    await writeInPieces(target, input(), () => handedOver++, callBytes);
    expect(Buffer.compare(Buffer.from(host.files.get(target)!), expected())).toBe(0);
    expect(handedOver).toBe(1);
    const writes = host.writes.filter((w) => w.path === target);
    // Each call goes on where the one before it ended, and only the last is flushed.
    let at = 0;
    for (const [i, w] of writes.entries()) {
      expect(w.at).toBe(i === 0 ? null : at);
      expect(w.more).toBe(i < writes.length - 1);
      at += w.bytes;
    }
    expect(at).toBe(expected().length);
    if (callBytes === Infinity) expect(writes).toHaveLength(1);
    if (callBytes === 100) expect(writes).toHaveLength(4);
  });

  it('refuses pieces that name a photo the page does not hold as bytes of that length, before writing anything', async () => {
    host.putFile(source, old);
    for (const bad of [[[5, 10]], [[1, 701]], [[30], [3, 1]]] as ArchivePiece[][]) {
      await expect(writeInPieces(target, { ...input(), pieces: bad, body: body.subarray(0, bad[0].length === 1 ? 30 : 0) })).rejects.toThrow(
        'The package names a photo the page does not hold.',
      );
    }
    await expect(writeInPieces(target, { ...input(), photos: [new Blob([held[0]]), held[1], held[2]] })).rejects.toThrow('does not hold');
    expect(host.files.has(target)).toBe(false);
  });

  it('a call that fails half way stops there, with what the calls before it wrote', async () => {
    host.putFile(source, old);
    host.fail('file_write', 'No space left on device', 1, (args) => args.at !== undefined);
    await expect(writeInPieces(target, input(), undefined, 1000)).rejects.toBe('No space left on device');
    expect(host.files.get(target)!.length).toBeLessThan(expected().length);
  });
});
