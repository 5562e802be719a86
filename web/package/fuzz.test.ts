// Mutated, truncated and nonsensical packages: each must end in a document or
// a clear error from the packing worker, never a stray exception or a hang.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { ShowPackage } from '../document';
import { blobPhotoSource, buildPackage } from './build';
import { parsePackage } from './parse';
import type { PackingReply } from './protocol';
import { handlePackingRequest } from './worker';
import { MARKS, blobPhoto, documentWith, flatBytes, foreignZip, photoBytes, seededRandom, slots, type ForeignEntry } from './testing/samples';

const CLEAR_ERROR = /^(The package is damaged: |Package is missing (show|fixtures|presets)\.json$)/;
const TIME_LIMIT_MS = 3000;

async function workerAnswer(bytes: Uint8Array): Promise<PackingReply[]> {
  const replies: PackingReply[] = [];
  const buffer = bytes.slice().buffer;
  const run = handlePackingRequest({ id: 1, kind: 'parse', buffer }, (r) => void replies.push(r));
  let timer: ReturnType<typeof setTimeout> | undefined;
  const hang = new Promise<never>((_, reject) => (timer = setTimeout(() => reject(new Error('no answer in time')), TIME_LIMIT_MS)));
  try {
    await Promise.race([run, hang]);
  } finally {
    clearTimeout(timer);
  }
  return replies;
}

function expectOneClearAnswer(replies: PackingReply[], label: string): PackingReply {
  const finals = replies.filter((r) => r.kind !== 'progress');
  expect(finals, label).toHaveLength(1);
  expect(replies[replies.length - 1], label).toBe(finals[0]);
  for (const r of replies) if (r.kind === 'progress') expect(r.percent >= 0 && r.percent <= 100, label).toBe(true);
  const final = finals[0];
  if (final.kind === 'error') expect(final.message, label).toMatch(CLEAR_ERROR);
  else {
    expect(final.kind, label).toBe('parsed');
    if (final.kind === 'parsed') expect(typeof final.pkg.show, label).toBe('object');
  }
  return final;
}

type Mutation = (d: Uint8Array, rnd: () => number) => Uint8Array;
const at = (rnd: () => number, n: number) => Math.floor(rnd() * n);

// Positions favour the archive's tail (directory, end record) and head, where
// a single byte changes the most.
function position(d: Uint8Array, rnd: () => number): number {
  const r = rnd();
  if (r < 0.45) return Math.max(0, d.length - 1 - at(rnd, Math.min(d.length, 1200)));
  if (r < 0.6) return at(rnd, Math.min(d.length, 200));
  return at(rnd, d.length);
}

const MUTATIONS: Record<string, Mutation> = {
  truncate: (d, rnd) => d.slice(0, at(rnd, d.length)),
  flipBits: (d, rnd) => {
    const out = d.slice();
    for (let k = 1 + at(rnd, 8); k > 0; k--) out[position(out, rnd)] ^= 1 << at(rnd, 8);
    return out;
  },
  overwrite: (d, rnd) => {
    const out = d.slice();
    const p = position(out, rnd);
    for (let i = p; i < Math.min(out.length, p + 1 + at(rnd, 64)); i++) out[i] = at(rnd, 256);
    return out;
  },
  extremes: (d, rnd) => {
    const out = d.slice();
    const p = position(out, rnd);
    out.fill(rnd() < 0.5 ? 0 : 0xff, p, p + 2 + at(rnd, 6));
    return out;
  },
  insert: (d, rnd) => {
    const p = position(d, rnd);
    const extra = photoBytes(1 + at(rnd, 40), at(rnd, 1000));
    const out = new Uint8Array(d.length + extra.length);
    out.set(d.subarray(0, p));
    out.set(extra, p);
    out.set(d.subarray(p), p + extra.length);
    return out;
  },
  cut: (d, rnd) => {
    const p = position(d, rnd);
    const head = d.subarray(0, p);
    const tail = d.subarray(Math.min(d.length, p + 1 + at(rnd, 100)));
    const out = new Uint8Array(head.length + tail.length);
    out.set(head);
    out.set(tail, head.length);
    return out;
  },
  tailOnly: (d, rnd) => d.slice(at(rnd, d.length)),
};

let bases: Uint8Array[] = [];

// The worker warns on the console about every photo it cannot find.
const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
afterAll(() => warn.mockRestore());

