// The measuring half of bench/grid (see run.mjs).
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { normalizePackage } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { areaRepaint, type Area } from '../lib/repaint';
import { median } from '../lib/stats.mjs';
import { removeFolders, sleep, startApp, type RunningApp } from '../../tests/e2e/harness';
import { chord, clickOn, elementCenter, KEY } from '../../tests/e2e/input';
import { userWithDocuments } from '../../tests/e2e/shows';

const ROWS = 500;
const SOURCE = 0;
const TARGET = 3;

async function show(): Promise<Uint8Array> {
  const fixtures = Array.from({ length: ROWS }, (_, i) => ({
    channel: String(i + 1),
    dmx: `1/${i + 1}`,
    type: i % 2 ? 'Fresnel' : 'Profile',
    position: `POS ${i}`,
    purpose: `purpose ${i}`,
    focus: `focus ${i}`,
    gel: 'L201',
  }));
  const pkg = normalizePackage({ show: { title: 'Bench' }, fixtures, presets: [], cues: [] } as never);
  return (await buildPackage(pkg, { photoSource: blobPhotoSource })).data;
}

/** Times from a release: to the animation-frame callback of the frame that shows the value, and to that frame painted. */
interface Timing {
  frame: number;
  painted: number;
}

/**
 * Arms the page: from the next pointer release to the first frame once
 * `selector` reads `text`. The animation-frame callback comes before the
 * frame's style, layout and paint; the frame counts as painted when a task
 * queued in that callback runs.
 */
async function arm(app: RunningApp, selector: string, text: string): Promise<void> {
  await app.run(
    (sel: string, want: string) => {
      const w = window as unknown as { __benchResult?: Promise<{ frame: number; painted: number }> };
      w.__benchResult = new Promise((done) => {
        let t0 = 0;
        const check = () => {
          if (t0 && document.querySelector(sel)?.textContent === want) {
            observer.disconnect();
            requestAnimationFrame(() => {
              const frame = performance.now() - t0;
              const c = new MessageChannel();
              c.port1.onmessage = () => {
                const result = { frame, painted: performance.now() - t0 };
                // Closed once heard: open channels slow every later frame of the page.
                c.port1.close();
                c.port2.close();
                done(result);
              };
              c.port2.postMessage(null);
            });
          }
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true, characterData: true });
        window.addEventListener(
          'pointerup',
          () => {
            t0 = performance.now();
            check();
          },
          { capture: true, once: true },
        );
      });
      return null;
    },
    selector,
    text,
  );
}

const result = (app: RunningApp): Promise<Timing> => app.run(() => (window as unknown as { __benchResult: Promise<Timing> }).__benchResult);

