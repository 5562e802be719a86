import { describe, expect, it } from 'vitest';
import { unzipSync } from 'fflate';
import type { PackingReply } from './protocol';
import { handlePackingRequest } from './worker';
import { blobPhoto, documentWith, foreignZip, photoBytes, slots } from './testing/samples';
import { crc32 } from './zip/crc32';

async function run(request: unknown, post?: (r: PackingReply, t?: Transferable[]) => void) {
  const replies: { reply: PackingReply; transfer?: Transferable[] }[] = [];
  await handlePackingRequest(request, post ?? ((reply, transfer) => void replies.push({ reply, transfer })));
  return replies;
}

const finalOf = (replies: { reply: PackingReply }[]) => replies[replies.length - 1].reply;

describe('the packing worker\'s message loop', () => {
  it('answers a parse with progress, then the package, the newer format and the missing photos', async () => {
    const bytes = foreignZip([
      ['show.json', { id: 's', photos: ['showphoto/a.jpg', 'showphoto/gone.jpg'] }],
      ['fixtures.json', []],
      ['presets.json', []],
      ['manifest.json', { showId: 's', formatVersion: 14 }],
      ['showphoto/a.jpg', photoBytes(100), 0],
    ]);
    const replies = await run({ id: 7, kind: 'parse', buffer: bytes.buffer });
    expect(replies.slice(0, -1).map((r) => r.reply)).toEqual([2, 8, 12, 18, 61, 100, 100].map((percent) => ({ id: 7, kind: 'progress', percent })));
    const final = finalOf(replies);
    expect(final).toMatchObject({ id: 7, kind: 'parsed', newerFormat: 14, missingPhotos: [{ entry: 'showphoto/gone.jpg', slot: 2 }] });
    const photo = final.kind === 'parsed' ? final.pkg.show.photos[0] : null;
    // The stored photo is a view of the package's own bytes, which go back to the page with it, moved.
    expect(photo?.mime).toBe('image/jpeg');
    expect(photo?.bytes).toEqual(photoBytes(100));
    expect(photo?.bytes?.buffer).toBe(bytes.buffer);
    expect(replies[replies.length - 1].transfer).toEqual([bytes.buffer]);
  });

  describe('with the checksums of the file\'s blocks', () => {
    const BLOCK = 4096;
    const files = (): Uint8Array =>
      foreignZip([
        ['show.json', { id: 's', photos: ['showphoto/a.jpg', 'showphoto/b.jpg'] }],
        ['fixtures.json', []],
        ['presets.json', []],
        ['showphoto/a.jpg', photoBytes(3 * BLOCK + 77), 0],
        ['showphoto/b.jpg', photoBytes(9000), 0],
      ]);
    const blocksOf = (b: Uint8Array) => {
      const crcs = new Uint32Array(Math.ceil(b.length / BLOCK));
      for (let k = 0; k < crcs.length; k++) crcs[k] = crc32(b.subarray(k * BLOCK, (k + 1) * BLOCK));
      return { blockBytes: BLOCK, crcs };
    };
    const parseWith = async (bytes: Uint8Array, blockCrcs: unknown) => finalOf(await run({ id: 3, kind: 'parse', buffer: bytes.buffer, blockCrcs }));
    const photosOf = (reply: PackingReply) => (reply.kind === 'parsed' ? reply.pkg.show.photos.slice(0, 2).map((p) => p?.bytes?.length ?? null) : null);

    it('reads the same document as without them', async () => {
      const bytes = files();
      const plain = await parseWith(files(), undefined);
      const checked = await parseWith(bytes, blocksOf(bytes));
      expect(photosOf(checked)).toEqual([3 * BLOCK + 77, 9000]);
      // The same photos, checksums and places (the meta record is drawn anew at each read).
      const same = (r: PackingReply) => (r.kind === 'parsed' ? { show: r.pkg.show, crcs: r.photoCrcs, spans: r.photoSpans } : r);
      expect(same(checked)).toEqual(same(plain));
    });

    it('tells a photo whose blocks do not match its checksum as damaged, and costs only that photo', async () => {
      const bytes = files();
      const blocks = blocksOf(bytes);
      // A block inside a.jpg, as if the bytes had changed under the checksums.
      const a = bytes.indexOf(0xff, 200);
      blocks.crcs[Math.floor(a / BLOCK) + 1] ^= 0x10;
      const reply = await parseWith(bytes, blocks);
      expect(photosOf(reply)).toEqual([null, 9000]);
      expect(reply).toMatchObject({ kind: 'parsed', missingPhotos: [{ entry: 'showphoto/a.jpg', damage: expect.stringMatching(/checksum/) }] });
    });

    it('ignores checksums that do not describe the bytes', async () => {
      const bytes = files();
      const short = { blockBytes: BLOCK, crcs: blocksOf(bytes).crcs.subarray(1) };
      expect(photosOf(await parseWith(bytes, short))).toEqual([3 * BLOCK + 77, 9000]);
      expect(photosOf(await parseWith(bytes, { blockBytes: BLOCK, crcs: 'no' }))).toEqual([3 * BLOCK + 77, 9000]);
    });
  });

  it('leaves newerFormat and missingPhotos out of an ordinary parse', async () => {
    const bytes = foreignZip([['show.json', {}], ['fixtures.json', []], ['presets.json', []]]);
    const final = finalOf(await run({ id: 1, kind: 'parse', buffer: bytes.buffer }));
    expect(final.kind).toBe('parsed');
    expect(final).not.toHaveProperty('newerFormat');
    expect(final).not.toHaveProperty('missingPhotos');
  });

  it('answers a build with exactly the package\'s bytes, moved', async () => {
    const pkg = documentWith({ fixtures: [{ id: 'f', photos: slots({ 0: blobPhoto(photoBytes(5000)) }) }] });
    const replies = await run({ id: 3, kind: 'build', pkg });
    const { reply, transfer } = replies[replies.length - 1];
    expect(reply.kind).toBe('built');
    if (reply.kind !== 'built') return;
    expect(transfer).toEqual([reply.buffer]);
    expect(reply.fileName).toBe('Hamlet.tessary');
    expect(unzipSync(new Uint8Array(reply.buffer))['fuxturephoto/fixture_0_photo1.jpg']).toEqual(photoBytes(5000));
  });

  it.each<[string, unknown, RegExp]>([
    ['a parse without bytes', { id: 1, kind: 'parse', buffer: 'nope' }, /bytes did not reach/],
    ['a parse of bytes that are no package', { id: 1, kind: 'parse', buffer: new ArrayBuffer(10) }, /^The package is damaged: /],
    ['any other kind, taken as a build, without a package', { id: 1, kind: 'mystery' }, /no show record/],
    ['a build of a package without a show', { id: 1, kind: 'build', pkg: { fixtures: [] } }, /no show record/],
  ])('answers %s with an error', async (_label, request, message) => {
    const final = finalOf(await run(request));
    expect(final.kind).toBe('error');
    expect(final.kind === 'error' && final.message).toMatch(message);
  });

  it('ignores a request it cannot answer for want of an id', async () => {
    expect(await run(null)).toEqual([]);
    expect(await run({ kind: 'parse' })).toEqual([]);
  });

  it('still ends the request when its result cannot be handed over', async () => {
    const seen: PackingReply[] = [];
    const bytes = foreignZip([['show.json', {}], ['fixtures.json', []], ['presets.json', []]]);
    await run({ id: 9, kind: 'parse', buffer: bytes.buffer }, (reply) => {
      if (reply.kind === 'parsed') throw new Error('DataCloneError: no');
      seen.push(reply);
    });
    expect(seen[seen.length - 1]).toEqual({ id: 9, kind: 'error', message: 'The packing worker could not hand over its result: DataCloneError: no' });
  });

  it('answers a show nested too deep for the page with the reader\'s own message, not a failed hand-over', async () => {
    const deep = '['.repeat(100_000) + ']'.repeat(100_000);
    const bytes = foreignZip([['show.json', `{"id":"s","title":${deep}}`], ['fixtures.json', []], ['presets.json', []]]);
    const seen: PackingReply[] = [];
    // Posting copies the reply as a worker's message does.
    await run({ id: 4, kind: 'parse', buffer: bytes.buffer }, (reply) => void seen.push(structuredClone(reply)));
    expect(seen[seen.length - 1]).toEqual({
      id: 4,
      kind: 'error',
      message: 'The package is damaged: show.json nests deeper than 256 levels, which no show does.',
    });
  });
});
