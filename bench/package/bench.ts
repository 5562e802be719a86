// Builds a show of 2,000 fixtures and 1,200 photos of 250 KB (about 300 MB),
// then times the package's write and read beside `zip -q -0` and
// `unzip -p … > /dev/null` on the same contents, as medians of several runs,
// and measures each operation's peak memory in a process of its own. The
// write is buildPackage of the photos held as bytes (as an opened show holds
// them), checksummed, and its pieces written to the file in order, as the
// page and the shell write them; the read is the file read from disk and
// parsePackage of its bytes, photos held as views of them, as the packing
// worker reads.
import { execFileSync, spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, statSync, writeFileSync, writeSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { normalizePackage, type PhotoRef, type ShowPackage } from '../../web/document';
import { blobPhotoSource, buildPackage, type BuildResult } from '../../web/package/build';
import { bytesPhotoSink, parsePackage } from '../../web/package/parse';
import { photoBlobList, type PhotoBytes } from '../../web/package/photoCrcs';
import { median } from '../lib/stats.mjs';

const PHOTO_BYTES = 250 * 1024;

interface Options {
  runs: number;
  photos: number;
  fixtures: number;
  keep: boolean;
}

function readOptions(args: string[]): Options {
  const value = (name: string, fallback: number) => {
    const i = args.indexOf(name);
    return i >= 0 ? Number(args[i + 1]) : fallback;
  };
  return { runs: value('--runs', 5), photos: value('--photos', 1200), fixtures: value('--fixtures', 2000), keep: args.includes('--keep') };
}

const mb = (bytes: number) => `${(bytes / 1e6).toFixed(0)} MB`;
const ms = (t: number) => `${t.toFixed(0)} ms`;

function jpegLike(size: number): Uint8Array {
  const b = new Uint8Array(randomBytes(size));
  b.set([0xff, 0xd8, 0xff, 0xe0]);
  b.set([0xff, 0xd9], size - 2);
  return b;
}

/** The benchmark show; photos are spread two per fixture over the first fixtures. */
function makeShow(opts: Options, photo: (i: number) => PhotoRef): ShowPackage {
  const perFixture = 2;
  const fixtures = Array.from({ length: opts.fixtures }, (_, i) => {
    const photos: (PhotoRef | null)[] = [null, null, null, null, null, null];
    for (let s = 0; s < perFixture; s++) {
      const n = i * perFixture + s;
      if (n < opts.photos) photos[s] = photo(n);
    }
    return {
      id: `fx_${i}`,
      channel: String(101 + i),
      dmx: `${1 + Math.floor(i / 40)}.${String(1 + ((i * 12) % 500)).padStart(3, '0')}`,
      type: 'Profile 26°',
      name: `Front ${i}`,
      brand: 'Maker',
      family: 'Family',
      model: 'Model 750',
      position: `FOH ${1 + (i % 4)}`,
      gel: 'L201',
      gobo: '78487',
      purpose: 'Key light, downstage left',
      focus: 'Hard edge on the portal, iris to the door frame',
      notes: 'Check shutter 3 after the interval',
      photos,
    };
  });
  return normalizePackage({
    meta: { showId: 'bench-show', created: '2026-01-01T00:00:00.000Z', modified: '2026-01-01T00:00:00.000Z' },
    show: { id: 'bench-show', title: 'Benchmark show' },
    fixtures,
    presets: [],
  });
}

function gc(): void {
  (globalThis as { gc?: () => void }).gc?.();
}

interface ChildResult {
  /** The first run in a fresh process, then the further runs in the same process. */
  cold: number;
  warm: number[];
  /** Resident memory at the start, before the operation's input existed, and at the peak of the first run. */
  rssStart: number;
  rssBefore: number;
  peak: number;
}

const peakRss = () => process.resourceUsage().maxRSS * 1024;

async function timed(op: () => Promise<unknown>): Promise<number> {
  const t = performance.now();
  await op();
  return performance.now() - t;
}

/** One operation in a process of its own: "build" (photos held as byte objects in memory) or "parse". */
async function child(op: string, dir: string, runs: number): Promise<void> {
  if (op === 'floor') {
    // What any writer that hands over one buffer pays before copying a byte:
    // mapping a fresh buffer of the package's size, page by page.
    const t = performance.now();
    new Uint8Array(runs).fill(1);
    process.stdout.write(JSON.stringify({ cold: performance.now() - t, warm: [], rssStart: 0, rssBefore: 0, peak: 0 }));
    return;
  }
  const opts = JSON.parse(readFileSync(join(dir, 'options.json'), 'utf8')) as Options;
  gc();
  const rssStart = process.memoryUsage().rss;
  let once: () => Promise<unknown>;
  // Runs after the timed first run: the package file for the read runs.
  let save = () => {};
  if (op === 'build') {
    const photos = Array.from({ length: opts.photos }, (_, i) => {
      const bytes = new Uint8Array(readFileSync(join(dir, 'photos', `${i}.jpg`)));
      return { base64: '', mime: 'image/jpeg', ext: 'jpg', bytes } as PhotoRef;
    });
    const show = makeShow(opts, (i) => photos[i]);
    const target = join(dir, 'ours.tessary');
    const written = join(dir, 'written.tessary');
    once = async () => {
      // Fresh views of the bytes each run: no checksum is known, each photo is read and checksummed.
      const fresh = { ...show, fixtures: show.fixtures.map((f) => ({ ...f, photos: f.photos.map((p) => (p?.bytes ? { ...p, bytes: p.bytes.subarray(0) } : p)) })) };
      const held = photoBlobList(fresh);
      const index = new Map<PhotoBytes, number>(held.map((b, i) => [b, i]));
      const built = await buildPackage(fresh, { photoSource: blobPhotoSource, heldIndex: (b) => index.get(b) });
      writePieces(existsSync(target) ? written : target, built, held);
    };
  } else {
    const path = join(dir, 'ours.tessary');
    once = async () => {
      const pkg = await parsePackage(readFileSync(path), { photoSink: bytesPhotoSink });
      if (pkg.fixtures.length !== opts.fixtures) throw new Error('the package read back is not the one written');
    };
  }
  gc();
  const rssBefore = process.memoryUsage().rss;
  const cold = await timed(once);
  const peak = peakRss();
  save();
  const warm: number[] = [];
  for (let r = 1; r < runs; r++) {
    gc();
    warm.push(await timed(once));
  }
  const result: ChildResult = { cold, warm, rssStart, rssBefore, peak };
  process.stdout.write(JSON.stringify(result));
}

/** Writes the built package to `path` from its pieces, in order, as the page and the shell write them: no buffer of the whole file. */
function writePieces(path: string, built: BuildResult, held: readonly PhotoBytes[]): void {
  const fd = openSync(path, 'w');
  try {
    if (!built.pieces) {
      writeSync(fd, built.data);
      return;
    }
    let at = 0;
    for (const p of built.pieces) {
      if (p.length === 1) writeSync(fd, built.data.subarray(at, (at += p[0])));
      else if (p.length === 2) writeSync(fd, held[p[0]] as Uint8Array);
      else throw new Error('a range of another file in a build without one');
    }
  } finally {
    closeSync(fd);
  }
}

function runChildren(op: string, dir: string, processes: number, runs: number): ChildResult[] {
  const run = resolve(import.meta.dirname, 'run.mjs');
  return Array.from({ length: processes }, () => {
    const out = spawnSync(process.execPath, ['--expose-gc', run, '--child', op, dir, String(runs)], {
      encoding: 'utf8',
      maxBuffer: 1 << 20,
    });
    if (out.status !== 0) throw new Error(`the ${op} run failed:\n${out.stderr}`);
    return JSON.parse(out.stdout) as ChildResult;
  });
}

function timeCommand(runs: number, command: string, args: string[], cwd: string, before?: () => void): number[] {
  const times: number[] = [];
  for (let r = 0; r < runs; r++) {
    before?.();
    const t = performance.now();
    const res = spawnSync(command, args, { cwd, stdio: ['ignore', 'ignore', 'inherit'] });
    times.push(performance.now() - t);
    if (res.status !== 0) throw new Error(`${command} failed (status ${res.status})`);
  }
  return times;
}

function checkTools(): void {
  for (const tool of ['zip', 'unzip']) {
    const found = spawnSync('sh', ['-c', `command -v ${tool}`]).status === 0;
    if (!found) throw new Error(`${tool} is not installed (Debian: apt-get install -y zip unzip)`);
  }
}

export async function main(args: string[]): Promise<void> {
  if (args[0] === '--child') return child(args[1], args[2], Number(args[3]));
  const opts = readOptions(args);
  checkTools();
  const dir = mkdtempSync(join(tmpdir(), 'qvn-bench-package-'));
  try {
    mkdirSync(join(dir, 'photos'));
    for (let i = 0; i < opts.photos; i++) writeFileSync(join(dir, 'photos', `${i}.jpg`), jpegLike(PHOTO_BYTES));
    writeFileSync(join(dir, 'options.json'), JSON.stringify(opts));
    console.log(`show: ${opts.fixtures} fixtures, ${opts.photos} photos of ${PHOTO_BYTES / 1024} KB; ${opts.runs} runs each, medians; load average ${loadavg().map((l) => l.toFixed(2)).join(', ')}`);

    // Each measured operation runs in a fresh process: its first run is cold
    // (every page of its output newly mapped), the further ones reuse memory.
    const build = runChildren('build', dir, opts.runs, 3);
    const pkgFile = join(dir, 'ours.tessary');
    const parse = runChildren('parse', dir, opts.runs, 3);

    // The same contents as plain files, for the zip tools.
    const tree = join(dir, 'tree');
    mkdirSync(tree);
    execFileSync('unzip', ['-q', pkgFile, '-d', tree]);
    const zipFile = join(dir, 'zip0.zip');
    const zipTimes = timeCommand(opts.runs, 'zip', ['-q', '-0', '-r', zipFile, '.'], tree, () => rmSync(zipFile, { force: true }));
    const unzipTimes = timeCommand(opts.runs, 'sh', ['-c', `unzip -p '${zipFile}' > /dev/null`], dir);

    const size = statSync(pkgFile).size;
    const floor = median(runChildren('floor', dir, opts.runs, size).map((r) => r.cold));
    console.log(`package: ${mb(size)} (zip -0 of the same files: ${mb(statSync(zipFile).size)})`);
    console.log(`filling a fresh buffer of the package's size takes ${ms(floor)} here (first-touch page faults)`);
    const rows = [
      ['write', build, median(zipTimes), 'zip -q -0 -r         '],
      ['read ', parse, median(unzipTimes), 'unzip -p > /dev/null '],
    ] as const;
    for (const [what, results, tool, toolName] of rows) {
      const cold = median(results.map((r) => r.cold));
      const warm = median(results.flatMap((r) => r.warm));
      // Both operations fill one fresh stretch of memory of about the package's
      // size (the written package; the photos' byte objects): the floor.
      console.log(
        `${what}  ${toolName}${ms(tool).padStart(8)}   ours cold ${ms(cold).padStart(8)} = ${(cold / tool).toFixed(2)}×` +
          `   warm ${ms(warm).padStart(8)} = ${(warm / tool).toFixed(2)}×` +
          `   cold less the floor ${ms(cold - floor).padStart(8)} = ${((cold - floor) / tool).toFixed(2)}×`,
      );
    }
    for (const [what, results] of rows) {
      const peak = median(results.map((r) => r.peak));
      const start = median(results.map((r) => r.rssStart));
      const before = median(results.map((r) => r.rssBefore));
      console.log(
        `${what}  peak RSS ${mb(peak)}: runtime ${mb(start)} + input held ${mb(before - start)} + added by the operation ` +
          `${mb(peak - before)} = ${((peak - before) / size).toFixed(2)}× package; peak less runtime ${((peak - start) / size).toFixed(2)}× package`,
      );
    }
    for (const [what, results, tool] of rows) {
      const cold = median(results.map((r) => r.cold));
      console.log(`${what}  cold ratio ${(cold / tool).toFixed(2)} (goal ≤ 1.5)`);
    }
    const list = (xs: number[]) => xs.map(ms).join(', ');
    console.log(`write runs: cold ${list(build.map((r) => r.cold))}; warm ${list(build.flatMap((r) => r.warm))}`);
    console.log(`read runs:  cold ${list(parse.map((r) => r.cold))}; warm ${list(parse.flatMap((r) => r.warm))}`);
    console.log(`zip runs: ${list(zipTimes)}; unzip runs: ${list(unzipTimes)}`);
  } finally {
    if (opts.keep) console.log(`kept ${dir}`);
    else rmSync(dir, { recursive: true, force: true });
  }
}