async function pointer(app: RunningApp, actions: Record<string, unknown>[]): Promise<void> {
  await app.session.command('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
  await app.session.command('DELETE', '/actions');
}

const field = (row: number) => `.qvn-tile[data-qvn-tile="${row}"] .qvn-field[data-qvn-col="position"]`;
const cell = (row: number) => `.qvn-cell[data-qvn-row="${row}"][data-qvn-cell="loc"]`;

async function gridDrop(app: RunningApp): Promise<Timing> {
  const a = await elementCenter(app, cell(SOURCE));
  const b = await elementCenter(app, cell(TARGET));
  await arm(app, field(TARGET), `POS ${SOURCE}`);
  await pointer(app, [
    { type: 'pointerMove', origin: 'viewport', x: a.x, y: a.y, duration: 0 },
    { type: 'pointerDown', button: 0 },
    { type: 'pause', duration: 320 },
    { type: 'pointerMove', origin: 'viewport', x: b.x, y: b.y, duration: 120 },
    { type: 'pointerUp', button: 0 },
  ]);
  const ms = await result(app);
  // One drop, one undo step: a single Ctrl+Z gives the row back.
  await sleep(300);
  await chord(app, [KEY.control], 'z');
  await app.waitFor((sel: string) => document.querySelector(sel)?.textContent === 'POS 3', { timeoutMs: 5000 }, field(TARGET));
  const source = await app.run((sel: string) => document.querySelector(sel)?.textContent ?? null, field(SOURCE));
  if (source !== `POS ${SOURCE}`) throw new Error(`undo changed the source row: ${source}`);
  return ms;
}

/** The part of the window the drop's undimming changes: the grid's tiles on screen. */
const veiledArea = (app: RunningApp): Promise<Area> =>
  app.run(() => {
    const grid = document.querySelector('.qvn-tile-grid')!.getBoundingClientRect();
    const tiles = Array.from(document.querySelectorAll('.qvn-tile-grid > .qvn-tile'), (t) => t.getBoundingClientRect()).filter((r) => r.bottom > 0 && r.top < innerHeight);
    const top = Math.max(0, Math.min(...tiles.map((r) => r.top)));
    const bottom = Math.min(innerHeight, Math.max(...tiles.map((r) => r.bottom)));
    return { left: Math.round(grid.left), top: Math.round(top), width: Math.round(grid.width), height: Math.round(bottom - top) };
  });

/**
 * The floor: the same rows as a plain HTML table over the program's page.
 * `dimmed` puts each cell on a panel of the tile's colours and gives it the
 * grid's drag look: while armed, every cell but the dropped column's is drawn at 28 %
 * (its colours mixed with the panel's, as the grid's veil draws it, with no
 * transparency layer), and the click that writes the value lifts it.
 */
async function injectTable(app: RunningApp, dimmed: boolean): Promise<void> {
  await app.run(
    (rows: number, dim: boolean) => {
      document.getElementById('bench-floor')?.remove();
      const box = document.createElement('div');
      box.id = 'bench-floor';
      Object.assign(box.style, { position: 'fixed', inset: '0', overflow: 'auto', zIndex: '1000', background: dim ? 'var(--tile-bg, #111)' : '#111', color: '#eee' });
      // A sheet of its own through the CSSOM: the page's policy may refuse a style element.
      const sheet = new CSSStyleSheet();
      sheet.replaceSync(`#bench-floor td { padding: 20px 12px }
        #bench-floor table.bench-panels td { background: var(--tile-cell, #222) }
        #bench-floor table.bench-dim td:not(:nth-child(4)) {
          color: color-mix(in srgb, #eee 28%, var(--tile-cell, #222));
          background: color-mix(in srgb, var(--tile-cell, #222) 28%, var(--tile-bg, #111));
        }`);
      document.adoptedStyleSheets = [...document.adoptedStyleSheets.filter((x) => !(x as { benchFloor?: boolean }).benchFloor), Object.assign(sheet, { benchFloor: true })];
      const table = document.createElement('table');
      if (dim) table.classList.add('bench-panels');
      for (let i = 0; i < rows; i++) {
        const tr = table.insertRow();
        for (const v of [String(i + 1), `1/${i + 1}`, i % 2 ? 'Fresnel' : 'Profile', `POS ${i}`, `purpose ${i}`, `focus ${i}`, 'L201']) tr.insertCell().textContent = v;
      }
      table.addEventListener('click', (e) => {
        const td = (e.target as Element).closest('td');
        if (td && td.cellIndex === 3) td.textContent = 'POS 0';
        if (dim) table.classList.remove('bench-dim');
      });
      box.appendChild(table);
      document.body.appendChild(box);
      return null;
    },
    ROWS,
    dimmed,
  );
}

async function tableClick(app: RunningApp, i: number, dimmed: boolean): Promise<Timing> {
  const sel = `#bench-floor tr:nth-child(${(i % 6) + 2}) td:nth-child(4)`;
  await app.run(
    (s: string, n: number, dim: boolean) => {
      document.querySelector(s)!.textContent = `POS ${n}`;
      if (dim) document.querySelector('#bench-floor table')!.classList.add('bench-dim');
      return null;
    },
    sel,
    (i % 6) + 1,
    dimmed,
  );
  // The dim is painted before the click, as the grid's is before the release.
  await app.run(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(null)))));
  const at = await elementCenter(app, sel);
  await arm(app, sel, 'POS 0');
  await pointer(app, [
    { type: 'pointerMove', origin: 'viewport', x: at.x, y: at.y, duration: 0 },
    { type: 'pointerDown', button: 0 },
    { type: 'pointerUp', button: 0 },
  ]);
  return result(app);
}

