import { afterEach, describe, expect, it, vi } from 'vitest';
import { ZipBlobWriter } from './blobWriter';
import { crc32 } from './crc32';
import { METHOD_DEFLATE, METHOD_STORE } from './format';
import { ZipWriter, prepareEntry } from './writer';

const DATE = new Date(2026, 4, 6, 7, 8, 10);
const bytes = (n: number, k: number) => Uint8Array.from({ length: n }, (_, i) => (i * k) & 255);

/** Stubs the byte object type; the list fills with the parts of every one made from then on. */
function recordBlobs(): BlobPart[][] {
  const made: BlobPart[][] = [];
  const RealBlob = Blob;
  vi.stubGlobal(
    'Blob',
    class extends RealBlob {
      constructor(parts?: BlobPart[], options?: BlobPropertyBag) {
        super(parts, options);
        made.push(parts ?? []);
      }
    },
  );
  return made;
}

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

  describe('with photos held as bytes among byte objects', () => {
    afterEach(() => {
      vi.unstubAllGlobals();
    });

    it('copies the held bytes straight in and reads the byte objects between them together, to the same archive', async () => {
      // Every byte object made while finishing, by what it was made of.
      const made = recordBlobs();
      const held = [bytes(70000, 3), bytes(90000, 5)];
      const fresh = [bytes(5000, 7), bytes(6000, 11), bytes(4000, 17)];
      const freshBlobs = fresh.map((b) => new Blob([b as BlobPart]));
      made.length = 0;
      const buffer = new ZipWriter({ date: DATE });
      const blob = new ZipBlobWriter({ date: DATE });
      const order: [string, Uint8Array, Uint8Array | Blob][] = [
        ['p/0.jpg', fresh[0], freshBlobs[0]],
        ['p/1.jpg', held[0], held[0]],
        ['p/2.jpg', fresh[1], freshBlobs[1]],
        ['p/3.jpg', fresh[2], freshBlobs[2]],
        ['p/4.jpg', held[1], held[1]],
      ];
      for (const [name, data, stored] of order) {
        buffer.addPrepared(prepareEntry(name, data, METHOD_STORE));
        blob.addPrepared({ name, method: METHOD_STORE, crc: crc32(data), size: data.length, stored });
      }
      buffer.addPrepared(prepareEntry('show.json', bytes(300, 1), METHOD_DEFLATE));
      blob.addPrepared(prepareEntry('show.json', bytes(300, 1), METHOD_DEFLATE));
      expect(await blob.finish()).toEqual(buffer.finish());
      // Two reads: the run before the first held photo and the one between the two.
      expect(made).toHaveLength(2);
      expect(made.flat().some((p) => (held as BlobPart[]).includes(p))).toBe(false);
    });

    it('makes no byte object at all when it holds none', async () => {
      const made = recordBlobs();
      const data = [bytes(100000, 3), bytes(10, 9)];
      const buffer = new ZipWriter({ date: DATE });
      const blob = new ZipBlobWriter({ date: DATE });
      for (const w of [buffer, blob]) data.forEach((d, i) => w.addPrepared(prepareEntry(`p/${i}.jpg`, d, METHOD_STORE)));
      expect(await blob.finish()).toEqual(buffer.finish());
      expect(made).toHaveLength(0);
    });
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
