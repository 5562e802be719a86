// The continuous-scroll part of bench/editor (see run.mjs).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { normalizePackage, type PhotoRef } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { median } from '../lib/stats.mjs';
import { sampleTreeRss, treeByProcess } from '../lib/treeMemory';
import { benchCache, touringPhotos } from '../lib/touringShow';
import { removeFolders, sleep, startApp, type RunningApp } from '../../tests/e2e/harness';
import { clickOn, photosInViewDrawn } from '../../tests/e2e/input';
import { userWithDocuments } from '../../tests/e2e/shows';
import { prepareWindow, xdo } from '../../tests/e2e/xwindow';
import { drawnRows, EDITOR_BOX, rig, ROWS, type DrawnRow } from './rows';

/** A touring show's photos: three on each of the first rows, so every screen of the scroll shows nine or more. */
const PHOTOS = 1200;
const PHOTO_ROWS = PHOTOS / 3;
/** Notches of one pass, and their spacing: a wheel turned steadily, 20 notches a second. */
const NOTCHES = 60;
const NOTCH_MS = 50;
/** Where the stretch without photos starts. */
export const PLAIN_FROM = 600;
/** How long a list may take to come to rest after the last notch, and its cells to fill, before the pass counts as failed. */
const REST_GUARD_MS = 30000;

/** The touring show's photos (shared with the other benches): 0.jpg … */
export const photoFiles = (): string[] => {
  const dir = touringPhotos();
  return Array.from({ length: PHOTOS }, (_, k) => join(dir, `${k}.jpg`));
};

/** The same photos scaled to cover the cell (110 × 62) with ImageMagick, made once: what a plain list could show at best. */
export function cellSizedFiles(files: string[]): string[] {
  const dir = join(benchCache(), 'touring-1-cell-pictures');
  const out = files.map((_, k) => join(dir, `${k}.png`));
  if (existsSync(join(dir, 'complete'))) return out;
  const work = `${dir}.making`;
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  for (let k = 0; k < files.length; k += 200) execFileSync('mogrify', ['-path', work, '-resize', '110x62^', '-format', 'png', ...files.slice(k, k + 200)]);
  writeFileSync(join(work, 'complete'), `${files.length}\n`);
  rmSync(dir, { recursive: true, force: true });
  renameSync(work, dir);
  return out;
}

export async function scrollShow(): Promise<Uint8Array> {
  const files = photoFiles();
  const ref = (k: number): PhotoRef => ({ base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([readFileSync(files[k])], { type: 'image/jpeg' }) });
  const fixtures = rig((i) => (i < PHOTO_ROWS ? [ref(3 * i), ref(3 * i + 1), ref(3 * i + 2), null, null, null] : undefined));
  const pkg = normalizePackage({ show: { title: 'Bench scroll' }, fixtures, presets: [], cues: [] } as never);
  return (await buildPackage(pkg, { photoSource: blobPhotoSource })).data;
}

/** Sends picture files to the page a few at a time; each becomes an object address there, under `set`. */
export async function sendPictures(app: RunningApp, set: string, files: string[], mime: string): Promise<void> {
  for (let k = 0; k < files.length; k += 40) {
    const chunk = files.slice(k, k + 40).map((f) => readFileSync(f).toString('base64'));
    await app.run(
      (name: string, from: number, texts: string[], type: string) => {
        const w = window as unknown as { __benchPictures?: Record<string, string[]> };
        const all = ((w.__benchPictures ??= {})[name] ??= []);
        texts.forEach((t, j) => {
          const bin = atob(t);
          const bytes = new Uint8Array(bin.length);
          for (let b = 0; b < bin.length; b++) bytes[b] = bin.charCodeAt(b);
          all[from + j] = URL.createObjectURL(new Blob([bytes], { type }));
        });
        return null;
      },
      set,
      k,
      chunk,
      mime,
    );
  }
}

/**
 * A floor: the same rows as a plain table, in the editor's scrolling box's
 * place, hidden until shown; row i's three photo cells show pictures 3i to
 * 3i + 2 of the set `pictures` (the rows with photos).
 */
