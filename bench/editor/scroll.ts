// The continuous-scroll part of bench/editor (see run.mjs).
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { normalizePackage, type PhotoRef } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { median } from '../lib/stats.mjs';
import { photoSet } from '../lib/photoSet';
import { removeFolders, sleep, startApp, type RunningApp } from '../../tests/e2e/harness';
import { clickOn } from '../../tests/e2e/input';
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
const FLOOR_ID = 'bench-scroll-floor';
export const FLOOR_BOX = `#${FLOOR_ID}`;

export async function scrollShow(): Promise<Uint8Array> {
  const files = photoSet(PHOTOS);
  const ref = (k: number): PhotoRef => ({ base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([readFileSync(files[k])], { type: 'image/jpeg' }) });
  const fixtures = rig((i) => (i < PHOTO_ROWS ? [ref(3 * i), ref(3 * i + 1), ref(3 * i + 2), null, null, null] : undefined));
  const pkg = normalizePackage({ show: { title: 'Bench scroll' }, fixtures, presets: [], cues: [] } as never);
  return (await buildPackage(pkg, { photoSource: blobPhotoSource })).data;
}

/** The floor: the same rows and pictures as a plain table, in the editor's scrolling box's place; hidden until shown. */
export async function injectFloor(app: RunningApp, rows: DrawnRow[]): Promise<void> {
  await app.run(
    (all: DrawnRow[], sel: string, id: string) => {
      const r = (document.querySelector(sel) as HTMLElement).getBoundingClientRect();
      const box = document.createElement('div');
      box.id = id;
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
        for (const src of row.pictures) {
          const td = tr.insertCell();
          td.style.width = '110px';
          if (!src) continue;
          const img = document.createElement('img');
          img.src = src;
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
    FLOOR_ID,
  );
}

/** Shows one side alone: the editor, or the floor over it with the editor taken out of the page's layout. */
export async function showSide(app: RunningApp, floor: boolean): Promise<void> {
  await app.run(
    async (f: boolean, id: string) => {
      (document.getElementById('root') as HTMLElement).style.display = f ? 'none' : '';
      (document.getElementById(id) as HTMLElement).style.display = f ? 'block' : 'none';
      await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
      return null;
    },
    floor,
    FLOOR_ID,
  );
}

interface Pass {
  /** Each notch: from its event time to the first painted frame after it that moved the list. */
  latencies: number[];
  /** Between painted frames that moved the list. */
  gaps: number[];
  notches: number;
  moved: number;
}

/**
 * One pass from the top of `sel`: the notches from the X server with the
 * pointer over the list, timed in the page. A frame counts as painted when a
 * task queued in its animation-frame callback runs.
 */
export async function pass(app: RunningApp, win: string, sel: string, fromRow: number): Promise<Pass> {
  await app.run(
    async (s: string, row: number) => {
      const box = document.querySelector(s) as HTMLElement | null;
      if (!box) throw new Error(`no ${s} in the page`);
      // The row's top at the top of the box (the editor's bars take their room above it).
      box.scrollTop = row * 74;
      await new Promise((done) => setTimeout(done, 400));
      const state = { latencies: [] as number[], frames: [] as number[], notches: 0, top0: box.scrollTop };
      let waiting: number[] = [];
      let last = box.scrollTop;
      const onWheel = (e: WheelEvent) => {
        const now = performance.now();
        state.notches++;
        waiting.push(e.timeStamp > 0 && e.timeStamp <= now ? e.timeStamp : now);
      };
      const onScroll = () => {
        if (box.scrollTop === last) return;
        last = box.scrollTop;
        const these = waiting;
        waiting = [];
        requestAnimationFrame(() => {
          const c = new MessageChannel();
          c.port1.onmessage = () => {
            const t = performance.now();
            state.frames.push(t);
            for (const t0 of these) state.latencies.push(t - t0);
          };
          c.port2.postMessage(null);
        });
      };
      window.addEventListener('wheel', onWheel, { capture: true, passive: true });
      box.addEventListener('scroll', onScroll, { passive: true });
      (window as unknown as { __benchScroll: unknown }).__benchScroll = {
        state,
        stop: () => {
          window.removeEventListener('wheel', onWheel, { capture: true });
          box.removeEventListener('scroll', onScroll);
        },
      };
      return null;
    },
    sel,
    fromRow,
  );
  const at = await app.run((s: string) => {
    const r = (document.querySelector(s) as HTMLElement).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, sel);
  const g = Object.fromEntries(xdo(app, 'getwindowgeometry', '--shell', win).split('\n').map((l) => l.split('=') as [string, string]));
  xdo(app, 'mousemove', '--sync', String(Math.round(Number(g.X) + at.x)), String(Math.round(Number(g.Y) + at.y)));
  await sleep(300);
  xdo(app, 'click', '--repeat', String(NOTCHES), '--delay', String(NOTCH_MS), '5');
  // Until the list has come to rest.
  return app.run(async (s: string) => {
    const box = document.querySelector(s) as HTMLElement;
    const w = window as unknown as { __benchScroll: { state: { latencies: number[]; frames: number[]; notches: number; top0: number }; stop(): void } };
    for (let top = -1, still = 0; still < 3; ) {
      await new Promise((done) => setTimeout(done, 150));
      if (box.scrollTop === top) still++;
      else (still = 0), (top = box.scrollTop);
    }
    w.__benchScroll.stop();
    const { latencies, frames, notches, top0 } = w.__benchScroll.state;
    const gaps = frames.slice(1).map((t, i) => t - frames[i]);
    return { latencies, gaps, notches, moved: box.scrollTop - top0 };
  }, sel);
}

const fmt = (name: string, xs: number[]) =>
  `${name.padEnd(14)} median ${median(xs).toFixed(1).padStart(6)} ms  (min ${Math.min(...xs).toFixed(1)}, max ${Math.max(...xs).toFixed(1)}, ${xs.length} values)`;

/** `runs` passes of each side, in turns, after one warm-up pass of each. */
export async function scrollBench(runs: number): Promise<void> {
  const folders = userWithDocuments();
  const path = join(folders.documents, 'Bench scroll.tessary');
  writeFileSync(path, await scrollShow());
  const app = await startApp({ folders, args: [path], readySelector: null });
  try {
    // A loaded machine takes a while to open a large show.
    await app.waitFor(() => document.querySelector('.qvn-editor') !== null, { timeoutMs: 180000 });
    const win = await prepareWindow(app);
    await clickOn(app, 'button[data-qvn-tab="fixtures"]');
    await app.waitFor((n: number) => !!document.querySelector(`.qvn-tile-grid[data-qvn-shown="${n}"] .qvn-tile img`), { timeoutMs: 180000 }, ROWS);
    await sleep(1500);
    // Screens with pictures take a while to draw on a loaded machine: a few per call.
    const rows = await drawnRows(app, ROWS, 3);
    if (rows.some((r) => r.texts.length === 0)) throw new Error('some rows were never drawn while scrolling through the list');
    if (rows.slice(0, PHOTO_ROWS).some((r) => r.pictures.some((p) => !p))) throw new Error('a row with photos was drawn without its pictures');
    await injectFloor(app, rows);
    const stretches = [
      { name: `rows with photos (from row 1)`, from: 0 },
      { name: `rows without photos (from row ${PLAIN_FROM + 1})`, from: PLAIN_FROM },
    ];
    console.log(`continuous scroll: ${runs} passes of each side over each stretch, ${NOTCHES} wheel notches ${NOTCH_MS} ms apart; ${PHOTOS} photos on rows 1–${PHOTO_ROWS} of ${ROWS}`);
    for (const { name, from } of stretches) {
      const sides = { editor: [] as Pass[], floor: [] as Pass[] };
      for (let i = -1; i < runs; i++) {
        // Sides take turns going first: the one that goes first decodes the pictures both then draw.
        for (const floor of i % 2 === 0 ? [true, false] : [false, true]) {
          await showSide(app, floor);
          const p = await pass(app, win, floor ? FLOOR_BOX : EDITOR_BOX, from);
          if (i >= 0) (floor ? sides.floor : sides.editor).push(p);
        }
      }
      await showSide(app, false);
      const all = (ps: Pass[], k: 'latencies' | 'gaps') => ps.flatMap((p) => p[k]);
      const e = { lat: all(sides.editor, 'latencies'), gaps: all(sides.editor, 'gaps') };
      const f = { lat: all(sides.floor, 'latencies'), gaps: all(sides.floor, 'gaps') };
      const moved = (ps: Pass[]) => median(ps.map((p) => p.moved));
      const notches = (ps: Pass[]) => median(ps.map((p) => p.notches));
      console.log(`${name}: editor moved ${moved(sides.editor)} px on ${notches(sides.editor)} notches seen, table ${moved(sides.floor)} px on ${notches(sides.floor)}`);
      console.log('  notch → first painted frame that moved the list');
      console.log(fmt('    editor', e.lat));
      console.log(fmt('    HTML table', f.lat));
      console.log(`    ratio ${(median(e.lat) / median(f.lat)).toFixed(2)} (goal: at most 1.50)`);
      console.log('  gap between painted frames while scrolling');
      console.log(fmt('    editor', e.gaps));
      console.log(fmt('    HTML table', f.gaps));
      console.log(`    ratio ${(median(e.gaps) / median(f.gaps)).toFixed(2)}`);
    }
  } finally {
    await app.close();
    removeFolders(folders);
  }
}
