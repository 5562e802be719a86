// The packing worker inside the program's web view: the page's own worker
// script, loaded from the compiled-in assets, builds a package that Info-ZIP
// accepts, and reads back that package and one written by another ZIP writer.
// Package bytes cross between the test and the page as base64.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { unzipSync, zipSync } from 'fflate';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, type RunningApp } from './harness';

const sha256 = (bytes: Uint8Array) => createHash('sha256').update(bytes).digest('hex');

/** Bytes that do not deflate, like a JPEG's; the same in the page and here. */
function photoBytes(size: number, seed: number): Uint8Array {
  const out = new Uint8Array(size);
  let x = seed >>> 0 || 1;
  for (let i = 0; i < size; i++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    out[i] = x & 255;
  }
  out.set([0xff, 0xd8, 0xff]);
  return out;
}

interface PageAnswer {
  kind: string;
  progress: number[];
  fileName?: string;
  size?: number;
  movedAway?: boolean;
  message?: string;
  newerFormat?: number;
  missing?: string[];
  photos?: ({ ext: string; mime: string; type: string; sha: string } | null)[];
  title?: string;
  channel?: string;
}

describe('the packing worker in the program', () => {
  let app: RunningApp;
  let workerUrl: string | null;

  beforeAll(async () => {
    app = await startApp();
    // The worker's file carries a content tag; follow the page's scripts to its name.
    workerUrl = await app.run(async () => {
      const seen = new Set<string>();
      const queue = Array.from(document.querySelectorAll<HTMLScriptElement>('script[src]')).map((s) => s.src);
      while (queue.length > 0 && seen.size < 60) {
        const url = queue.shift()!;
        if (seen.has(url)) continue;
        seen.add(url);
        const text = await (await fetch(url)).text();
        const worker = /zipWorker-[\w-]+\.js/.exec(text);
        if (worker) return new URL(worker[0], url).href;
        for (const m of text.matchAll(/["'`](?:\.\/|\/assets\/|assets\/)?([\w-]+\.js)["'`]/g)) queue.push(new URL(m[1], url).href);
      }
      return null;
    });
    if (!workerUrl) throw new Error('The page build holds no assets/zipWorker-<tag>.js: no page code imports the packing worker client.');
    expect(workerUrl).toMatch(/^qvn:\/\/app\/assets\/zipWorker-[\w-]{8}\.js$/);
    await app.run((url: string) => {
      // One worker for the whole file; each call below waits for the final reply of its id.
      const worker = new Worker(url, { type: 'module' });
      const pending = new Map<number, { progress: number[]; done: (reply: unknown) => void }>();
      worker.onmessage = (e) => {
        const p = pending.get(e.data.id);
        if (!p) return;
        if (e.data.kind === 'progress') p.progress.push(e.data.percent);
        else {
          pending.delete(e.data.id);
          p.done({ reply: e.data, progress: p.progress });
        }
      };
      worker.onerror = (e) => {
        for (const p of pending.values()) p.done({ reply: { kind: 'crash', message: e.message || 'unknown error' }, progress: p.progress });
        pending.clear();
      };
      let nextId = 1;
      (window as unknown as { __qvnPacking: unknown }).__qvnPacking = (message: Record<string, unknown>, transfer: Transferable[] = []) =>
        new Promise((done) => {
          const id = nextId++;
          pending.set(id, { progress: [], done });
          worker.postMessage({ ...message, id }, transfer);
        });
    }, workerUrl);
  });

  afterAll(async () => {
    await app?.close();
  });

  // Runs in the page: a parse of the package bytes given as base64, summed up as JSON.
  const parseBytes = (bytes: Uint8Array) =>
    app.run(async (b64: string) => {
      type Photo = { ext: string; mime: string; blob?: Blob; bytes?: Uint8Array } | null;
      const w = window as unknown as {
        __qvnPacking: (m: unknown, t?: Transferable[]) => Promise<{ reply: Record<string, unknown>; progress: number[] }>;
      };
      const text = atob(b64);
      const view = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) view[i] = text.charCodeAt(i);
      const buffer = view.buffer;
      const { reply, progress } = await w.__qvnPacking({ kind: 'parse', buffer }, [buffer]);
      const hex = async (bytes: Uint8Array) =>
        Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', new Uint8Array(bytes))), (b) => b.toString(16).padStart(2, '0')).join('');
      const answer: Record<string, unknown> = { kind: reply.kind, progress, movedAway: buffer.byteLength === 0, message: reply.message };
      if (reply.kind === 'parsed') {
        const pkg = reply.pkg as { show: { title: string; photos: Photo[] }; fixtures: { channel: string; photos: Photo[] }[] };
        const photos = [...pkg.show.photos, ...pkg.fixtures.flatMap((f) => f.photos)];
        // The worker hands each photo back as the bytes it read, never as a byte object of the web view.
        answer.photos = await Promise.all(
          photos.map(async (ph) => (ph && ph.bytes instanceof Uint8Array && !ph.blob ? { ext: ph.ext, mime: ph.mime, sha: await hex(ph.bytes) } : null)),
        );
        answer.title = pkg.show.title;
        answer.channel = pkg.fixtures[0]?.channel;
        answer.newerFormat = reply.newerFormat;
        answer.missing = ((reply.missingPhotos as { entry: string }[] | undefined) ?? []).map((m) => m.entry);
      }
      return answer as unknown;
    }, Buffer.from(bytes).toString('base64')) as Promise<PageAnswer>;

  let built: Buffer;

  it('builds a package that Info-ZIP accepts, and reads it back with its photos', async () => {
    const answer = (await app.run(
      async (big: number, small: number) => {
        // photoBytes again: this runs in the page, which can neither import it nor evaluate its text.
        const bytes = (size: number, seed: number) => {
          const out = new Uint8Array(size);
          let x = seed >>> 0 || 1;
          for (let i = 0; i < size; i++) {
            x ^= x << 13;
            x ^= x >>> 17;
            x ^= x << 5;
            out[i] = x & 255;
          }
          out.set([0xff, 0xd8, 0xff]);
          return out;
        };
        const photo = (size: number, seed: number) => ({ base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([bytes(size, seed)], { type: 'image/jpeg' }) });
        const marks = { v: 1, strokes: [{ c: '#FFD34D', w: 0.004, pts: [0.1, 0.2, 0.3, 0.4] }] };
        const pkg = {
          meta: { showId: 'e2e-show' },
          show: { id: 'e2e-show', title: 'Гамлет – e2e', photos: [photo(small, 7), null, null, null, null, null] },
          fixtures: [
            { id: 'fx-1', channel: '101', photos: [null, photo(big, 11), null, null, null, null], photoMarks: [null, marks, null, null, null, null] },
          ],
          presets: [],
        };
        const w = window as unknown as {
          __qvnPacking: (m: unknown, t?: Transferable[]) => Promise<{ reply: Record<string, unknown>; progress: number[] }>;
        };
        const { reply, progress } = await w.__qvnPacking({ kind: 'build', pkg });
        const data = new Uint8Array(reply.buffer as ArrayBuffer);
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
        // The page's own photos are still whole after the build.
        const kept = (await pkg.fixtures[0].photos[1]!.blob.arrayBuffer()).byteLength;
        return { kind: reply.kind, fileName: reply.fileName, progress, kept, b64: btoa(text) };
      },
      300_000,
      5000,
    )) as PageAnswer & { kept: number; b64: string };
    expect(answer).toMatchObject({ kind: 'built', fileName: '_e2e.tessary', kept: 300_000 });
    expect(answer.progress).toEqual([1, 19, 35, 35, 100]);

    built = Buffer.from(answer.b64, 'base64');
    const path = join(app.folders.tmpDir, 'built.tessary');
    writeFileSync(path, built);
    expect(execFileSync('unzip', ['-t', path], { encoding: 'utf8' })).toMatch(/No errors detected/);
    const entries = unzipSync(built);
    expect(Object.keys(entries)).toEqual([
      'showphoto/', 'showphoto/show_photo1.jpg', 'fuxturephoto/', 'fuxturephoto/fixture_0_photo2.jpg',
      'show.json', 'fixtures.json', 'presets.json', 'cues.json', 'groups.json', 'favorites.json', 'manifest.json', 'history.json',
    ]);
    expect(sha256(entries['fuxturephoto/fixture_0_photo2.jpg'])).toBe(sha256(photoBytes(300_000, 11)));
    const fixtures = JSON.parse(new TextDecoder().decode(entries['fixtures.json']));
    expect(fixtures[0].photoMarks[1].strokes).toHaveLength(1);

    const read = await parseBytes(built);
    expect(read).toMatchObject({ kind: 'parsed', movedAway: true, title: 'Гамлет – e2e', channel: '101', missing: [] });
    expect(read.progress).toEqual([2, 8, 12, 18, 61, 100, 100]);
    expect(read.photos!.filter(Boolean)).toEqual([
      { ext: 'jpg', mime: 'image/jpeg', sha: sha256(photoBytes(5000, 7)) },
      { ext: 'jpg', mime: 'image/jpeg', sha: sha256(photoBytes(300_000, 11)) },
    ]);
  });

  it('reads a package of another writer: JSON first, deflated photos, a legacy name, a newer format', async () => {
    const enc = (v: unknown) => new TextEncoder().encode(JSON.stringify(v));
    const png = photoBytes(40_000, 3);
    const read = await parseBytes(
      zipSync({
        'manifest.json': enc({ showId: 'other', formatVersion: 12 }),
        'show.json': enc({ version: 12, id: 'other', title: 'Elsewhere', photo1: 'pics/Cover.PNG', photo2: 'pics/gone.jpg' }),
        'fixtures.json': enc([{ id: 'a', channel: 7 }]),
        'presets.json': enc([]),
        'pics/Cover.PNG': [png, { level: 9 }],
      }),
    );
    expect(read).toMatchObject({ kind: 'parsed', title: 'Elsewhere', channel: '7', newerFormat: 12, missing: ['pics/gone.jpg'] });
    expect(read.photos![0]).toEqual({ ext: 'png', mime: 'image/png', sha: sha256(png) });
  });

  it('answers a damaged package with a text that says so, and keeps serving', async () => {
    expect(await parseBytes(built.subarray(0, built.length - 100))).toMatchObject({
      kind: 'error',
      message: expect.stringMatching(/^The package is damaged: /),
    });
    expect(await parseBytes(new TextEncoder().encode('not a package'))).toMatchObject({
      kind: 'error',
      message: 'The package is damaged: the file is not a ZIP archive.',
    });
    expect((await parseBytes(built)).kind).toBe('parsed');
  });
});