export async function injectFloor(app: RunningApp, id: string, rows: DrawnRow[], pictures: string): Promise<void> {
  await app.run(
    (all: DrawnRow[], sel: string, boxId: string, set: string, photoRows: number) => {
      const urls = (window as unknown as { __benchPictures: Record<string, string[]> }).__benchPictures[set];
      const r = (document.querySelector(sel) as HTMLElement).getBoundingClientRect();
      const box = document.createElement('div');
      box.id = boxId;
      Object.assign(box.style, {
        position: 'fixed',
        left: `${r.left}px`,
        top: `${r.top}px`,
        width: `${r.width}px`,
        height: `${r.height}px`,
        overflow: 'auto',
        zIndex: '1000',
        background: '#111',
        color: '#eee',
        font: '14px sans-serif',
        display: 'none',
      });
      const table = document.createElement('table');
      // The editor's pitch: 72 px rows, 2 px apart.
      Object.assign(table.style, { borderSpacing: '0 2px', width: '100%' });
      const body = table.createTBody();
      all.forEach((row, i) => {
        const tr = body.insertRow();
        tr.style.height = '72px';
        for (const v of [String(i + 1), ...row.texts]) tr.insertCell().textContent = v;
        for (let n = 0; n < 3; n++) {
          const td = tr.insertCell();
          td.style.width = '110px';
          if (i >= photoRows) continue;
          const img = document.createElement('img');
          img.src = urls[3 * i + n];
          img.alt = '';
          Object.assign(img.style, { width: '110px', height: '62px', objectFit: 'cover', display: 'block' });
          td.appendChild(img);
        }
      });
      box.appendChild(table);
      document.body.appendChild(box);
      return null;
    },
    rows,
    EDITOR_BOX,
    id,
    pictures,
    PHOTO_ROWS,
  );
}

/** Shows one side alone: the editor (null), or a floor over it with the editor taken out of the page's layout. */
export async function showSide(app: RunningApp, floorId: string | null, floorIds: string[]): Promise<void> {
  await app.run(
    async (shown: string | null, all: string[]) => {
      (document.getElementById('root') as HTMLElement).style.display = shown ? 'none' : '';
      for (const id of all) (document.getElementById(id) as HTMLElement).style.display = id === shown ? 'block' : 'none';
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      return null;
    },
    floorId,
    floorIds,
  );
}

interface Pass {
  /** Each notch: from its event time to the first painted frame after it that moved the list. */
  latencies: number[];
  /** Between painted frames that moved the list. */
  gaps: number[];
  /** Per moved frame: the scroll's handlers (the page's own work, run in the scroll event), style and layout, the rest to the painted frame. */
  handlers: number[];
  layout: number[];
  paint: number[];
  notches: number;
  moved: number;
  /** From the list at rest to every picture in view drawn (0 when they all were). */
  filled: number;
  ms: number;
}

/**
 * One pass from `fromRow` of `sel`: the notches from the X server with the
 * pointer over the list, timed in the page. A frame counts as painted when a
 * task queued in its animation-frame callback runs. Then, once the list is
 * at rest, how long until every picture in view is drawn.
 */
