import { describe, expect, it } from 'vitest';
import { ZipBlobWriter } from './blobWriter';
import { crc32 } from './crc32';
import { METHOD_DEFLATE, METHOD_STORE } from './format';
import { ZipWriter, prepareEntry } from './writer';

const DATE = new Date(2026, 4, 6, 7, 8, 10);
const bytes = (n: number, k: number) => Uint8Array.from({ length: n }, (_, i) => (i * k) & 255);

describe('the archive written as parts of one byte object', () => {
  it('is byte for byte the archive the buffer writer makes, byte-object entries, folders and non-ASCII names included', async () => {
    const a = bytes(5000, 7);
    const b = bytes(3000, 13);
    const text = new TextEncoder().encode('{"a":1}'.repeat(50));
    const buffer = new ZipWriter({ date: DATE });
    const blob = new ZipBlobWriter({ date: DATE });
    buffer.addPrepared(prepareEntry('photos/a.jpg', a, METHOD_STORE));
    blob.addPrepared({ name: 'photos/a.jpg', method: METHOD_STORE, crc: crc32(a), size: a.length, stored: new Blob([a as BlobPart]) });
    for (const w of [buffer, blob]) {
      w.addPrepared(prepareEntry('photos/sub/é.jpg', b, METHOD_STORE));
      w.addPrepared(prepareEntry('show.json', text, METHOD_DEFLATE));
    }
    expect(await blob.finish()).toEqual(buffer.finish());
  });

  it('reports 100 once the bytes are in, and can be finished only once', async () => {
    const w = new ZipBlobWriter({ date: DATE });
    const seen: number[] = [];
    await w.finish((p) => seen.push(p));
    expect(seen).toEqual([100]);
    await expect(w.finish()).rejects.toThrow('already finished');
    expect(() => w.addPrepared(prepareEntry('x', bytes(1, 1), METHOD_STORE))).toThrow('already finished');
  });
});
