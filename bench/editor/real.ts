// The measuring half of bench/editor (see run.mjs).
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { normalizePackage } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { median } from '../lib/stats.mjs';
import { removeFolders, sleep, startApp, type RunningApp } from '../../tests/e2e/harness';
import { chord, clickOn, KEY, typeKeys } from '../../tests/e2e/input';
import { userWithDocuments } from '../../tests/e2e/shows';
import { prepareWindow } from '../../tests/e2e/xwindow';
import { drawnRows, EDITOR_BOX, rig, ROWS } from './rows';
import { cellEditBench } from './cellEdit';
import { scrollBench } from './scroll';

// One keystroke each run, from an empty query; each narrows the list to a part of it.
const KEYS = ['k', 'z', 'y', '6', 'h'];

async function show(): Promise<Uint8Array> {
  const pkg = normalizePackage({ show: { title: 'Bench' }, fixtures: rig(), presets: [], cues: [] } as never);
  return (await buildPackage(pkg, { photoSource: blobPhotoSource })).data;
}

type Probe = 'search' | 'floorSearch' | 'scroll';

/**
 * Arms the page: from the next key press (its event time) to the frame after
 * the page shows the result: for a search, the input holds `text` and the list
 * shows as many rows as its count says; for a scroll, the box has moved.
 */
async function arm(app: RunningApp, probe: Probe, text: string, box: string): Promise<void> {
  await app.run(
    (kind: string, want: string, boxSel: string) => {
      const w = window as unknown as { __benchResult?: Promise<{ ms: number; shown: number }> };
      w.__benchResult = new Promise((done) => {
        let t0 = 0;
        let finished = false;
        const scroller = document.querySelector(boxSel) as HTMLElement;
        const top0 = scroller.scrollTop;
        // The count beside SEARCH…, and the grid's own: the rows under them are drawn in the same commit.
        const counted = (): number | null => {
          const m = /^(\d+) \/ \d+$/.exec((document.querySelector('.qvn-search')?.parentElement?.querySelector('span')?.textContent ?? '').trim());
          const grid = scroller.querySelector('.qvn-tile-grid')?.getAttribute('data-qvn-shown');
          return m && grid === m[1] ? Number(m[1]) : null;
        };
        // A row is drawn at the middle of the box, not a gap.
        const landed = (): boolean => {
          const r = scroller.getBoundingClientRect();
          const at = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return !!at && !at.classList.contains('qvn-tile-gap') && !!at.closest('.qvn-tile-grid, tr');
        };
        const shown = (): number | null => {
          if (kind === 'scroll') return scroller.scrollTop !== top0 && landed() ? 1 : null;
          const input = scroller.querySelector(kind === 'search' ? 'input.qvn-search' : 'input') as HTMLInputElement | null;
          if (!input || input.value !== want) return null;
          if (kind === 'search') {
            // Only the rows near the viewport are drawn: the first screenful (or all, when fewer).
            const n = counted();
            const tiles = scroller.querySelectorAll('.qvn-tile').length;
            return n !== null && tiles >= Math.min(n, 8) && tiles <= n ? n : null;
          }
          const count = Number(scroller.querySelector('#bench-count')?.textContent ?? -1);
          return scroller.querySelectorAll('tbody tr:not([hidden])').length === count ? count : null;
        };
        const check = () => {
          if (!t0 || finished) return;
          const n = shown();
          if (n === null) return;
          finished = true;
          observer.disconnect();
          document.removeEventListener('scroll', check, true);
          requestAnimationFrame(() => done({ ms: performance.now() - t0, shown: n }));
        };
        const observer = new MutationObserver(check);
        observer.observe(scroller, { subtree: true, childList: true, characterData: true, attributes: true });
        document.addEventListener('scroll', check, true);
        window.addEventListener(
          'keydown',
          (e) => {
            const now = performance.now();
            t0 = e.timeStamp > 0 && e.timeStamp <= now ? e.timeStamp : now;
            queueMicrotask(check);
          },
          { capture: true, once: true },
        );
      });
      return null;
    },
    probe,
    text,
    box,
  );
}

const result = (app: RunningApp) => app.run(() => (window as unknown as { __benchResult: Promise<{ ms: number; shown: number }> }).__benchResult);

const FLOOR_BOX = '#bench-floor';

/** Types one key into the focused search field and times it; then empties the field again. */
async function searchKey(app: RunningApp, probe: 'search' | 'floorSearch', box: string, key: string, all: number): Promise<{ ms: number; shown: number }> {
  await arm(app, probe, key, box);
  await typeKeys(app, key);
  const r = await result(app);
  await chord(app, [KEY.control], 'a');
  await typeKeys(app, KEY.backspace);
  await app.waitFor(
    (sel: string, n: number) => {
      const b = document.querySelector(sel)!;
      if ((b.querySelector('input') as HTMLInputElement).value !== '') return false;
      return b.querySelector('tbody')
        ? b.querySelectorAll('tbody tr:not([hidden])').length === n
        : !!b.querySelector(`.qvn-tile-grid[data-qvn-shown="${n}"] .qvn-tile`);
    },
    { timeoutMs: 60000 },
    box,
    all,
  );
  await sleep(300);
  return r;
}

/** One Page Down from the top of the box, timed. */
async function pageDown(app: RunningApp, box: string): Promise<number> {
  await app.run((sel: string) => {
    (document.querySelector(sel) as HTMLElement).scrollTop = 0;
    return null;
  }, box);
  await sleep(400);
  await arm(app, 'scroll', '', box);
  await typeKeys(app, KEY.pageDown);
  return (await result(app)).ms;
}

