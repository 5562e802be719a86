// OPEN through the real program: the program started with a show file, from
// exec to the editor painted with the photos it shows decoded, beside the
// program's own empty start (exec to the start screen's first paint) and
// `unzip -p` of the same file, all in one run and alternating, so each sees
// the same machine. Two shows: the touring show (2,000 fixtures, 1,200 real
// JPEGs) and the 300 MB show of the SAVE bench. Beside each figure the peak
// resident memory of the program's process tree, above an idle start.
import { spawnSync, type ChildProcess } from 'node:child_process';
import { copyFileSync, linkSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { basename, join } from 'node:path';
import { freshHome, sleep, startDriver, startXvfb, wd } from '../lib/webdriver.mjs';
import { median } from '../lib/stats.mjs';
import { largeShowFile, TOURING_FIXTURES, TOURING_PHOTOS, touringShowFile } from '../lib/touringShow';
import { mib, sampleTreeRss, treeRss } from '../lib/treeMemory';
import { BINARY } from '../../tests/e2e/harness';

const now = () => performance.timeOrigin + performance.now();

// Waits in the page until what is asked for is painted; answers the time of
// that frame (epoch ms) and whether it was so already when the watch began.
//   "start": the start screen's first contentful paint (kept by the page's timeline);
//   "editor": the editor shown, no busy card, every picture in view loaded and decoded;
//   "fixtures": the FIXTURES tab's rows shown, every picture in view loaded and decoded.
const WATCH = `const done = arguments[arguments.length - 1];
  const want = arguments[0];
  if (want === 'start') {
    const finish = (e) => done({ at: performance.timeOrigin + e.startTime, already: false, pictures: 0 });
    const fcp = () => performance.getEntriesByName('first-contentful-paint')[0];
    const wait = () => {
      if (document.querySelector('.qvn-start') && fcp()) finish(fcp());
      else requestAnimationFrame(wait);
    };
    wait();
    return;
  }
  const inView = (el) => {
    const r = el.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && r.bottom > 0 && r.right > 0 && r.top < innerHeight && r.left < innerWidth;
  };
  const shown = () => {
    if (document.querySelector('.qvn-busy')) return false;
    if (want === 'editor') return !!document.querySelector('input.qvn-show-title');
    return !document.querySelector('input.qvn-show-title') && !!document.querySelector('[data-qvn-row="0"]');
  };
  let first = true;
  const began = performance.now();
  const check = () => {
    const already = first;
    first = false;
    // A table cell waiting for its cell-sized picture has no image yet.
    const pending = () => Array.from(document.querySelectorAll('[data-qvn-picture="pending"]')).some(inView);
    const pictures = shown() && !pending() ? Array.from(document.images).filter(inView) : null;
    // A picture whose bytes are no picture (the 300 MB show's) is done once it has failed.
    if (!pictures || !pictures.every((p) => p.complete)) {
      if (performance.now() - began > 120000) {
        return done({ error: 'not shown after 120 s: busy ' + !!document.querySelector('.qvn-busy') + '; ' + document.body.innerText.slice(0, 300) });
      }
      return requestAnimationFrame(check);
    }
    Promise.all(pictures.filter((p) => p.naturalWidth > 0).map((p) => p.decode().catch(() => undefined))).then(() =>
      requestAnimationFrame((t) => done({ at: performance.timeOrigin + t, already, pictures: pictures.length })),
    );
  };
  check();`;

interface Watched {
  error?: string;
  at: number;
  already: boolean;
  pictures: number;
}

interface Show {
  name: string;
  file: string;
  bytes: number;
}

interface OpenRun {
  shown: number;
  /** Peak resident memory through OPEN (to the editor painted, and a moment after), then with the fixture list shown too. */
  openPeak: number;
  peak: number;
  fixtures: number;
  already: boolean;
  pictures: number;
}

/** A fresh user whose Documents folder holds the show (a hard link: no copy of hundreds of MB per run). */
function userWith(display: string, show?: Show): { home: string; env: Record<string, string>; path?: string } {
  const { home, env } = freshHome('qvn-bench-open-', display, ['Documents']);
  writeFileSync(join(home, '.config', 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n');
  if (!show) return { home, env };
  const path = join(home, 'Documents', basename(show.file));
  try {
    linkSync(show.file, path);
  } catch {
    copyFileSync(show.file, path);
  }
  return { home, env, path };
}

async function stopDriver(driver: ChildProcess): Promise<void> {
  driver.kill('SIGTERM');
  await new Promise<void>((r) => {
    if (driver.exitCode !== null) r();
    else driver.once('exit', () => r());
    setTimeout(r, 3000);
  });
}

/** One start of the program: empty (no show) or with the show as its start-up file. */
async function once(display: string, show: Show | undefined, idle: { rss: number }): Promise<OpenRun> {
  const user = userWith(display, show);
  const { base, driver } = await startDriver(user.env);
  const memory = sampleTreeRss(driver.pid!);
  try {
    const t0 = now();
    const args = ['--automation', ...(user.path ? [user.path] : [])];
    const s = await wd(base, 'POST', '/session', { capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: BINARY, args } } } });
    const session = `/session/${s.sessionId}`;
    await wd(base, 'POST', `${session}/timeouts`, { script: 300000 });
    const watched = (await wd(base, 'POST', `${session}/execute/async`, { script: WATCH, args: [show ? 'editor' : 'start'] }, 310000)) as Watched;
    if (watched.error) throw new Error(`the program did not get there: ${watched.error}`);
    const shown = watched.at - t0;
    if (!show) {
      // The idle start the memory figures count from: the start screen at rest.
      await sleep(2000);
      const rests: number[] = [];
      for (let i = 0; i < 5; i++, await sleep(100)) rests.push(treeRss(driver.pid!));
      idle.rss = median(rests);
      memory.stop();
      return { shown, openPeak: 0, peak: 0, fixtures: 0, already: watched.already, pictures: 0 };
    }
    const error = await wd(base, 'POST', `${session}/execute/sync`, { script: "return document.querySelector('.qvn-error-box')?.textContent ?? null;", args: [] });
    if (error) throw new Error(`the show did not open: ${error}`);
    await sleep(500);
    const openPeak = memory.peak();
    // Then the fixture list, as a user goes on: its first rows with their photos.
    const c0 = now();
    const t = (await wd(base, 'POST', `${session}/execute/async`, {
      script: `document.querySelector('[data-qvn-tab="fixtures"]').click(); ${WATCH}`,
      args: ['fixtures'],
    }, 310000)) as Watched;
    if (t.error) throw new Error(`the fixture list did not get there: ${t.error}`);
    await sleep(300);
    const peak = memory.stop();
    await wd(base, 'DELETE', session).catch(() => undefined);
    return { shown, openPeak, peak, fixtures: t.at - c0, already: watched.already, pictures: watched.pictures + t.pictures };
  } finally {
    memory.stop();
    await stopDriver(driver);
    rmSync(user.home, { recursive: true, force: true });
  }
}