export async function pass(app: RunningApp, win: string, sel: string, fromRow: number): Promise<Pass> {
  const began = Date.now();
  await app.run(
    async (s: string, row: number) => {
      const box = document.querySelector(s) as HTMLElement | null;
      if (!box) throw new Error(`no ${s} in the page`);
      // The row's top at the top of the box (the editor's bars take their room above it).
      box.scrollTop = row * 74;
      await new Promise((done) => setTimeout(done, 400));
      const state = { latencies: [] as number[], frames: [] as number[], handlers: [] as number[], layout: [] as number[], paint: [] as number[], notches: 0, top0: box.scrollTop };
      let waiting: number[] = [];
      let last = box.scrollTop;
      let handlersFrom = 0;
      const onWheel = (e: WheelEvent) => {
        const now = performance.now();
        state.notches++;
        waiting.push(e.timeStamp > 0 && e.timeStamp <= now ? e.timeStamp : now);
      };
      // Capturing at the window: before the box's own listeners.
      const onScrollFirst = (e: Event) => {
        if (e.target === box) handlersFrom = performance.now();
      };
      // Added last on the box: after its own listeners.
      const onScroll = () => {
        if (box.scrollTop === last) return;
        const handlers = performance.now() - handlersFrom;
        last = box.scrollTop;
        const these = waiting;
        waiting = [];
        requestAnimationFrame(() => {
          const t0 = performance.now();
          // Style and layout now, so what follows the frame's callbacks is paint (pictures decoded with it).
          void box.getBoundingClientRect();
          void (document.body as HTMLElement).offsetHeight;
          const t1 = performance.now();
          const c = new MessageChannel();
          c.port1.onmessage = () => {
            const t = performance.now();
            state.frames.push(t);
            state.handlers.push(handlers);
            state.layout.push(t1 - t0);
            state.paint.push(t - t1);
            for (const w0 of these) state.latencies.push(t - w0);
            // Closed once heard: open channels slow every later frame of the page.
            c.port1.close();
            c.port2.close();
          };
          c.port2.postMessage(null);
        });
      };
      window.addEventListener('wheel', onWheel, { capture: true, passive: true });
      window.addEventListener('scroll', onScrollFirst, { capture: true, passive: true });
      box.addEventListener('scroll', onScroll, { passive: true });
      (window as unknown as { __benchScroll: unknown }).__benchScroll = {
        state,
        stop: () => {
          window.removeEventListener('wheel', onWheel, { capture: true });
          window.removeEventListener('scroll', onScrollFirst, { capture: true });
          box.removeEventListener('scroll', onScroll);
        },
      };
      return null;
    },
    sel,
    fromRow,
  );
  const step = (what: string) => process.env.QVN_BENCH_STEPS && process.stderr.write(`[${what} ${Date.now() - began}] `);
  step('armed');
  const at = await app.run((s: string) => {
    const r = (document.querySelector(s) as HTMLElement).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, sel);
  const g = Object.fromEntries(xdo(app, 'getwindowgeometry', '--shell', win).split('\n').map((l) => l.split('=') as [string, string]));
  const x = Math.round(Number(g.X) + at.x);
  const y = Math.round(Number(g.Y) + at.y);
  // Off the spot first: a synchronous move to where the pointer already is waits for a move that never comes.
  xdo(app, 'mousemove', '--sync', String(x + 20), String(y + 20));
  xdo(app, 'mousemove', '--sync', String(x), String(y));
  step('pointer');
  await sleep(300);
  xdo(app, 'click', '--repeat', String(NOTCHES), '--delay', String(NOTCH_MS), '5');
  step('notches');
  // Until the list has come to rest; then until every picture in view is drawn.
  const got = await app.run(
    async (s: string, guard: number) => {
      const box = document.querySelector(s) as HTMLElement;
      const w = window as unknown as {
        __benchScroll: { state: { latencies: number[]; frames: number[]; handlers: number[]; layout: number[]; paint: number[]; notches: number; top0: number }; stop(): void };
      };
      const end = performance.now() + guard;
      for (let top = -1, still = 0; still < 3; ) {
        if (performance.now() > end) throw new Error(`the list did not come to rest within ${guard} ms`);
        await new Promise((done) => setTimeout(done, 150));
        if (box.scrollTop === top) still++;
        else (still = 0), (top = box.scrollTop);
      }
      w.__benchScroll.stop();
      const rest = performance.now();
      const restAfter = rest - (end - guard);
      const b = box.getBoundingClientRect();
      const inView = (el: Element) => {
        const r = el.getBoundingClientRect();
        return r.bottom > b.top && r.top < b.bottom && r.width > 0;
      };
      // A photo cell in view that waits for its picture, or a picture not decoded yet.
      const blank = () =>
        Array.from(box.querySelectorAll('.qvn-photo-cell[data-qvn-picture="pending"]')).some(inView) ||
        Array.from(box.querySelectorAll('img')).some((i) => inView(i) && !(i.complete && i.naturalWidth > 0));
      while (blank()) {
        if (performance.now() > end) throw new Error(`pictures in view still blank ${guard} ms after the notches`);
        await new Promise((done) => setTimeout(done, 10));
      }
      const decoded = Promise.all(Array.from(box.querySelectorAll('img')).filter(inView).map((i) => i.decode().catch(() => undefined)));
      if ((await Promise.race([decoded.then(() => true), new Promise((done) => setTimeout(() => done(false), guard))])) === false) {
        throw new Error(`pictures in view not decoded ${guard} ms after the notches`);
      }
      const filled = performance.now() - rest;
      const { latencies, frames, handlers, layout, paint, notches, top0 } = w.__benchScroll.state;
      const gaps = frames.slice(1).map((t, i) => t - frames[i]);
      return { latencies, gaps, handlers, layout, paint, notches, moved: box.scrollTop - top0, filled, restAfter };
    },
    sel,
    REST_GUARD_MS,
  );
  step(`rest after ${got.restAfter.toFixed(0)}, filled ${got.filled.toFixed(0)}`);
  return { ...got, ms: Date.now() - began };
}

const fmt = (name: string, xs: number[]) =>
  xs.length === 0
    ? `${name.padEnd(34)} no values`
    : `${name.padEnd(34)} median ${median(xs).toFixed(1).padStart(6)} ms  (min ${Math.min(...xs).toFixed(1)}, max ${Math.max(...xs).toFixed(1)}, ${xs.length} values)`;

interface Side {
  name: string;
  /** null: the editor. */
  floor: string | null;
}

/** `runs` passes of each side, in turns, after one warm-up pass of each. */
export async function scrollBench(runs: number): Promise<void> {
  const t0 = Date.now();
  const files = photoFiles();
  const small = cellSizedFiles(files);
  const folders = userWithDocuments();
  const path = join(folders.documents, 'Bench scroll.tessary');
  writeFileSync(path, await scrollShow());
  const app = await startApp({ folders, args: [path], readySelector: null });
  try {
    // A loaded machine takes a while to open a large show.
    await app.waitFor(() => document.querySelector('.qvn-editor') !== null, { timeoutMs: 180000 });
    const win = await prepareWindow(app);
    await clickOn(app, 'button[data-qvn-tab="fixtures"]');
    await app.waitFor((n: number) => !!document.querySelector(`.qvn-tile-grid[data-qvn-shown="${n}"] .qvn-tile .qvn-photo-cell`), { timeoutMs: 180000 }, ROWS);
    await sleep(1500);
    // A profile by taking parts away: QVN_BENCH_PROFILE, a JSON list of [name, style sheet]; each laid over the page in turn for `runs` editor passes.
    if (process.env.QVN_BENCH_PROFILE) {
      const variants = JSON.parse(process.env.QVN_BENCH_PROFILE) as [string, string][];
      for (const stretch of [{ name: 'rows with photos', from: 0 }, { name: 'rows without photos', from: PLAIN_FROM }].filter((_, k) => !Number(process.env.QVN_BENCH_STRETCH) || k + 1 === Number(process.env.QVN_BENCH_STRETCH))) {
        console.log(`profile over ${stretch.name}: median of each moved frame, in the page`);
        for (const [label, sheet] of variants) {
          await app.run((text: string) => {
            document.getElementById('bench-profile')?.remove();
            const style = document.createElement('style');
            style.id = 'bench-profile';
            style.textContent = text;
            document.head.appendChild(style);
            return null;
          }, sheet);
          const ps: Pass[] = [];
          for (let i = 0; i < runs; i++) ps.push(await pass(app, win, EDITOR_BOX, stretch.from));
          const all = (k: 'latencies' | 'gaps' | 'paint') => median(ps.flatMap((p) => p[k])).toFixed(1);
          console.log(`  ${label.padEnd(40)} notch → frame ${all('latencies')} · gap ${all('gaps')} · paint ${all('paint')} ms`);
        }
      }
      return;
    }
    // The editor alone in the web view: its memory with the first screen drawn, then through a pass over the photos.
    const pid = app.programPid();
    if (pid) {
      // The photos in view drawn (a row laid out below the view may wait for its picture until it is scrolled to).
      await app.waitFor(photosInViewDrawn, { timeoutMs: 60000 }, EDITOR_BOX);
      await sleep(5000);
      console.log(`memory of the program's process tree with FIXTURES open at the top: ${treeByProcess(pid)}`);
      const memory = sampleTreeRss(pid);
      await pass(app, win, EDITOR_BOX, 0);
      const peak = memory.stop();
      await sleep(5000);
      console.log(`memory of the program's process tree through one pass over the photos: peak ${(peak / 2 ** 20).toFixed(0)} MiB; 5 s after ${treeByProcess(pid)}`);
    }
    // Screens with pictures take a while to draw on a loaded machine: a few per call.
    const rows = await drawnRows(app, ROWS, 3);
    if (rows.some((r) => r.texts.length === 0)) throw new Error('some rows were never drawn while scrolling through the list');
    // The floors' pictures: the show's photos as its file holds them, and the same scaled to the cell beforehand.
    await sendPictures(app, 'photos', files, 'image/jpeg');
    await sendPictures(app, 'cell', small, 'image/png');
    const floors = [
      { id: 'bench-scroll-floor', pictures: 'photos', name: 'HTML table, the photos' },
      { id: 'bench-scroll-floor-cell', pictures: 'cell', name: 'HTML table, cell-sized pictures' },
    ];
    for (const f of floors) await injectFloor(app, f.id, rows, f.pictures);
    process.stderr.write(`set-up done at ${((Date.now() - t0) / 1000).toFixed(0)} s\n`);
    const ids = floors.map((f) => f.id);
    console.log(`set-up ${((Date.now() - t0) / 1000).toFixed(0)} s`);
    console.log(`continuous scroll: ${runs} passes of each side over each stretch, ${NOTCHES} wheel notches ${NOTCH_MS} ms apart; ${PHOTOS} photos on rows 1–${PHOTO_ROWS} of ${ROWS}`);
    const stretches = [
      { name: 'rows with photos (from row 1)', from: 0, sides: [{ name: 'editor', floor: null }, ...floors.map((f) => ({ name: f.name, floor: f.id }))] as Side[] },
      // No pictures there: one floor, the one whose rows above hold cell-sized pictures, as the editor's do
      // (the one with whole photos above gave this stretch anything from 23 to 124 ms from run to run).
      { name: `rows without photos (from row ${PLAIN_FROM + 1})`, from: PLAIN_FROM, sides: [{ name: 'editor', floor: null }, { name: 'HTML table', floor: floors[1].id }] as Side[] },
    ];
    // For a profile by taking parts away: QVN_BENCH_EDITOR_CSS (a style sheet laid over the page), QVN_BENCH_STRETCH (1 or 2: that stretch alone).
    const css = process.env.QVN_BENCH_EDITOR_CSS;
    if (css) {
      console.log(`style laid over the editor: ${css}`);
      await app.run((text: string) => {
        const style = document.createElement('style');
        style.textContent = text;
        document.head.appendChild(style);
        return null;
      }, css);
    }
    const only = Number(process.env.QVN_BENCH_STRETCH) || 0;
    // Both themes by default: their tiles are drawn in other colours, and a look may cost more in one. QVN_BENCH_THEMES=dark (or light) runs one.
    const themes = (process.env.QVN_BENCH_THEMES ?? 'dark,light').split(',').filter(Boolean);
    const runsOf = themes.flatMap((theme) => stretches.filter((_, k) => !only || k + 1 === only).map((stretch) => ({ theme, ...stretch })));
    for (const { theme, name: stretchName, from, sides } of runsOf) {
      const name = `${theme} theme, ${stretchName}`;
      await app.run((t: string) => {
        document.documentElement.setAttribute('data-theme', t);
        return null;
      }, theme);
      const began = Date.now();
      const got = new Map<Side, Pass[]>(sides.map((s) => [s, []]));
      for (let i = -1; i < runs; i++) {
        // Sides take turns going first: the one that goes first may decode pictures another then draws.
        const k = (i + 1) % sides.length;
        for (const side of [...sides.slice(k), ...sides.slice(0, k)]) {
          const at = Date.now();
          process.stderr.write(`  pass ${i + 1}/${runs} ${side.name} … `);
          await showSide(app, side.floor, ids);
          const p = await pass(app, win, side.floor ? `#${side.floor}` : EDITOR_BOX, from);
          process.stderr.write(`${Date.now() - at} ms\n`);
          if (i >= 0) got.get(side)!.push(p);
        }
      }
      await showSide(app, null, ids);
      const all = (ps: Pass[], k: 'latencies' | 'gaps' | 'handlers' | 'layout' | 'paint') => ps.flatMap((p) => p[k]);
      const passMs = [...got.values()].flat().map((p) => p.ms);
      console.log(`${name}: ${((Date.now() - began) / 1000).toFixed(0)} s, ${median(passMs).toFixed(0)} ms a pass`);
      for (const [side, ps] of got) console.log(`  ${side.name}: moved ${median(ps.map((p) => p.moved))} px on ${median(ps.map((p) => p.notches))} notches seen`);
      const editor = got.get(sides[0])!;
      console.log('  notch → first painted frame that moved the list');
      for (const [side, ps] of got) console.log(fmt(`    ${side.name}`, all(ps, 'latencies')));
      for (const [side, ps] of got)
        if (side.floor) console.log(`    ratio against ${side.name}: ${(median(all(editor, 'latencies')) / median(all(ps, 'latencies'))).toFixed(2)} (goal: at most 1.50)`);
      console.log('  gap between painted frames while scrolling');
      for (const [side, ps] of got) console.log(fmt(`    ${side.name}`, all(ps, 'gaps')));
      for (const [side, ps] of got) if (side.floor) console.log(`    ratio against ${side.name}: ${(median(all(editor, 'gaps')) / median(all(ps, 'gaps'))).toFixed(2)} (goal: at most 1.20)`);
      console.log('  a moved frame, in the page: scroll handlers · style and layout · paint (pictures decoded with it)');
      for (const [side, ps] of got)
        console.log(
          `    ${side.name.padEnd(30)} ${median(all(ps, 'handlers')).toFixed(1)} · ${median(all(ps, 'layout')).toFixed(1)} · ${median(all(ps, 'paint')).toFixed(1)} ms (medians)`,
        );
      console.log('  list at rest → every picture in view drawn');
      for (const [side, ps] of got) console.log(fmt(`    ${side.name}`, ps.map((p) => p.filled)));
    }
    console.log(`continuous scroll in all ${((Date.now() - t0) / 1000).toFixed(0)} s`);
  } finally {
    await app.close();
    removeFolders(folders);
  }
}
