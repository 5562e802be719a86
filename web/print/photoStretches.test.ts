import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PhotoRef, ShowPackage } from '../document';
import { setHostBridge } from '../host';
import type { FakeHost } from '../host/testing/fakeHost';
import { readDocumentFile } from '../frame/files';
import { packageBytes } from '../frame/testing/inProcessWorker';
import { makeShow, noisePhoto } from '../frame/testing/fixtures';
import { callsOf, DOCUMENTS, freshPage } from '../frame/testing/setup';
import { knownBlobCrc, rememberBlobCrc } from '../package/photoCrcs';
import { photoSpanOf, rememberSpansFor } from '../package/photoSpans';
import { readSheetPhotos } from './photoReads';
import { btoaBase64, bytesToBase64, planStretches, STRETCH_BYTES, STRETCH_GAP, type BlobPhoto } from './photoStretches';
import { exportSheetHtml } from './roads';

// The web view's reader of byte objects, counted (the packing worker in this
// test takes only this realm's buffers, so the page is no jsdom page).
let blobReadCount = 0;
class CountingFileReader {
  result: string | null = null;
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  readAsDataURL(blob: Blob): void {
    blobReadCount++;
    void blob.arrayBuffer().then((b) => {
      this.result = `data:${blob.type};base64,${Buffer.from(b).toString('base64')}`;
      this.onload?.();
    }, () => this.onerror?.());
  }
}

let host: FakeHost;
beforeEach(() => {
  host = freshPage().host;
  blobReadCount = 0;
  vi.stubGlobal('FileReader', CountingFileReader);
});
afterEach(() => vi.unstubAllGlobals());

const doc = `${DOCUMENTS}/Hamlet.tessary`;
const blobReads = () => blobReadCount;
// Stretches of photos; the open's own look at the file's stamp (a stretch of no bytes) is not one.
const rangedReads = () => callsOf(host, 'file_read').filter((c) => c.args.offset !== undefined && c.args.length !== 0);


/** Two fixtures: three printed photos each, then spares that put more than a stretch's gap between them. */
const show = (seed = 1) =>
  makeShow({
    fixtures: [0, 1].map((f) => ({
      id: `fx${f}`,
      channel: String(f + 1),
      photos: [0, 1, 2, 3, 4, 5].map((k) => noisePhoto(k < 3 ? 20000 + k : 100000, seed * 100 + f * 10 + k)),
    })),
  });

const printed = (pkg: ShowPackage) => pkg.fixtures.flatMap((f) => f.photos.slice(0, 3)) as BlobPhoto[];
const base64Of = async (p: PhotoRef) => Buffer.from(await p.blob!.arrayBuffer()).toString('base64');

/** The photos as byte objects of the web view, each known to lie, checked, where the file holds its bytes. */
function asBlobPhotos(pkg: ShowPackage): ShowPackage {
  const photo = (p: PhotoRef | null): PhotoRef | null => {
    if (!p?.bytes) return p;
    const blob = new Blob([p.bytes as BlobPart], { type: p.mime });
    rememberBlobCrc(blob, knownBlobCrc(p.bytes)!);
    rememberSpansFor([blob], [photoSpanOf(p.bytes)!.at], doc);
    return { base64: '', mime: p.mime, ext: p.ext, blob };
  };
  return { ...pkg, fixtures: pkg.fixtures.map((f) => ({ ...f, photos: f.photos.map(photo) })) };
}

/** The show opened, with its photos as byte objects placed in the file (the page holds an opened show's photos as bytes). */
async function opened(seed = 1): Promise<ShowPackage> {
  host.putFile(doc, await packageBytes(show(seed)));
  return asBlobPhotos(await readDocumentFile(doc));
}

async function readAll(pkg: ShowPackage): Promise<string[]> {
  const reads = readSheetPhotos(pkg);
  return Promise.all(printed(pkg).map((p) => reads.get(p.blob)!));
}

