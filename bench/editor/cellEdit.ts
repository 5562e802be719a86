// The cell-edit part of bench/editor (see run.mjs): on the generated shows of
// 500 to 10,000 fixtures, a PURPOSE cell is clicked, a text typed and Enter
// pressed; timed from Enter's event to the painted frame that shows the text
// stored and the editor open on the row below. Floor, in the same web view in
// the same run: the rows the program showed, as a plain table with a text
// field in the edited column, where Enter writes the field's text into its
// cell and moves the field into the cell below. QVN_BENCH_EDIT_SORT=1 edits
// with the list sorted by CHANNEL (the generated rigs' channels rise with the
// rows, so the order on screen stays the document's and the edited row stays put).
import { copyFileSync, linkSync, statSync } from 'node:fs';
import { loadavg } from 'node:os';
import { basename, join } from 'node:path';
import { median } from '../lib/stats.mjs';
import { sizedShowFile, sizesAsked } from '../lib/sizedShows';
import { removeFolders, sleep, startApp, type RunningApp } from '../../tests/e2e/harness';
import { chord, clickOn, KEY, typeKeys } from '../../tests/e2e/input';
import { userWithDocuments } from '../../tests/e2e/shows';
import { prepareWindow } from '../../tests/e2e/xwindow';

/** The rows edited, in turn: within the first screen, each with a row below it on screen. */
const EDITED = [1, 2, 3, 4, 5];
const FLOOR_BOX = '#bench-edit-floor';

const purposeField = (row: number) => `.qvn-tile[data-qvn-tile="${row}"] .qvn-field[data-qvn-col="purpose"]`;

interface Timing {
  /** To the end of the key's handlers (a listener on the window, where the key's handling ends). */
  handled: number;
  /** To the animation-frame callback of the frame that shows the result (before its style, layout and paint). */
  frame: number;
  /** The frame's style and layout, forced in its callback. */
  layout: number;
  /** To that frame painted: a task queued in its callback has run. */
  painted: number;
}

/**
 * Arms the page: from the next Enter's event time to the first frame in which
 * `done()` holds; `kind` says what holds once the edit is shown.
 */
async function arm(app: RunningApp, kind: 'grid' | 'floor', row: number, want: string): Promise<void> {
  await app.run(
    (k: string, r: number, text: string, floorBox: string) => {
      const w = window as unknown as { __benchResult?: Promise<{ handled: number; frame: number; layout: number; painted: number }> };
      const shown = (): boolean => {
        if (k === 'floor') {
          const rows = document.querySelectorAll(`${floorBox} tbody tr`);
          const cell = rows[r]?.querySelector('td.bench-edited');
          return !!cell && cell.textContent === text && !!rows[r + 1]?.querySelector('td.bench-edited input');
        }
        const field = document.querySelector(`.qvn-tile[data-qvn-tile="${r}"] .qvn-field[data-qvn-col="purpose"]`);
        const below = document.querySelector(`.qvn-tile[data-qvn-tile="${r + 1}"] textarea`);
        return !!field && field.textContent === text && !!below && document.activeElement === below;
      };
      w.__benchResult = new Promise((done) => {
        let t0 = 0;
        let handled = 0;
        let finished = false;
        const check = () => {
          if (!t0 || finished || !shown()) return;
          finished = true;
          observer.disconnect();
          requestAnimationFrame(() => {
            const frame = performance.now() - t0;
            // The frame's style and layout, made now: what is left to the painted frame is its paint.
            document.documentElement.getBoundingClientRect();
            const layout = performance.now() - t0 - frame;
            const c = new MessageChannel();
            c.port1.onmessage = () => {
              const result = { handled, frame, layout, painted: performance.now() - t0 };
              // Closed once heard: open channels slow every later frame of the page.
              c.port1.close();
              c.port2.close();
              done(result);
            };
            c.port2.postMessage(null);
          });
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
        const onKey = (e: KeyboardEvent) => {
          if (e.key !== 'Enter') return;
          window.removeEventListener('keydown', onKey, true);
          const now = performance.now();
          t0 = e.timeStamp > 0 && e.timeStamp <= now ? e.timeStamp : now;
          const end = () => {
            handled = performance.now() - t0;
            window.removeEventListener('keydown', end);
          };
          window.addEventListener('keydown', end);
          // Focus moves without a mutation: looked at again once the key's handlers have run.
          setTimeout(check, 0);
          queueMicrotask(check);
        };
        window.addEventListener('keydown', onKey, true);
      });
      return null;
    },
    kind,
    row,
    want,
    FLOOR_BOX,
  );
}

const result = (app: RunningApp): Promise<Timing> => app.run(() => (window as unknown as { __benchResult: Promise<Timing> }).__benchResult);

/** Lets the page come to rest: two frames, then a pause for the work they leave (autosave marks, tiles made ahead). */
async function rest(app: RunningApp): Promise<void> {
  await app.run(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(null)))));
  await sleep(400);
}

