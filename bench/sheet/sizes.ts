// PRINT and EXPORT HTML of the generated shows of bench/lib/sizedShows.ts
// (500, 2,000, 5,000 and 10,000 fixtures, 0.6 photos a fixture) through the
// real program, each figure beside a floor measured in the same run:
//   PRINT: time, peak memory of the program's process tree above an idle
//     start, and the PDF's size, beside `unzip` of the printed photos out of
//     the show and `img2pdf` of them into one PDF: the least any print of
//     these photos does (read each JPEG from the show, write its bytes into
//     a PDF), without scaling them or laying out a page. img2pdf puts each
//     photo on a page of its own, so its page count is the photos'; its PDF
//     is their bytes and little else, the floor of the PDF's size.
//   EXPORT HTML: time from the save dialog's answer to the file written and
//     peak memory, beside a file_write of as many bytes from the page.
// Then the goal checks: 10,000 fixtures cost at most 5× what 2,000 cost, in
// time and in memory; PRINT stays within 2 GiB above an idle start and its
// PDF within 2× the printed photos' bytes.
//   node bench/sheet/sizes.mjs [runs] [--print-only | --export-only]
// $QVN_BENCH_SIZES: the sizes to run (a comma-separated list; default all);
// $QVN_BINARY: the program (default build/quorvane-desktop).
// $QVN_BENCH_KEEP_PDF: a folder that keeps each printed PDF (print-<fixtures>.pdf);
// $QVN_BENCH_PART_UNITS: the tiles of a PRINT part, in place of the program's own.
import { execFileSync, spawn } from 'node:child_process';
import { linkSync, copyFileSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { removeFolders, sleep, startApp, type RunningApp } from '../../tests/e2e/harness';
import { clickOn } from '../../tests/e2e/input';
import { userWithDocuments } from '../../tests/e2e/shows';
import { median } from '../lib/stats.mjs';
import { PHOTOS_PER_FIXTURE, sizedShowFile, sizesAsked } from '../lib/sizedShows';
import { idleStartRss, mib, sampleTreeRss } from '../lib/treeMemory';
import { openExportDialog, timedExport, timedWrite, waitForOutput } from './real';

const MIB = 1024 * 1024;
const GIB = 1024 * MIB;
const load = () => loadavg().map((l) => l.toFixed(2)).join(', ');
const seconds = (ms: number) => `${(ms / 1000).toFixed(1)} s`;

function showIn(documents: string, source: string): string {
  const path = join(documents, 'bench.tessary');
  try {
    linkSync(source, path);
  } catch {
    copyFileSync(source, path);
  }
  return path;
}

async function editorShown(app: RunningApp, key: string): Promise<void> {
  await app.waitFor((k: string) => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === k), { timeoutMs: 600000 }, key);
}

/** A command's time and the peak memory of its process tree. */
async function timedCommand(command: string, args: string[]): Promise<{ ms: number; peak: number }> {
  const t0 = performance.now();
  const child = spawn(command, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  let err = '';
  child.stderr.on('data', (c: Buffer) => (err += c.toString()));
  const memory = sampleTreeRss(child.pid!);
  const code = await new Promise<number | null>((done) => child.on('exit', done));
  const peak = memory.stop();
  if (code !== 0) throw new Error(`${command} failed (${code}): ${err.slice(0, 400)}`);
  return { ms: performance.now() - t0, peak };
}

interface PrintFigures {
  ms: number;
  peak: number;
  pdf: number;
  pages: number;
  pictures: number;
  jpegs: number;
  parts: string;
  byProcess: string;
  /** When the shell said each step of the last run, in seconds from the click. */
  steps: string;
}

interface Floor {
  ms: number;
  peak: number;
  pdf: number;
  photos: number;
  count: number;
}

/** The printed photos (sheet slots 1 to 3 of every fixture) out of the show, then into one PDF by img2pdf. */
async function printFloor(show: string, work: string): Promise<Floor> {
  const photos = join(work, 'photos');
  const unzip = await timedCommand('unzip', ['-q', '-o', '-d', photos, show, 'fuxturephoto/*_photo[123].*']);
  const dir = join(photos, 'fuxturephoto');
  const files = readdirSync(dir).map((n) => join(dir, n));
  const bytes = files.reduce((n, f) => n + statSync(f).size, 0);
  const pdf = join(work, 'floor.pdf');
  const img2pdf = await timedCommand('img2pdf', ['-o', pdf, ...files]);
  const floor = { ms: unzip.ms + img2pdf.ms, peak: Math.max(unzip.peak, img2pdf.peak), pdf: statSync(pdf).size, photos: bytes, count: files.length };
  rmSync(photos, { recursive: true, force: true });
  rmSync(pdf, { force: true });
  return floor;
}

function pdfFigures(pdf: string): { pages: number; pictures: number; jpegs: number } {
  const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf]).toString())?.[1] ?? 0);
  const list = execFileSync('pdfimages', ['-list', pdf], { maxBuffer: 256 * MIB }).toString().trim().split('\n').slice(2);
  const jpegs = list.filter((l) => l.trim().split(/\s+/)[8] === 'jpeg').length;
  return { pages, pictures: list.length, jpegs };
}

