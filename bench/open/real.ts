// OPEN through the real program: the program started with a show file, from
// exec to the editor painted with the photos it shows decoded, beside the
// program's own empty start (exec to the start screen's first paint) and
// `unzip -p` of the same file, all in one run and alternating, so each sees
// the same machine. Then the FIXTURES tab, to its first rows' photos painted,
// beside a plain list of the same rows and photos in the same web view. The
// shows: the touring show (2,000 fixtures, 1,200 real JPEGs), the 300 MB
// show of the SAVE bench, and the generated shows of 500, 2,000, 5,000 and
// 10,000 fixtures (0.6 photos a fixture), whose figures end in a check that
// 10,000 fixtures cost at most 5× what 2,000 do in time and memory
// (QVN_BENCH_PART=shows or =sizes runs the first two or the generated ones
// alone; QVN_BENCH_SIZES=2000,10000 some sizes). Beside each figure the peak
// resident memory of the program's process tree, above an idle start.
import { spawnSync, type ChildProcess } from 'node:child_process';
import { copyFileSync, linkSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { basename, join } from 'node:path';
import { freshHome, sleep, startDriver, startXvfb, wd } from '../lib/webdriver.mjs';
import { median } from '../lib/stats.mjs';
import { largeShowFile, TOURING_FIXTURES, TOURING_PHOTOS, touringPhotos, touringShowFile } from '../lib/touringShow';
import { PHOTOS_PER_FIXTURE, sizedPhotos, sizedShowFile, sizesAsked } from '../lib/sizedShows';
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

// The floor of the FIXTURES view: the rows the program showed in view, as a
// plain list over the page in the same web view, with the same photos as
// image elements of the size the program drew them. Set up before the timed
// call with the photos' bytes in the page's memory (as the program holds
// them); the call makes their byte objects and images and answers once every
// picture is decoded and its frame painted.
const PLAIN_LIST_SETUP = `const [rows] = arguments;
  const held = rows.map((r) => ({ ...r, photos: r.photos.map((p) => ({ ...p, bytes: Uint8Array.from(atob(p.base64), (c) => c.charCodeAt(0)) })) }));
  window.__benchPlainList = () => new Promise((done) => {
    const box = document.createElement('div');
    box.id = 'bench-plain-list';
    box.style.cssText = 'position:fixed;inset:0;overflow:auto;z-index:5000;background:#111;color:#eee;font:14px sans-serif';
    const images = [];
    for (const r of held) {
      const row = document.createElement('div');
      row.style.cssText = 'display:flex;gap:8px;align-items:center;padding:4px 8px;border-bottom:1px solid #333';
      for (const t of r.texts) {
        const s = document.createElement('span');
        s.textContent = t;
        row.appendChild(s);
      }
      for (const p of r.photos) {
        const img = new Image(p.width, p.height);
        img.src = URL.createObjectURL(new Blob([p.bytes], { type: 'image/jpeg' }));
        images.push(img);
        row.appendChild(img);
      }
      box.appendChild(row);
    }
    document.body.appendChild(box);
    Promise.all(images.map((i) => i.decode().catch(() => undefined))).then(() =>
      requestAnimationFrame((t) => done({ at: performance.timeOrigin + t, already: false, pictures: images.length })));
  });
  return null;`;

// What the program's FIXTURES view shows in view: per row its index, texts and pictures' sizes (CSS px), by photo column.
const ROWS_IN_VIEW = `const inView = (el) => {
    const r = el.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && r.bottom > 0 && r.right > 0 && r.top < innerHeight && r.left < innerWidth;
  };
  const rows = new Map();
  for (const cell of document.querySelectorAll('[data-qvn-row]')) {
    if (!inView(cell)) continue;
    const i = Number(cell.getAttribute('data-qvn-row'));
    const row = rows.get(i) ?? { row: i, texts: [], pictures: [] };
    rows.set(i, row);
    const imgs = Array.from(cell.querySelectorAll('img')).filter(inView);
    if (imgs.length) for (const img of imgs) row.pictures.push({ width: Math.round(img.getBoundingClientRect().width), height: Math.round(img.getBoundingClientRect().height) });
    else if (cell.textContent.trim()) row.texts.push(cell.textContent.trim());
  }
  return [...rows.values()].sort((a, b) => a.row - b.row);`;

interface RowInView {
  row: number;
  texts: string[];
  pictures: { width: number; height: number }[];
}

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
  /** The generated show's fixtures. */
  fixtures?: number;
  /** The photo files of a row, for the FIXTURES floor; none: no floor. */
  rowPhotos?: (row: number) => string[];
}

