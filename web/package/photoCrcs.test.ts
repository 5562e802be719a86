import { describe, expect, it } from 'vitest';
import type { PhotoRef, ShowPackage } from '../document';
import { blobPhotoSource, buildPackage, type BuildOptions } from './build';
import { PackingWorkerClient } from './client';
import { parsePackage } from './parse';
import { crcListOf, knownBlobCrc, photoBlobList, rememberBlobCrc, rememberCrcList } from './photoCrcs';
import type { PackingRequest } from './protocol';
import { InProcessWorker } from './testing/fakeWorkers';
import { base64Photo, blobPhoto, builtFile, documentWith, flatBytes, photoBytes, slots } from './testing/samples';
import { crc32 } from './zip/crc32';
import { openArchive } from './zip/reader';

const DATE = new Date(2026, 0, 2, 3, 4, 6);
const build = (pkg: ShowPackage, options: BuildOptions = {}) =>
  buildPackage(pkg, { photoSource: blobPhotoSource, date: DATE, ...options });

/** The same document with every photo byte object made afresh, so no checksum is known for it. */
async function freshCopy(pkg: ShowPackage): Promise<ShowPackage> {
  const photo = async (p: PhotoRef | null) =>
    p?.blob ? { ...p, blob: new Blob([await p.blob.arrayBuffer()], { type: p.blob.type }) } : p;
  const record = async <T extends { photos: (PhotoRef | null)[] }>(r: T) => ({ ...r, photos: await Promise.all(r.photos.map(photo)) });
  return {
    ...pkg,
    show: await record(pkg.show),
    fixtures: await Promise.all(pkg.fixtures.map(record)),
    presets: await Promise.all(pkg.presets.map(record)),
    cues: await Promise.all(pkg.cues.map(record)),
    groups: await Promise.all(pkg.groups.map(record)),
  };
}

const showOf = (bytes: (i: number) => Uint8Array, n: number) =>
  documentWith({
    show: { id: 's', title: 'Hamlet', photos: slots({ 0: blobPhoto(bytes(99)) }) },
    fixtures: Array.from({ length: n }, (_, i) => ({ id: `f${i}`, channel: String(i + 1), photos: slots({ 0: blobPhoto(bytes(i)), 4: blobPhoto(bytes(i + 1000)) }) })),
    cues: [{ id: 'c', number: '1', photos: slots({ 2: base64Photo(bytes(7)) }) }],
  });