async function injectTable(app: RunningApp, rows: string[][]): Promise<void> {
  await app.run((texts: string[][]) => {
    const box = document.createElement('div');
    box.id = 'bench-floor';
    Object.assign(box.style, { position: 'fixed', inset: '0', overflow: 'auto', zIndex: '1000', background: '#111', color: '#eee', font: '14px sans-serif' });
    const bar = document.createElement('div');
    Object.assign(bar.style, { position: 'sticky', top: '0', background: '#222', padding: '8px' });
    const input = document.createElement('input');
    input.placeholder = 'SEARCH…';
    const count = document.createElement('span');
    count.id = 'bench-count';
    count.textContent = String(texts.length);
    bar.append(input, count);
    const table = document.createElement('table');
    const body = table.createTBody();
    const lower: string[] = [];
    for (const row of texts) {
      const tr = body.insertRow();
      for (const v of row) {
        const td = tr.insertCell();
        td.textContent = v;
        td.style.padding = '26px 12px';
      }
      lower.push(row.join(' ').toLowerCase());
    }
    input.addEventListener('input', () => {
      const q = input.value.toLowerCase();
      let n = 0;
      for (let i = 0; i < lower.length; i++) {
        const hit = lower[i].includes(q);
        body.rows[i].hidden = !hit;
        if (hit) n++;
      }
      count.textContent = String(n);
    });
    box.append(bar, table);
    // The floor is timed alone: the editor under it is taken out of the page's layout.
    (document.getElementById('root') as HTMLElement).style.display = 'none';
    document.body.appendChild(box);
    return null;
  }, rows);
}

const figures = (name: string, values: number[]) =>
  `${name.padEnd(12)} median ${median(values).toFixed(1).padStart(6)} ms  (min ${Math.min(...values).toFixed(1)}, max ${Math.max(...values).toFixed(1)})`;

export async function run({ runs }: { runs: number }): Promise<void> {
  // QVN_BENCH_PART=keys, =scroll or =edit runs one part alone.
  const part = process.env.QVN_BENCH_PART;
  if (!part || part === 'keys') await keysRun(runs);
  if (!part || part === 'scroll') await scrollBench(runs);
  if (!part || part === 'edit') await cellEditBench(runs);
}

async function keysRun(runs: number): Promise<void> {
  const folders = userWithDocuments();
  const path = join(folders.documents, 'Bench.tessary');
  writeFileSync(path, await show());
  const app = await startApp({ folders, args: [path], readySelector: '.qvn-editor' });
  try {
    await prepareWindow(app);
    await clickOn(app, 'button[data-qvn-tab="fixtures"]');
    await app.waitFor((n: number) => !!document.querySelector(`.qvn-tile-grid[data-qvn-shown="${n}"] .qvn-tile`), { timeoutMs: 120000 }, ROWS);
    await sleep(1500);
    const rows = (await drawnRows(app, ROWS)).map((r) => r.texts);
    if (rows.some((r) => r.length === 0)) throw new Error('some rows were never drawn while scrolling through the list');

    // The editor: SEARCH…, then Page Down on the list.
    await clickOn(app, 'input.qvn-search');
    const search: number[] = [];
    const shown: number[] = [];
    await searchKey(app, 'search', EDITOR_BOX, KEYS[0], ROWS); // warm-up
    for (let i = 0; i < runs; i++) {
      const r = await searchKey(app, 'search', EDITOR_BOX, KEYS[i % KEYS.length], ROWS);
      search.push(r.ms);
      shown.push(r.shown);
    }
    // A press on a row number gives the list the keys that scroll it.
    await clickOn(app, '.qvn-row-number[data-qvn-row="1"]');
    const scroll: number[] = [];
    await pageDown(app, EDITOR_BOX);
    for (let i = 0; i < runs; i++) scroll.push(await pageDown(app, EDITOR_BOX));

    // The floor in the same web view.
    await injectTable(app, rows);
    await sleep(500);
    await clickOn(app, `${FLOOR_BOX} input`);
    const floorSearch: number[] = [];
    const floorShown: number[] = [];
    await searchKey(app, 'floorSearch', FLOOR_BOX, KEYS[0], ROWS);
    for (let i = 0; i < runs; i++) {
      const r = await searchKey(app, 'floorSearch', FLOOR_BOX, KEYS[i % KEYS.length], ROWS);
      floorSearch.push(r.ms);
      floorShown.push(r.shown);
    }
    await clickOn(app, `${FLOOR_BOX} tbody tr:nth-child(2) td:nth-child(3)`);
    const floorScroll: number[] = [];
    await pageDown(app, FLOOR_BOX);
    for (let i = 0; i < runs; i++) floorScroll.push(await pageDown(app, FLOOR_BOX));

    console.log(`editor on ${ROWS} fixtures, ${runs} runs each: input event → next painted frame with its result`);
    console.log(`keystroke in SEARCH… (keys ${KEYS.join(', ')}; rows left: editor ${median(shown)}, table ${median(floorShown)} median)`);
    console.log(figures('  editor', search));
    console.log(figures('  HTML table', floorSearch));
    console.log(`  ratio ${(median(search) / median(floorSearch)).toFixed(2)} (goal: at most 1.50)`);
    console.log('Page Down');
    console.log(figures('  editor', scroll));
    console.log(figures('  HTML table', floorScroll));
    console.log(`  ratio ${(median(scroll) / median(floorScroll)).toFixed(2)} (goal: at most 1.50)`);
  } finally {
    await app.close();
    removeFolders(folders);
  }
}