interface OpenRun {
  shown: number;
  /** Peak resident memory through OPEN (to the editor painted, and a moment after), then with the fixture list shown too. */
  openPeak: number;
  peak: number;
  fixtures: number;
  /** The plain list of the rows and photos FIXTURES showed in view, in the same web view. */
  plainList?: number;
  plainPictures?: number;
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

/**
 * The photos of one row as the touring show lays them out (so do the
 * generated shows): the poster first, then one on every fixture and a second
 * on every other one, `count` in all, from `folder`.
 */
const rigPhotoFiles = (folder: string, count: number) => (row: number): string[] => {
  const first = 1 + row + Math.ceil(row / 2);
  return (row % 2 === 0 ? [first, first + 1] : [first]).filter((i) => i < count).map((i) => join(folder, `${i}.jpg`));
};

/** One start of the program: empty (no show) or with the show as its start-up file, and its FIXTURES floor when it has one. */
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
    let plainList: number | undefined;
    let plainPictures: number | undefined;
    if (show.rowPhotos) {
      const inView = (await wd(base, 'POST', `${session}/execute/sync`, { script: ROWS_IN_VIEW, args: [] })) as RowInView[];
      const rows = inView.map((r) => {
        const files = show.rowPhotos!(r.row);
        if (files.length < r.pictures.length) throw new Error(`row ${r.row} shows ${r.pictures.length} pictures, the show has ${files.length}`);
        return { texts: r.texts, photos: r.pictures.map((size, k) => ({ ...size, base64: readFileSync(files[k]).toString('base64') })) };
      });
      await wd(base, 'POST', `${session}/execute/sync`, { script: PLAIN_LIST_SETUP, args: [rows] });
      await sleep(300);
      const p0 = now();
      const f = (await wd(base, 'POST', `${session}/execute/async`, { script: 'window.__benchPlainList().then(arguments[arguments.length - 1]);', args: [] }, 310000)) as Watched;
      plainList = f.at - p0;
      plainPictures = f.pictures;
    }
    await wd(base, 'DELETE', session).catch(() => undefined);
    return { shown, openPeak, peak, fixtures: t.at - c0, plainList, plainPictures, already: watched.already, pictures: watched.pictures + t.pictures };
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
  const part = process.env.QVN_BENCH_PART;
  const shows: Show[] = [];
  if (part !== 'sizes') {
    shows.push(
      { name: `touring show (${TOURING_FIXTURES} fixtures, ${TOURING_PHOTOS} JPEGs of about 100 KB)`, file: await touringShowFile(), bytes: 0, rowPhotos: rigPhotoFiles(touringPhotos(), TOURING_PHOTOS) },
      { name: '300 MB show (300 photos of 1 MiB)', file: await largeShowFile(), bytes: 0 },
    );
  }
  if (part !== 'shows') {
    for (const n of sizesAsked()) {
      const photos = Math.round(n * PHOTOS_PER_FIXTURE);
      shows.push({ name: `generated show of ${n} fixtures (${photos} JPEGs of about 100 KB)`, file: await sizedShowFile(n), bytes: 0, fixtures: n, rowPhotos: rigPhotoFiles(sizedPhotos(), photos) });
    }
  }
  for (const s of shows) s.bytes = statSync(s.file).size;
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
      console.log(`  run ${r + 1} of ${runs} done; load average ${load()}`);
    }
  } finally {
    x.p.kill('SIGTERM');
  }
  const e = median(empty);
  const idleRss = median(idles);
  console.log(`empty start (exec to the start screen's first paint): ${ms(e)} ${list(empty)}; its process tree at rest ${mib(idleRss)}`);
  /** Per generated show: the open part, FIXTURES and the peak memory above an idle start, for the goal check. */
  const ladder = new Map<number, { open: number; fixtures: number; memory: number }>();
  for (const [i, s] of shows.entries()) {
    const o = median(opens[i].map((r) => r.shown));
    const u = median(unzips[i]);
    const part = o - e;
    const peak = median(opens[i].map((r) => r.peak));
    const above = peak - idleRss;
    const openPeak = median(opens[i].map((r) => r.openPeak));
    const openAbove = openPeak - idleRss;
    const f = median(opens[i].map((r) => r.fixtures));
    console.log(`${s.name}: file ${mib(s.bytes)}`);
    console.log(`  open (exec to the editor painted, its ${opens[i][0].pictures ? 'photos decoded' : 'view drawn'}): ${ms(o)} ${list(opens[i].map((r) => r.shown))}`);
    console.log(`  open part (open less the empty start): ${ms(part)}   unzip -p > /dev/null: ${ms(u)} ${list(unzips[i])}`);
    console.log(`  ratio open part / unzip -p: ${(part / u).toFixed(2)} (goal ≤ 1.5)`);
    console.log(`  peak memory of the program's process tree through OPEN: ${mib(openPeak)}, ${mib(openAbove)} above an idle start = ${(openAbove / s.bytes).toFixed(2)}× the file (goal < 2)`);
    console.log(`  then FIXTURES: its first rows' photos painted ${ms(f)} after the click ${list(opens[i].map((r) => r.fixtures))}`);
    const plains = opens[i].map((r) => r.plainList).filter((v): v is number => v !== undefined);
    if (plains.length) {
      const pl = median(plains);
      console.log(`    floor: the same rows and ${opens[i][0].plainPictures} photos as a plain list with image elements, in the same web view: ${ms(pl)} ${list(plains)}`);
      console.log(`    ratio FIXTURES / plain list: ${(f / pl).toFixed(2)} (goal ≤ 1.5)`);
    }
    console.log(`    peak memory with the fixture list shown too: ${mib(peak)}, ${mib(above)} above an idle start = ${(above / s.bytes).toFixed(2)}× the file`);
    if (opens[i].some((r) => r.already)) console.log('  (some runs were already painted when the watch began: their open figure is an upper bound)');
    if (s.fixtures) ladder.set(s.fixtures, { open: part, fixtures: f, memory: above });
  }
  const small = ladder.get(2000);
  const big = ladder.get(10000);
  if (small && big) {
    console.log('goal check, 10,000 fixtures against 2,000 (goal: at most 5×):');
    for (const [what, key] of [['open part', 'open'], ['FIXTURES to its photos painted', 'fixtures'], ['peak memory above an idle start', 'memory']] as const) {
      const ratio = big[key] / small[key];
      console.log(`  ${what}: ${ratio.toFixed(2)}× (${ratio <= 5 ? 'met' : 'NOT MET'})`);
    }
  }
  console.log(`load average at the end ${load()} (figures for the goals want a quiet machine)`);
}