/** A client on an in-process worker that keeps every request it is sent. */
function recordingClient(): { sent: PackingRequest[]; client: PackingWorkerClient } {
  const worker = new InProcessWorker();
  const sent: PackingRequest[] = [];
  const post = worker.postMessage.bind(worker);
  worker.postMessage = (message, transfer) => {
    sent.push(message as PackingRequest);
    post(message, transfer);
  };
  return { sent, client: new PackingWorkerClient(() => worker) };
}
describe('checksums kept from a read', () => {
  it.each<[string, (i: number) => Uint8Array]>([
    ['stored photos', (i) => photoBytes(4000 + i, i + 1)],
    ['deflated photos', (i) => flatBytes(4000 + i, i + 1)],
  ])('a package read and saved again comes out byte for byte as one built from fresh photos (%s)', async (_label, bytes) => {
    const first = (await build(showOf(bytes, 30))).data;
    const parsed = await parsePackage(first);
    expect(knownBlobCrc(parsed.fixtures[3].photos[4]!.blob)).toBe(crc32(bytes(1003)));
    const again = (await build(parsed)).data;
    const fresh = (await build(await freshCopy(parsed))).data;
    // Byte comparison: a deep equal of ~700 KB element by element takes tens of seconds on a busy machine.
    expect(Buffer.compare(again, fresh)).toBe(0);
    expect(Buffer.compare(again, first)).toBe(0);
  });

  it('reads only the first stored photo (the probe\'s sample) of a package read before', async () => {
    const parsed = await parsePackage((await build(showOf((i) => photoBytes(3000 + i, i + 1), 20))).data);
    let reads = 0;
    for (const record of [parsed.show, ...parsed.fixtures]) {
      for (const photo of record.photos) {
        const blob = photo?.blob;
        if (!blob) continue;
        const read = blob.arrayBuffer.bind(blob);
        Object.defineProperty(blob, 'arrayBuffer', { value: () => (reads++, read()) });
      }
    }
    const again = (await build(parsed)).data;
    expect(reads).toBe(1);
    expect(again).toEqual((await build(await freshCopy(parsed))).data);
  });

  it('a photo added after the read is read and checksummed beside the kept ones, with the same progress', async () => {
    const parsed = await parsePackage((await build(showOf((i) => photoBytes(3000 + i, i + 1), 3))).data);
    const added = photoBytes(5000, 42);
    parsed.fixtures[1].photos[5] = blobPhoto(added);
    const progress: number[][] = [[], []];
    const again = (await build(parsed, { onProgress: (p) => progress[0].push(p) })).data;
    const fresh = (await build(await freshCopy(parsed), { onProgress: (p) => progress[1].push(p) })).data;
    expect(again).toEqual(fresh);
    expect(progress[0]).toEqual(progress[1]);
    const archive = openArchive(again);
    const entry = archive.findFile('fuxturephoto/fixture_1_photo6.jpg')!;
    expect(entry.crc).toBe(crc32(added));
    expect(archive.readBytes(entry)).toEqual(added);
  });

  it('photos the caller holds as bytes go out as pieces that name them, checksummed here; put together they make the package built whole', async () => {
    const held = (bytes: Uint8Array): PhotoRef => ({ base64: '', mime: 'image/jpeg', ext: 'jpg', bytes });
    const doc = () =>
      documentWith({
        show: { id: 's', title: 'Hamlet', photos: slots({ 0: held(photoBytes(4000, 1)) }) },
        fixtures: [{ id: 'f', channel: '1', photos: slots({ 1: held(photoBytes(5000, 2)), 2: base64Photo(photoBytes(3500, 3)) }) }],
      });
    const pkg = doc();
    const photos = photoBlobList(pkg);
    const built = await build(pkg, { heldIndex: (b) => photos.indexOf(b) });
    // The held photos are the caller's to write; the one taken in as Base64 is in the package's own bytes.
    expect(built.pieces?.filter((p) => p.length === 2)).toEqual([
      [0, 4000],
      [1, 5000],
    ]);
    expect(built.data.length).toBeLessThan(8000);
    const whole = (await build(doc())).data;
    expect(Buffer.compare(builtFile({ buffer: built.data.slice().buffer, pieces: built.pieces, photos }), whole)).toBe(0);
    // The checksums computed are kept for the next save.
    expect(photos.map((b) => knownBlobCrc(b))).toEqual([crc32(photoBytes(4000, 1)), crc32(photoBytes(5000, 2))]);
  });

  it('takes a kept checksum as it stands instead of reading the photo for it', async () => {
    const bytes = photoBytes(4000, 3);
    const photo = blobPhoto(bytes);
    rememberBlobCrc(photo.blob!, 0x12345678);
    const { data } = await build(documentWith({ fixtures: [{ id: 'f', photos: slots({ 0: photo }) }] }));
    const archive = openArchive(data);
    const entry = archive.findFile('fuxturephoto/fixture_0_photo1.jpg')!;
    expect(entry.crc).toBe(0x12345678);
  });

  it('is not used when the bytes come from another source than the byte object', async () => {
    const photo = blobPhoto(photoBytes(4000, 3));
    rememberBlobCrc(photo.blob!, 0x12345678);
    const other = photoBytes(4000, 9);
    const { data } = await build(documentWith({ fixtures: [{ id: 'f', photos: slots({ 0: photo }) }] }), { photoSource: async () => other });
    const archive = openArchive(data);
    expect(archive.findFile('fuxturephoto/fixture_0_photo1.jpg')!.crc).toBe(crc32(other));
  });

  it('travel with the document to the packing worker and back through the client', async () => {
    const { sent, client } = recordingClient();
    const first = (await build(showOf((i) => photoBytes(3000 + i, i + 1), 2))).data;
    const pkg = await client.requestParse(first.slice().buffer);
    const bytes = pkg.fixtures[1].photos[0]!.bytes!;
    expect(knownBlobCrc(bytes)).toBe(crc32(photoBytes(3001, 2)));
    const built = await client.requestBuild({ ...pkg, show: { ...pkg.show, title: 'Hamlet' } });
    const request = sent[sent.length - 1];
    // Show, then per fixture slots 1 and 5: fixture 2's first photo is the fourth.
    expect(request.kind === 'build' && request.photoCrcs?.[3]).toEqual([crc32(photoBytes(3001, 2)), 3001]);
    // The photos read are the page's to write: the answer is the package's own bytes around them.
    expect(built.pieces?.filter((p) => p.length === 2).map((p) => p[0])).toEqual([0, 1, 2, 3, 4, 5]);
    const reread = await parsePackage(builtFile(built));
    expect(new Uint8Array(await reread.fixtures[1].photos[0]!.blob!.arrayBuffer())).toEqual(photoBytes(3001, 2));
  });

  it('a save keeps the checksums it computed, so the next save of the same photos sends them and writes the same entries', async () => {
    const { sent, client } = recordingClient();
    const pkg = showOf((i) => photoBytes(2000 + i, i + 5), 2);
    const first = await client.requestBuild(pkg);
    const crcsOf = (r: PackingRequest) => (r.kind === 'build' ? r.photoCrcs : null);
    expect(crcsOf(sent[0])).toBeUndefined();
    const second = await client.requestBuild(pkg);
    const expected = [99, 0, 1000, 1, 1001].map((i) => [crc32(photoBytes(2000 + i, i + 5)), 2000 + i]);
    expect(crcsOf(sent[1])).toEqual(expected);
    const [a, b] = [openArchive(new Uint8Array(first.buffer)), openArchive(new Uint8Array(second.buffer))];
    expect(b.entries.map((e) => [e.name, e.crc])).toEqual(a.entries.map((e) => [e.name, e.crc]));
    for (const e of a.entries) if (!e.name.endsWith('/')) expect(b.readBytes(b.findFile(e.name)!)).toEqual(a.readBytes(e));
  });

  it('keeps the checksum a save computed for a byte object, but not for a file, which can change on disk', async () => {
    const bytes = photoBytes(3000, 4);
    const blob = blobPhoto(bytes);
    const file: PhotoRef = { base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new File([bytes as BlobPart], 'a.jpg', { type: 'image/jpeg' }) };
    await build(documentWith({ fixtures: [{ id: 'f', photos: slots({ 0: blob, 1: file }) }] }));
    expect(knownBlobCrc(blob.blob)).toBe(crc32(bytes));
    expect(knownBlobCrc(file.blob)).toBeUndefined();
  });

  it.each<[string, (list: unknown[]) => unknown]>([
    ['a list of another length', (list) => [...list, null]],
    ['a size that is not the byte object\'s', (list) => list.map((e, i) => (i === 1 ? [(e as number[])[0], 1] : e))],
    ['a checksum that is no 32-bit number', (list) => list.map((e, i) => (i === 1 ? [-1, (e as number[])[1]] : e))],
    ['no list', () => 'nope'],
  ])('ignores, as a whole, a posted list that does not fit the document: %s', (_label, spoil) => {
    const doc = () => documentWith({ fixtures: [{ id: 'f', photos: slots({ 0: blobPhoto(photoBytes(10)), 3: blobPhoto(photoBytes(20)) }) }] });
    const list = [[11, 10], [22, 20]];
    const fits = doc();
    rememberCrcList(fits, list);
    expect(crcListOf(fits)).toEqual(list);
    const other = doc();
    rememberCrcList(other, spoil(list));
    expect(crcListOf(other)).toBeUndefined();
  });

  it('sends none beside a document whose photos were never read from a package', () => {
    expect(crcListOf(documentWith({ fixtures: [{ id: 'f', photos: slots({ 0: blobPhoto(photoBytes(10)) }) }] }))).toBeUndefined();
  });
});