/** One edit on the grid: the PURPOSE field of `row` opened, its text replaced by `text`, Enter timed; then the next field closed. */
async function gridEdit(app: RunningApp, row: number, text: string): Promise<Timing> {
  await clickOn(app, purposeField(row));
  await app.waitFor((r: number) => document.activeElement === document.querySelector(`.qvn-tile[data-qvn-tile="${r}"] textarea`), {}, row);
  await chord(app, [KEY.control], 'a');
  await typeKeys(app, text);
  await app.waitFor((t: string) => (document.activeElement as HTMLTextAreaElement | null)?.value === t, {}, text);
  await rest(app);
  await arm(app, 'grid', row, text);
  await typeKeys(app, KEY.enter);
  const t = await result(app);
  // Escape closes the field Enter opened below, storing nothing.
  await typeKeys(app, KEY.escape);
  await app.waitFor(() => !document.querySelector('.qvn-tile-grid textarea'));
  await rest(app);
  return t;
}

/** What the program draws in the rows on screen, field by field: the floor's table holds the same texts. */
async function rowsOnScreen(app: RunningApp): Promise<{ texts: string[]; purpose: number }[]> {
  return app.run(() => {
    const out: { texts: string[]; purpose: number }[] = [];
    const box = document.querySelector('.qvn-table-scroller')!.getBoundingClientRect();
    for (const tile of document.querySelectorAll('.qvn-tile')) {
      const r = tile.getBoundingClientRect();
      if (r.bottom <= box.top || r.top >= box.bottom) continue;
      const fields = Array.from(tile.querySelectorAll('.qvn-field'));
      out.push({ texts: fields.map((f) => (f.textContent ?? '').trim()), purpose: fields.findIndex((f) => f.getAttribute('data-qvn-col') === 'purpose') });
    }
    return out;
  });
}

/** The floor over the page: a plain table of those rows, and the field that Enter writes into its cell. */
async function injectFloor(app: RunningApp, rows: { texts: string[]; purpose: number }[]): Promise<void> {
  await app.run(
    (given: { texts: string[]; purpose: number }[], sel: string) => {
      const box = document.createElement('div');
      box.id = sel.slice(1);
      Object.assign(box.style, { position: 'fixed', inset: '0', overflow: 'auto', zIndex: '1000', background: '#111', color: '#eee', font: '14px sans-serif' });
      const table = document.createElement('table');
      const body = table.createTBody();
      for (const row of given) {
        const tr = body.insertRow();
        row.texts.forEach((v, k) => {
          const td = tr.insertCell();
          td.textContent = v;
          td.style.padding = '20px 12px';
          if (k === row.purpose) td.classList.add('bench-edited');
        });
      }
      const input = document.createElement('input');
      const cells = () => Array.from(body.querySelectorAll('td.bench-edited'));
      (window as unknown as { __benchOpen: (r: number) => void }).__benchOpen = (r: number) => {
        const cell = cells()[r];
        input.value = cell.textContent ?? '';
        cell.textContent = '';
        cell.appendChild(input);
        input.focus();
        input.select();
      };
      input.addEventListener('keydown', (e) => {
        if (e.key === 'Escape') {
          const cell = input.parentElement!;
          input.remove();
          cell.textContent = input.value;
          return;
        }
        if (e.key !== 'Enter') return;
        e.preventDefault();
        const all = cells();
        const cell = input.parentElement!;
        const at = all.indexOf(cell);
        const text = input.value;
        input.remove();
        cell.textContent = text;
        const next = all[at + 1];
        if (!next) return;
        input.value = next.textContent ?? '';
        next.textContent = '';
        next.appendChild(input);
        input.focus();
        input.select();
      });
      box.append(table);
      // The floor is timed alone: the editor under it is taken out of the page's layout.
      (document.getElementById('root') as HTMLElement).style.display = 'none';
      document.body.appendChild(box);
      return null;
    },
    rows,
    FLOOR_BOX,
  );
}

/** One edit on the floor: the same typing and Enter; `row` counts the table's rows, which start at the first row on screen. */
async function floorEdit(app: RunningApp, row: number, text: string): Promise<Timing> {
  await app.run((r: number) => (window as unknown as { __benchOpen: (r: number) => void }).__benchOpen(r), row);
  await chord(app, [KEY.control], 'a');
  await typeKeys(app, text);
  await app.waitFor((t: string) => (document.activeElement as HTMLInputElement | null)?.value === t, {}, text);
  await rest(app);
  await arm(app, 'floor', row, text);
  await typeKeys(app, KEY.enter);
  const t = await result(app);
  await typeKeys(app, KEY.escape);
  await rest(app);
  return t;
}

interface SizeResult {
  fixtures: number;
  bytes: number;
  grid: Timing[];
  floor: Timing[];
  load: string;
}

const load = () => loadavg().map((l) => l.toFixed(2)).join(', ');