function unzipTime(file: string): number {
  const t = performance.now();
  const r = spawnSync('sh', ['-c', `unzip -p '${file}' > /dev/null`], { stdio: ['ignore', 'ignore', 'inherit'] });
  if (r.status !== 0) throw new Error(`unzip -p failed (status ${r.status})`);
  return performance.now() - t;
}

const ms = (t: number) => `${t.toFixed(0)} ms`;
const list = (xs: number[]) => `[${xs.map((x) => x.toFixed(0)).join(', ')}]`;
const load = () => loadavg().map((l) => l.toFixed(2)).join(', ');

export async function run({ runs }: { runs: number }): Promise<void> {
  if (spawnSync('sh', ['-c', 'command -v unzip'], { stdio: 'ignore' }).status !== 0) throw new Error('unzip is not installed (Debian: apt-get install -y unzip)');
  const shows: Show[] = [
    { name: `touring show (${TOURING_FIXTURES} fixtures, ${TOURING_PHOTOS} JPEGs of about 100 KB)`, file: await touringShowFile() },
    { name: '300 MB show (300 photos of 1 MiB)', file: await largeShowFile() },
  ].map((s) => ({ ...s, bytes: statSync(s.file).size }));
  console.log(`OPEN through the real program, ${runs} runs of each (medians), alternating; load average at the start ${load()}`);
  const x = await startXvfb();
  const idle = { rss: 0 };
  const empty: number[] = [];
  const idles: number[] = [];
  const opens = shows.map(() => [] as OpenRun[]);
  const unzips = shows.map(() => [] as number[]);
  try {
    // One of each first, unmeasured: disk caches, the web view's first start.
    await once(x.display, undefined, idle);
    for (const s of shows) {
      await once(x.display, s, idle);
      unzipTime(s.file);
    }
    for (let r = 0; r < runs; r++) {
      empty.push((await once(x.display, undefined, idle)).shown);
      idles.push(idle.rss);
      for (const [i, s] of shows.entries()) {
        opens[i].push(await once(x.display, s, idle));
        unzips[i].push(unzipTime(s.file));
      }
    }
  } finally {
    x.p.kill('SIGTERM');
  }
  const e = median(empty);
  const idleRss = median(idles);
  console.log(`empty start (exec to the start screen's first paint): ${ms(e)} ${list(empty)}; its process tree at rest ${mib(idleRss)}`);
  for (const [i, s] of shows.entries()) {
    const o = median(opens[i].map((r) => r.shown));
    const u = median(unzips[i]);
    const part = o - e;
    const peak = median(opens[i].map((r) => r.peak));
    const above = peak - idleRss;
    const openPeak = median(opens[i].map((r) => r.openPeak));
    const openAbove = openPeak - idleRss;
    console.log(`${s.name}: file ${mib(s.bytes)}`);
    console.log(`  open (exec to the editor painted, its ${opens[i][0].pictures ? 'photos decoded' : 'view drawn'}): ${ms(o)} ${list(opens[i].map((r) => r.shown))}`);
    console.log(`  open part (open less the empty start): ${ms(part)}   unzip -p > /dev/null: ${ms(u)} ${list(unzips[i])}`);
    console.log(`  ratio open part / unzip -p: ${(part / u).toFixed(2)} (goal ≤ 1.5)`);
    console.log(`  peak memory of the program's process tree through OPEN: ${mib(openPeak)}, ${mib(openAbove)} above an idle start = ${(openAbove / s.bytes).toFixed(2)}× the file (goal < 2)`);
    console.log(`  then FIXTURES: its first rows' photos painted ${ms(median(opens[i].map((r) => r.fixtures)))} after the click ${list(opens[i].map((r) => r.fixtures))}`);
    console.log(`    peak memory with the fixture list shown too: ${mib(peak)}, ${mib(above)} above an idle start = ${(above / s.bytes).toFixed(2)}× the file`);
    if (opens[i].some((r) => r.already)) console.log('  (some runs were already painted when the watch began: their open figure is an upper bound)');
  }
  console.log(`load average at the end ${load()} (figures for the goals want a quiet machine)`);
}