describe('photos read from the file they came from', () => {
  it('reads a stretch per neighbourhood of printed photos, checked, and no byte object', async () => {
    const pkg = await opened();
    expect(await readAll(pkg)).toEqual(await Promise.all(printed(pkg).map(base64Of)));
    expect(rangedReads()).toHaveLength(2);
    expect(blobReads()).toBe(0);
  });

  // Whatever happened to the file, every photo still has its own bytes, read from its byte object.
  it.each([
    ['other photos of the same sizes in their places', async () => host.putFile(doc, await packageBytes(show(7)))],
    ['the file removed', async () => void host.files.delete(doc)],
    ['the file cut short', async () => host.putFile(doc, host.files.get(doc)!.slice(0, 30000))],
    ['the file unreadable', async () => host.fail('file_read', 'Permission denied')],
  ])('%s: falls back to the byte objects', async (_, change) => {
    const pkg = await opened();
    await change();
    expect(await readAll(pkg)).toEqual(await Promise.all(printed(pkg).map(base64Of)));
    expect(blobReads()).toBeGreaterThan(0);
  });

  it('a stretch from a file changed since the first one falls back, even with the same bytes', async () => {
    const pkg = await opened();
    const base = host.bridge();
    let first: Promise<ArrayBuffer> | null = null;
    setHostBridge({
      ...base,
      invokeBinary: async (cmd, args, body) => {
        if (args?.offset === undefined) return base.invokeBinary(cmd, args, body);
        if (!first) return (first = base.invokeBinary(cmd, args, body));
        // Rewritten with the same bytes once the first stretch was read: a new stamp.
        await first;
        host.putFile(doc, host.files.get(doc)!);
        return base.invokeBinary(cmd, args, body);
      },
    });
    expect(await readAll(pkg)).toEqual(await Promise.all(printed(pkg).map(base64Of)));
    expect(rangedReads()).toHaveLength(2);
    expect(blobReads()).toBe(3);
  });

  it('the sheet from the file equals the sheet from the byte objects, also after the file changed', async () => {
    const pkg = await opened();
    host.saveDialogAnswers.push(`${DOCUMENTS}/a.html`);
    await exportSheetHtml(pkg, {});
    expect(blobReads()).toBe(0);
    host.putFile(doc, await packageBytes(show(7)));
    host.saveDialogAnswers.push(`${DOCUMENTS}/b.html`);
    await exportSheetHtml(pkg, {});
    expect(blobReads()).toBe(6);
    const a = Buffer.from(host.files.get(`${DOCUMENTS}/a.html`)!);
    expect(a.equals(Buffer.from(host.files.get(`${DOCUMENTS}/b.html`)!))).toBe(true);
    for (const p of printed(pkg)) expect(a.includes(await base64Of(p))).toBe(true);
  });

  it('a refused write after reading from the file writes nothing', async () => {
    const pkg = await opened();
    host.saveDialogAnswers.push(`${DOCUMENTS}/out.html`);
    host.fail('file_write', 'disk full');
    await expect(exportSheetHtml(pkg, {})).rejects.toBe('disk full');
    expect(host.files.has(`${DOCUMENTS}/out.html`)).toBe(false);
  });
});

describe('stretches', () => {
  const photo = (size: number, file: string | null, at = 0, crc: number | null = 1): BlobPhoto => {
    const blob = new Blob([new Uint8Array(size)]);
    if (file) rememberSpansFor([blob], [at], file);
    if (crc !== null) rememberBlobCrc(blob, crc);
    return { base64: '', mime: 'image/jpeg', ext: 'jpg', blob };
  };
  const MIB = 1024 * 1024;
  const G = STRETCH_GAP;

  it('joins neighbours in file order up to the gap and the size; unplaced or unchecked photos are read as objects', () => {
    const second = 1200 + 2 * G + 1;
    const photos = [
      photo(100, 'a', 1000),
      photo(100, 'a', 0),
      photo(100, 'a', 1100 + G),
      photo(100, 'a', second),
      photo(STRETCH_BYTES - 100, 'a', second + 100),
      photo(1, 'a', second + STRETCH_BYTES),
      photo(6 * MIB, 'a', 20 * MIB),
      photo(100, 'b', 0),
      photo(100, null),
      photo(100, 'a', 5000, null),
    ];
    const { stretches, rest } = planStretches(photos);
    expect(stretches.map((s) => [s.file, s.offset, s.length, s.photos.length])).toEqual([
      ['a', 0, 1200 + G, 3],
      ['a', second, STRETCH_BYTES, 2],
      ['a', second + STRETCH_BYTES, 1, 1],
      ['a', 20 * MIB, 6 * MIB, 1],
      ['b', 0, 100, 1],
    ]);
    expect(rest).toEqual([photos[8], photos[9]]);
  });
});

describe('Base64', () => {
  it.each([0, 1, 2, 3, 4, 24575, 24576, 24577, 50001])('%i bytes as the platform encodes them', (n) => {
    const bytes = Uint8Array.from({ length: n }, (_, i) => (i * 7919) & 0xff);
    const want = Buffer.from(bytes).toString('base64');
    expect(btoaBase64(bytes)).toBe(want);
    expect(bytesToBase64(bytes.subarray(0))).toBe(want);
  });
});