beforeAll(async () => {
  const doc = documentWith({
    show: { id: 's', title: 'Fuzz', photos: slots({ 0: blobPhoto(photoBytes(4000, 1)) }), photoMarks: slots({ 0: MARKS }) },
    fixtures: Array.from({ length: 5 }, (_, i) => ({ id: `f${i}`, channel: String(i), photos: slots({ [i % 6]: blobPhoto(photoBytes(800 + i, i)) }) })),
    groups: [{ id: 'g', members: ['f1', 'f2'] }],
  });
  const own = (await buildPackage(doc, { photoSource: blobPhotoSource })).data;
  const deflatedPhotos = (
    await buildPackage(
      documentWith({ cues: [{ id: 'c', photos: slots({ 0: blobPhoto(flatBytes(20_000)), 1: blobPhoto(flatBytes(9000, 3)) }) }] }),
      { photoSource: blobPhotoSource },
    )
  ).data;
  const tiny = foreignZip([['show.json', { id: 'x' }], ['fixtures.json', []], ['presets.json', []]]);
  bases = [own, deflatedPhotos, tiny];
});

describe('damaged archives', () => {
  it('300 seeded mutations each end in a document or a clear error', async () => {
    const names = Object.keys(MUTATIONS);
    let documents = 0;
    for (let seed = 1; seed <= 300; seed++) {
      const rnd = seededRandom(seed);
      const base = bases[seed % bases.length];
      const kind = names[at(rnd, names.length)];
      let bytes = MUTATIONS[kind](base, rnd);
      if (rnd() < 0.25) bytes = MUTATIONS[names[at(rnd, names.length)]](bytes, rnd);
      const final = expectOneClearAnswer(await workerAnswer(bytes), `seed ${seed} (${kind})`);
      if (final.kind === 'parsed') documents++;
    }
    // Both outcomes occur, so the run covers damage that is survivable as well as fatal.
    expect(documents).toBeGreaterThan(10);
    expect(documents).toBeLessThan(290);
  }, 60_000);
});

// Values of every kind, drawn from keys and texts that the format gives meaning to.
const KEYS = ['id', 'title', 'photos', 'photoMarks', 'photo1', 'photo2', 'members', 'channel', 'showId', 'formatVersion',
  'entries', 'at', 'until', 'by', 'revision', 'sections', 'v', 'strokes', 'c', 'w', 'pts', 'types', 'gobo', 'code', '__proto__', 'constructor'];
const TEXTS = ['', 'x', 'showphoto/p.jpg', 'fuxturephoto/missing.png', 'showphoto/', '#FFD34D', '2026-01-01T00:00:00.000Z', '__proto__', 'Гамлет'];

function randomValue(rnd: () => number, depth: number): unknown {
  const r = rnd();
  if (depth <= 0 || r < 0.35) {
    const s = rnd();
    if (s < 0.15) return null;
    if (s < 0.25) return rnd() < 0.5;
    if (s < 0.5) return [0, 1, -1, 0.5, 11, 12, 1e308, -1e-9, 6][at(rnd, 9)];
    return TEXTS[at(rnd, TEXTS.length)];
  }
  if (r < 0.6) return Array.from({ length: at(rnd, 8) }, () => randomValue(rnd, depth - 1));
  const out: Record<string, unknown> = {};
  for (let k = at(rnd, 7); k > 0; k--) Object.defineProperty(out, KEYS[at(rnd, KEYS.length)], { value: randomValue(rnd, depth - 1), enumerable: true, configurable: true, writable: true });
  return out;
}

describe('nonsensical contents', () => {
  it('150 seeded packages of random JSON read, rewrite and read back alike, or fail clearly', async () => {
    const entryNames = ['show.json', 'fixtures.json', 'presets.json', 'cues.json', 'groups.json', 'favorites.json', 'manifest.json', 'history.json'];
    let rewritten = 0;
    for (let seed = 1; seed <= 150; seed++) {
      const rnd = seededRandom(10_000 + seed);
      const entries: ForeignEntry[] = [];
      for (const name of entryNames) {
        if (rnd() < (name === 'show.json' || name === 'fixtures.json' || name === 'presets.json' ? 0.05 : 0.3)) continue;
        entries.push([name, JSON.stringify(randomValue(rnd, 4))]);
      }
      if (rnd() < 0.5) entries.push(['showphoto/p.jpg', photoBytes(50, seed)]);
      const label = `seed ${seed}`;
      const final = expectOneClearAnswer(await workerAnswer(foreignZip(entries)), label);
      if (final.kind !== 'parsed') continue;
      // Whatever was readable is a document the writer accepts and the reader reads back unchanged.
      const again = await buildPackage(final.pkg as ShowPackage, { photoSource: blobPhotoSource });
      const back = await parsePackage(again.data, { warn: () => {} });
      const plain = (p: ShowPackage) => JSON.stringify({ ...p, meta: { ...p.meta } }, (k, v) => (k === 'blob' || k === 'bytes' ? undefined : v));
      expect(plain(back), label).toBe(plain(final.pkg));
      rewritten++;
    }
    expect(rewritten).toBeGreaterThan(50);
  }, 60_000);
});