async function tableFloor(app: RunningApp, runs: number, dimmed: boolean): Promise<Timing[]> {
  await injectTable(app, dimmed);
  await sleep(300);
  const out: Timing[] = [];
  await tableClick(app, 0, dimmed);
  for (let i = 0; i < runs; i++) out.push(await tableClick(app, i + 1, dimmed));
  return out;
}

export async function run({ runs }: { runs: number }): Promise<void> {
  const folders = userWithDocuments();
  const path = join(folders.documents, 'Bench.tessary');
  writeFileSync(path, await show());
  const app = await startApp({ folders, args: [path], readySelector: null });
  try {
    // A loaded machine takes a while to open the show.
    await app.waitFor(() => document.querySelector('.qvn-editor') !== null, { timeoutMs: 120000 });
    await clickOn(app, 'button[data-qvn-tab="fixtures"]');
    // Only the rows near the viewport are drawn; the grid says how many it shows.
    await app.waitFor(
      (n: number, sel: string) => !!document.querySelector(`.qvn-tile-grid[data-qvn-shown="${n}"]`) && !!document.querySelector(sel),
      { timeoutMs: 60000 },
      ROWS,
      cell(TARGET),
    );
    await sleep(500);
    const grid: Timing[] = [];
    await gridDrop(app); // warm-up
    for (let i = 0; i < runs; i++) grid.push(await gridDrop(app));
    const area = await veiledArea(app);
    const gridArea = await areaRepaint(app, area, runs);
    const floor = await tableFloor(app, runs, false);
    const tableArea = await areaRepaint(app, area, runs);
    const dimFloor = await tableFloor(app, runs, true);
    const line = (what: string, xs: number[]) =>
      `${what} median ${median(xs).toFixed(1)} ms  (min ${Math.min(...xs).toFixed(1)}, max ${Math.max(...xs).toFixed(1)})  [${xs.map((x) => x.toFixed(0)).join(', ')}]`;
    console.log(`drag-to-copy on ${ROWS} fixtures, ${runs} runs; each drop was one undo step`);
    for (const [what, key] of [
      ['release → painted frame with the value', 'painted'],
      ['release → that frame\'s animation-frame callback (before its style, layout and paint)', 'frame'],
    ] as const) {
      const g = grid.map((t) => t[key]);
      const f = floor.map((t) => t[key]);
      const d = dimFloor.map((t) => t[key]);
      const goal = key === 'painted' ? ' (goal: at most 1.50)' : '';
      console.log(what);
      console.log(`  ${line('tile grid            ', g)}`);
      console.log(`  ${line('HTML table           ', f)}`);
      console.log(`  ${line('HTML table, dim lifted', d)}`);
      console.log(`  ratio to the plain table ${(median(g) / median(f)).toFixed(2)}`);
      console.log(`  ratio to the table whose dim the click lifts ${(median(g) / median(d)).toFixed(2)}${goal}`);
    }
    // Every pixel of the veiled area changes at the drop: what repainting it costs on each page, with no input.
    console.log(`for reference, the area the drop undims (${area.width}×${area.height} px) repainted, no input, no script → painted`);
    console.log(`  ${line('tile grid ', gridArea)}`);
    console.log(`  ${line('HTML table', tableArea)}`);
    console.log(`  the plain table's own repaint of that area is ${(median(tableArea) / median(floor.map((t) => t.painted))).toFixed(2)}× its one-cell floor`);
  } finally {
    await app.close();
    removeFolders(folders);
  }
}