/** Notes when each of the shell's print lines appears after `from` in the program's output, until stopped. */
function watchSteps(app: RunningApp, from: number, t0: number): { stop(): string } {
  const seen: string[] = [];
  let count = 0;
  const timer = setInterval(() => {
    const lines = [...app.output().slice(from).matchAll(/quorvane: (print (?:started|part \d+|parts)|print finished)/g)];
    for (; count < lines.length; count++) seen.push(`${lines[count][1]} ${((performance.now() - t0) / 1000).toFixed(1)}`);
  }, 20);
  return {
    stop() {
      clearInterval(timer);
      return seen.join(', ');
    },
  };
}

// QVN_BENCH_PART_UNITS=<n>: PRINT in parts of n tiles instead of the program's own.
const partUnits: Record<string, string> = process.env.QVN_BENCH_PART_UNITS ? { QVN_TEST_PRINT_PART_UNITS: process.env.QVN_BENCH_PART_UNITS } : {};

async function timedPrint(fixtures: number, runs: number): Promise<PrintFigures> {
  const user = userWithDocuments();
  const show = showIn(user.documents, await sizedShowFile(fixtures));
  const pdf = join(user.home, 'print.pdf');
  const app = await startApp({ folders: user, windowManager: true, args: [show], env: { QVN_TEST_PRINT_TO_PDF: pdf, ...partUnits } });
  try {
    await editorShown(app, 'PRINT');
    const times: number[] = [];
    const peaks: number[] = [];
    let byProcess = '';
    let steps = '';
    for (let i = 0; i < runs; i++) {
      await sleep(1000);
      const memory = sampleTreeRss(app.programPid()!);
      await openExportDialog(app, 'PRINT');
      const t0 = performance.now();
      const seen = app.output().length;
      const watch = watchSteps(app, seen, t0);
      await clickOn(app, '[role="dialog"] button', 'PRINT');
      times.push((await waitForOutput(app, `print finished: ${pdf}`, i + 1)) - t0);
      steps = watch.stop();
      peaks.push(memory.stop());
      byProcess = memory.byProcess();
    }
    const parts = [...app.output().matchAll(/print parts: (\d+)/g)].map((m) => m[1]);
    // QVN_BENCH_KEEP_PDF=<folder> keeps each printed PDF there, to compare the pages of two builds.
    const keep = process.env.QVN_BENCH_KEEP_PDF;
    if (keep) copyFileSync(pdf, join(keep, `print-${fixtures}.pdf`));
    return { ms: median(times), peak: median(peaks), pdf: statSync(pdf).size, ...pdfFigures(pdf), parts: parts.length ? parts[parts.length - 1] : 'one', byProcess, steps };
  } finally {
    await app.close();
    removeFolders(user);
  }
}

async function timedExportHtml(fixtures: number, runs: number): Promise<{ ms: number; peak: number; sheet: number; write: number }> {
  const user = userWithDocuments();
  const show = showIn(user.documents, await sizedShowFile(fixtures));
  const app = await startApp({ folders: user, windowManager: true, args: [show] });
  try {
    await editorShown(app, 'EXPORT HTML');
    const target = join(user.documents, 'bench-sheet.html');
    const times: number[] = [];
    const peaks: number[] = [];
    for (let i = 0; i < runs; i++) {
      await sleep(1000);
      const memory = sampleTreeRss(app.programPid()!);
      times.push((await timedExport(app, target)).answered);
      peaks.push(memory.stop());
    }
    const sheet = statSync(target).size;
    rmSync(target, { force: true });
    const writes: number[] = [];
    for (let i = 0; i < runs; i++) writes.push(await timedWrite(app, join(user.documents, 'bench-floor.bin'), sheet));
    return { ms: median(times), peak: median(peaks), sheet, write: median(writes) };
  } finally {
    await app.close();
    removeFolders(user);
  }
}