async function oneSize(fixtures: number, runs: number, sorted: boolean): Promise<SizeResult> {
  const file = await sizedShowFile(fixtures);
  const folders = userWithDocuments();
  const path = join(folders.documents, basename(file));
  try {
    linkSync(file, path);
  } catch {
    copyFileSync(file, path);
  }
  const app = await startApp({ folders, args: [path], readySelector: null });
  try {
    await app.waitFor(() => document.querySelector('.qvn-editor') !== null && !document.querySelector('.qvn-busy'), { timeoutMs: 300000 });
    await prepareWindow(app);
    await clickOn(app, 'button[data-qvn-tab="fixtures"]');
    await app.waitFor((n: number) => !!document.querySelector(`.qvn-tile-grid[data-qvn-shown="${n}"] .qvn-tile`), { timeoutMs: 120000 }, fixtures);
    // The first rows' photos and the rows around them, drawn once those are shown.
    await sleep(2000);
    if (sorted) {
      await clickOn(app, 'button', 'SORT');
      await clickOn(app, '[role="menuitem"]', 'CHANNEL');
      await app.waitFor(() => Array.from(document.querySelectorAll('button')).some((b) => (b.textContent ?? '').startsWith('CHANNEL ')));
      await sleep(500);
    }
    // QVN_BENCH_EDIT_CSS=<rules>: laid over the page before the edits, to find what a frame's paint costs.
    if (process.env.QVN_BENCH_EDIT_CSS) {
      await app.run((css: string) => {
        const style = document.createElement('style');
        style.textContent = css;
        document.head.appendChild(style);
        return null;
      }, process.env.QVN_BENCH_EDIT_CSS);
      await rest(app);
    }
    const startLoad = load();
    const grid: Timing[] = [];
    const floor: Timing[] = [];
    const label = (k: number) => `Edited ${fixtures} · ${k}`;
    await gridEdit(app, EDITED[0], label(0)); // warm-up
    for (let i = 0; i < runs; i++) grid.push(await gridEdit(app, EDITED[i % EDITED.length], label(i + 1)));
    // The first row on screen is row 0: the floor's table starts there too.
    const rows = await rowsOnScreen(app);
    await injectFloor(app, rows);
    await sleep(300);
    await floorEdit(app, EDITED[0], label(0));
    for (let i = 0; i < runs; i++) floor.push(await floorEdit(app, EDITED[i % EDITED.length], label(i + 1)));
    return { fixtures, bytes: statSync(file).size, grid, floor, load: `${startLoad} → ${load()}` };
  } finally {
    await app.close();
    removeFolders(folders);
  }
}

const line = (what: string, xs: number[]) =>
  `${what} median ${median(xs).toFixed(1).padStart(5)} ms  (min ${Math.min(...xs).toFixed(1)}, max ${Math.max(...xs).toFixed(1)})`;

/** The sizes in $QVN_BENCH_SIZES (default all), `runs` edits each. */
export async function cellEditBench(runs: number): Promise<void> {
  const sizes = sizesAsked();
  const sorted = process.env.QVN_BENCH_EDIT_SORT === '1';
  const results: SizeResult[] = [];
  for (const n of sizes) results.push(await oneSize(n, runs, sorted));
  console.log(`cell edit: PURPOSE typed, Enter → the painted frame with the text stored and the field below open; ${runs} edits each${sorted ? ', the list sorted by CHANNEL' : ''}`);
  for (const r of results) {
    const g = r.grid.map((t) => t.painted);
    const f = r.floor.map((t) => t.painted);
    console.log(`${r.fixtures} fixtures (${(r.bytes / 2 ** 20).toFixed(0)} MiB; load average ${r.load})`);
    const parts = (ts: Timing[]) =>
      `handlers done ${median(ts.map((t) => t.handled)).toFixed(1)}, the frame's callback ${median(ts.map((t) => t.frame)).toFixed(1)}, its style and layout ${median(ts.map((t) => t.layout)).toFixed(1)} ms`;
    console.log(`  ${line('editor     ', g)}   ${parts(r.grid)}`);
    console.log(`  ${line('HTML table ', f)}   ${parts(r.floor)}`);
    const frame = median(r.grid.map((t) => t.frame));
    console.log(`  ratio ${(median(g) / median(f)).toFixed(2)}; within a frame (16.7 ms): Enter → its frame ${frame <= 16.7 ? 'yes' : 'NO'}, → painted ${median(g) <= 16.7 ? 'yes' : 'NO'}`);
  }
  const at = (n: number) => results.find((r) => r.fixtures === n);
  const small = at(2000);
  const big = at(10000);
  if (small && big) {
    for (const [what, key] of [['its frame', 'frame'], ['that frame painted', 'painted']] as const) {
      const ratio = median(big.grid.map((t) => t[key])) / median(small.grid.map((t) => t[key]));
      console.log(`goal check, Enter → ${what}: 10,000 fixtures cost ${ratio.toFixed(2)}× what 2,000 do (goal ≤ 5: ${ratio <= 5 ? 'met' : 'NOT MET'}; ≤ 1.5: ${ratio <= 1.5 ? 'met' : 'not met'})`);
    }
  }
}