export async function run({ runs }: { runs: number }): Promise<void> {
  const sizes = sizesAsked();
  const printOnly = process.argv.includes('--print-only');
  const exportOnly = process.argv.includes('--export-only');
  console.log(`sizes ${sizes.join(', ')} (${PHOTOS_PER_FIXTURE} photos a fixture); load average at the start ${load()}`);
  const idle = await idleStartRss();
  console.log(`idle start: ${mib(idle)}`);
  const above = (peak: number) => peak - idle;
  const prints = new Map<number, PrintFigures>();
  const exports = new Map<number, { ms: number; peak: number }>();
  for (const fixtures of sizes) {
    // The large prints take minutes each: one run.
    const n = fixtures >= 5000 ? 1 : runs;
    if (!exportOnly) {
      const p = await timedPrint(fixtures, n);
      const work = mkdtempSync(join(tmpdir(), 'qvn-floor-'));
      const floor = await printFloor(await sizedShowFile(fixtures), work).finally(() => rmSync(work, { recursive: true, force: true }));
      prints.set(fixtures, p);
      console.log(`PRINT of ${fixtures} fixtures (${floor.count} printed photos, ${mib(floor.photos)} of JPEG) [load ${load()}]`);
      console.log(`  print: ${seconds(p.ms)}, peak ${mib(above(p.peak))} above an idle start (goal ≤ 2048 MiB); PDF ${mib(p.pdf)}, ${p.pages} pages, ${p.pictures} pictures (${p.jpegs} JPEG), parts: ${p.parts}`);
      console.log(`    by process at the peak: ${p.byProcess}`);
      console.log(`    steps, seconds from the click: ${p.steps}`);
      console.log(`  floor, unzip + img2pdf of the printed photos: ${seconds(floor.ms)}, peak ${mib(floor.peak)}; PDF ${mib(floor.pdf)}`);
      console.log(
        `  ratios: time ${(p.ms / floor.ms).toFixed(1)}× the floor, ${(p.ms / floor.count).toFixed(1)} ms a photo; ` +
          `memory ${(above(p.peak) / floor.peak).toFixed(1)}× the floor, ${(above(p.peak) / floor.count / MIB).toFixed(2)} MiB a photo; ` +
          `PDF ${(p.pdf / floor.photos).toFixed(2)}× the photos' bytes (goal ≤ 2), ${(p.pdf / floor.pdf).toFixed(2)}× img2pdf's`,
      );
    }
    if (!printOnly) {
      const e = await timedExportHtml(fixtures, n);
      exports.set(fixtures, e);
      console.log(`EXPORT HTML of ${fixtures} fixtures: sheet ${mib(e.sheet)} [load ${load()}]`);
      console.log(`  export: ${seconds(e.ms)}, peak ${mib(above(e.peak))} above an idle start`);
      console.log(`  floor, file_write of as many bytes from the page: ${seconds(e.write)}; ratio ${(e.ms / e.write).toFixed(2)}`);
    }
  }
  // Growth from 2,000 to 10,000 fixtures: at most the 5× of their sizes.
  const growth = (what: string, small?: { ms: number; peak: number }, large?: { ms: number; peak: number }) => {
    if (!small || !large) return;
    const t = large.ms / small.ms;
    const m = above(large.peak) / above(small.peak);
    console.log(`${what} 10,000 / 2,000 fixtures: time ${t.toFixed(2)}×, memory ${m.toFixed(2)}× (goal ≤ 5 each): ${t <= 5 && m <= 5 ? 'met' : 'NOT met'}`);
  };
  growth('PRINT', prints.get(2000), prints.get(10000));
  growth('EXPORT HTML', exports.get(2000), exports.get(10000));
  const over = [...prints].filter(([, p]) => above(p.peak) > 2 * GIB).map(([f]) => f);
  if (prints.size) console.log(`PRINT within 2 GiB above an idle start at every size run: ${over.length ? `NOT met at ${over.join(', ')}` : 'met'}`);
  console.log(`load average at the end ${load()}`);
}
