// The measuring half of bench/pickers (see run.mjs).
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { findGelsByNumber, fixtureCatalogue, gelCatalogue, matchesSearch } from '../../web/catalogues';
import { normalizePackage, type Fixture, type ShowPackage } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { WHOLE_SHADOWS_PENDING_ATTR } from '../../web/styles/wholeShadows';
import { BINARY, removeFolders, sleep, startApp, type RunningApp } from '../../tests/e2e/harness';
import { clickAt, clickOn, elementCenter, KEY, typeKeys } from '../../tests/e2e/input';
import { userWithDocuments } from '../../tests/e2e/shows';
import { areaRepaintInTurns, changeToPaint, TURN_REPAINTS, installPaintedSignal, type Area, type BenchChange, type PaintedSignal } from '../lib/repaint';
import { median } from '../lib/stats.mjs';

const BARE = join(BINARY, '..', 'qvn_bench_bare_window');
// The card box's repaint is a few milliseconds, and the page's clock counts whole
// milliseconds: at least this many turns in each window, so that its median holds from run to run.
const BOX_RUNS = 31;
// What the card's box costs apart: the card over nothing of the page, and the window with nothing shown.
const CARD_ALONE =
  '.qvn-editor-content{visibility:hidden !important}.qvn-picker-frame::after,.qvn-picker-frame.qvn-shadow::before{display:none !important}';
const PROGRAM_EMPTY = `${CARD_ALONE}.qvn-picker-backdrop{visibility:hidden !important}`;
const GEL = '.qvn-picker-card [data-qvn-gel]';
/** What the page shows when a path is done: `n` matches of `sel`, or any when `n` is ANY. */
interface Shown {
  sel: string;
  n: number;
}
const ANY = -1;
// The picker draws only the keys in view; its grid tells how many the search shows.
const keysShown = (n: number): Shown => ({ sel: `.qvn-picker-card [data-qvn-members-shown="${n}"] [data-qvn-member]`, n: ANY });
const text = (v: unknown) => (v === null || v === undefined ? '' : String(v));

/** One fixture per catalogue model and one group (of one, so its cell has a text to click). */
function showFixtures() {
  const fixtures: Record<string, string>[] = [];
  for (const b of fixtureCatalogue)
    for (const f of b.families)
      for (const m of f.models) {
        const i = fixtures.length;
        fixtures.push({ id: `f${i + 1}`, channel: String(i + 1), brand: b.brand, family: f.family, model: m.name, type: m.type, position: `POS ${i % 40}` });
      }
  return normalizePackage({
    show: { title: 'Bench pickers' },
    fixtures,
    groups: [{ id: 'g1', number: '1', name: 'ALL', description: '', members: ['f1'] }],
    presets: [],
    cues: [],
  } as never);
}

/** The digit and the letter with the most rows to show, so each path draws its most. */
function probes(fixtures: readonly Fixture[]) {
  const digit = [...'123456789'].map((d) => ({ d, n: findGelsByNumber(d).length })).sort((a, b) => b.n - a.n)[0];
  const fields = (f: Fixture) => [text(f.channel), text(f.position), text(f.type), text(f.name), text(f.purpose)];
  const letter = [...'abcdefghijklmnopqrstuvwxyz']
    .map((l) => ({ l, n: fixtures.filter((f) => matchesSearch(fields(f), l)).length }))
    .filter((x) => x.n < fixtures.length)
    .sort((a, b) => b.n - a.n)[0];
  return { digit: digit.d, gels: digit.n, letter: letter.l, matches: letter.n, fields };
}

/**
 * Arms the page: from the next `start` event (window, capture phase) to the
 * first frame painted once `selector` matches `count` elements. The frame
 * counts as painted when a task queued in its animation-frame callback runs.
 */
async function arm(app: RunningApp, start: string, selector: string, count: number): Promise<void> {
  await installPaintedSignal(app);
  await app.run(
    (ev: string, sel: string, n: number) => {
      const w = window as unknown as { __benchResult?: Promise<number> };
      w.__benchResult = new Promise<number>((done) => {
        let t0 = 0;
        let seen = false;
        const check = () => {
          const found = document.querySelectorAll(sel).length;
          if (seen || !t0 || (n < 0 ? found === 0 : found !== n)) return;
          seen = true;
          observer.disconnect();
          (window as unknown as PaintedSignal).__benchPainted((now) => done(now - t0));
        };
        const observer = new MutationObserver(check);
        observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
        window.addEventListener(
          ev,
          () => {
            t0 = performance.now();
            queueMicrotask(check);
          },
          { capture: true, once: true },
        );
      });
      return null;
    },
    start,
    selector,
    count,
  );
}

const result = (app: RunningApp) => app.run(() => (window as unknown as { __benchResult: Promise<number> }).__benchResult);
const shows = (app: RunningApp, { sel, n }: Shown) =>
  app.waitFor(
    (s: string, want: number) => {
      const found = document.querySelectorAll(s).length;
      return want < 0 ? found > 0 : found === want;
    },
    { timeoutMs: 60000 },
    sel,
    n,
  );

async function clickTimed(app: RunningApp, selector: string): Promise<void> {
  const { x, y } = await elementCenter(app, selector);
  await clickAt(app, Math.round(x), Math.round(y));
}

/** A set-up click, tried again when the driver drops it on a loaded machine. */
async function press(app: RunningApp, selector: string): Promise<void> {
  for (let i = 0; ; i++) {
    try {
      return await clickOn(app, selector);
    } catch (e) {
      if (i >= 2) throw e;
      await sleep(1000);
    }
  }
}

/** The GEL picker of the first tile, its number input focused. */
async function openGel(app: RunningApp): Promise<void> {
  await press(app, '[data-qvn-tile="0"] .qvn-field[data-qvn-col="gel"]');
  await press(app, '.qvn-picker-card input[aria-label="Filter number"]');
}

async function closeGel(app: RunningApp): Promise<void> {
  await typeKeys(app, KEY.escape);
  await app.waitFor(() => !document.querySelector('.qvn-picker-card'));
}

/** `runs` timings of `once` after one warm-up. */
async function timings(runs: number, once: () => Promise<number>): Promise<number[]> {
  await once();
  const out: number[] = [];
  for (let i = 0; i < runs; i++) out.push(await once());
  return out;
}

/** Keystroke → painted rows: type `key`, time it until `done` shows, then take it back and wait for `back`. */
const keyRun = (app: RunningApp, key: string, done: Shown, back: Shown) => async () => {
  await arm(app, 'keydown', done.sel, done.n);
  await typeKeys(app, key);
  const ms = await result(app);
  await typeKeys(app, KEY.backspace);
  await shows(app, back);
  await sleep(100);
  return ms;
};

/**
 * The card's own repaint, with no input and no React: the open GEL card made
 * 1 px taller (then back), timed to the painted frame. A digit that brings
 * candidates makes the card taller too, so this is paint any digit pays.
 */
async function cardGrowth(app: RunningApp, runs: number): Promise<number[]> {
  await app.run(() => {
    const card = document.querySelector<HTMLElement>('.qvn-picker-card')!;
    (window as unknown as BenchChange).__benchChange = (k) => {
      if (k % 2) card.style.removeProperty('height');
      else card.style.height = `${card.getBoundingClientRect().height + 1}px`;
    };
    return null;
  });
  const out = await changeToPaint(app, runs);
  await app.run(() => void document.querySelector<HTMLElement>('.qvn-picker-card')!.style.removeProperty('height'));
  return out;
}

/** A catalogue gel as the plain floors draw it, with the number it is found by. */
interface GelRow {
  code: string;
  name: string;
  sub: string;
  hex: string;
  key: string;
}

function gelRows(digit: string): GelRow[] {
  const rows = gelCatalogue.map((g) => ({ code: g.code, name: g.name, sub: `${g.brand} ${g.collection}`, hex: g.hex, key: '' }));
  // The key each gel is found by: the catalogue's own answer for every number asked here.
  for (const g of findGelsByNumber(digit)) rows.find((x) => x.code === g.code)!.key = digit;
  return rows;
}

/**
 * A plain GEL card: an input and, on each input, the gels of that number as
 * plain buttons below it, so the card grows as the picker's does. `at` lays
 * it over the page where the picker's card was, on a panel of the same
 * colours and border; without it, it goes into the bare window's body.
 */
function installPlainGelCard(rows: GelRow[], at: { left: number; top: number; width: number } | null): null {
  document.getElementById('bench-gel')?.remove();
  const card = document.createElement('div');
  card.id = 'bench-gel';
  if (at) {
    card.style.cssText = `position:fixed;left:${at.left}px;top:${at.top}px;width:${at.width}px;z-index:3000;box-sizing:border-box;padding:12px;` +
      'background:var(--popup-bg, #1b1b1b);color:var(--text, #eee);border:1px solid var(--tile-hair, #333);border-radius:10px;font:15px sans-serif';
  }
  const input = document.createElement('input');
  input.id = 'gel';
  const list = document.createElement('div');
  list.id = 'gel-list';
  list.style.cssText = `max-height:220px;overflow-y:auto;width:${at ? '100%' : '480px'}`;
  input.addEventListener('input', () => {
    const v = input.value;
    list.textContent = '';
    for (const g of rows.filter((r) => v !== '' && r.key === v)) {
      const b = document.createElement('button');
      b.dataset.g = g.code;
      b.style.cssText = 'width:100%;display:flex;align-items:center;gap:10px;padding:6px 8px;margin-bottom:4px';
      const sw = document.createElement('span');
      sw.style.cssText = `width:18px;height:18px;background:${g.hex}`;
      const top = document.createElement('span');
      top.textContent = `${g.code} · ${g.name}`;
      const sub = document.createElement('span');
      sub.textContent = g.sub;
      b.append(sw, top, sub);
      list.appendChild(b);
    }
  });
  // In the bare window the input and the list stand in the body itself, as they always have.
  if (at) {
    card.append(input, list);
    document.body.appendChild(card);
  } else document.body.append(input, list);
  return null;
}

/** `installPlainGelCard` as a script the page runs: its source, called with the rows and the place. */
const plainGelCardScript = `return (${installPlainGelCard.toString()})(arguments[0], arguments[1]);`;

interface Figures {
  gel: number[];
  /** The program only: see cardGrowth. */
  card?: number[];
  /** The open GEL card's box repainted, and the bare window's same rectangle in turns with it (areaRepaintInTurns); where it lies. */
  cardBox?: number[];
  cardBoxFloor?: number[];
  /** The same box in the same turns, with the page under the card, the dim and the card's shadow hidden: the card alone. */
  cardBoxAlone?: number[];
  /** The same box in the same turns, with nothing of the program's page shown: what any repaint there costs in this window. */
  cardBoxEmpty?: number[];
  /** The same box in the same turns in a bare window showing a copy of the program's window with no script (`windowCopy`). */
  cardBoxCopy?: number[];
  cardArea?: Area;
  /** The program's page under a plain card that grows as the picker's does, in place of the picker. */
  plainCard?: number[];
  open: number[];
  search: number[];
}

async function openShow(pkg: ShowPackage, name: string): Promise<{ app: RunningApp; folders: ReturnType<typeof userWithDocuments> }> {
  const folders = userWithDocuments();
  const path = join(folders.documents, `${name}.tessary`);
  writeFileSync(path, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
  const app = await startApp({ folders, args: [path], readySelector: null });
  // A loaded machine takes a while to open a large show.
  await app.waitFor(() => document.querySelector('.qvn-editor') !== null, { timeoutMs: 120000 }).catch(async (e) => {
    await app.close();
    throw e;
  });
  return { app, folders };
}

/** The program's window as it stands: its style sheets with their fonts inlined, its body without scripts, its root's attributes. */
interface WindowCopy {
  css: string;
  body: string;
  attrs: [string, string][];
}

async function windowCopy(app: RunningApp): Promise<WindowCopy> {
  // Shadow pictures still to be drawn would be copied in their pieces.
  await app.waitFor((attr: string) => !document.querySelector(`[${attr}]`), { timeoutMs: 20000 }, WHOLE_SHADOWS_PENDING_ATTR);
  return app.run(async () => {
    let css = '';
    for (const sheet of Array.from(document.styleSheets)) {
      let text = '';
      for (const rule of Array.from(sheet.cssRules)) text += `${rule.cssText}\n`;
      // A file's own references are relative to it.
      if (sheet.href) text = text.replace(/url\("(\.\/[^"]+)"\)/g, (_m, u: string) => `url("${new URL(u, sheet.href!).href}")`);
      css += text;
    }
    for (const url of new Set(Array.from(css.matchAll(/url\("([^"]+\.ttf)"\)/g), (m) => m[1]))) {
      const res = await fetch(url);
      if (!res.ok) throw new Error(`${url}: ${res.status}`);
      const bytes = new Uint8Array(await res.arrayBuffer());
      let bin = '';
      for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      css = css.split(url).join(`data:font/ttf;base64,${btoa(bin)}`);
    }
    const body = document.body.cloneNode(true) as HTMLElement;
    body.querySelectorAll('script').forEach((el) => el.remove());
    const live = document.body.querySelectorAll('input');
    body.querySelectorAll('input').forEach((el, i) => el.setAttribute('value', live[i].value));
    return { css, body: body.outerHTML, attrs: Array.from(document.documentElement.attributes, (a): [string, string] => [a.name, a.value]) };
  });
}

/** Puts `copy` in the bare window in place of its page, once its fonts are ready. */
async function showWindowCopy(app: RunningApp, copy: WindowCopy): Promise<void> {
  await app.run(async (c: WindowCopy) => {
    document.documentElement.innerHTML = `<head></head>${c.body}`;
    for (const [name, value] of c.attrs) document.documentElement.setAttribute(name, value);
    const style = document.createElement('style');
    style.textContent = c.css;
    document.head.appendChild(style);
    await document.fonts.ready;
    return null;
  }, copy);
}

async function measureProgram(runs: number, p: ReturnType<typeof probes>, show: ShowPackage, floorApp: RunningApp): Promise<Figures> {
  const total = show.fixtures.length;
  // GEL, on the first fixture of a small show: the candidates come from the catalogue, not the show.
  let gel: number[];
  let card: number[];
  let cardBox: number[];
  let cardBoxFloor: number[];
  let cardBoxAlone: number[];
  let cardBoxEmpty: number[];
  let cardBoxCopy: number[];
  let cardArea: Area;
  let plainCard: number[];
  {
    const { app, folders } = await openShow({ ...show, fixtures: show.fixtures.slice(0, 4), groups: [] }, 'Bench gel');
    try {
      await press(app, 'button[data-qvn-tab="fixtures"]');
      await shows(app, { sel: '.qvn-tile', n: 4 });
      await openGel(app);
      cardArea = await app.run(() => {
        const r = document.querySelector('.qvn-picker-card')!.getBoundingClientRect();
        return { left: Math.round(r.left), top: Math.round(r.top), width: Math.round(r.width), height: Math.round(r.height) };
      });
      await closeGel(app);
      // The digit in the picker and in the plain card in turns, the order swapped
      // each round, so that both are timed under the same load; round 0 warms up.
      const pickerRun = keyRun(app, p.digit, { sel: GEL, n: p.gels }, { sel: GEL, n: 0 });
      const plainRun = keyRun(app, p.digit, { sel: '#gel-list [data-g]', n: p.gels }, { sel: '#gel-list [data-g]', n: 0 });
      gel = [];
      plainCard = [];
      for (let i = 0; i <= runs; i++) {
        for (const which of i % 2 ? ['plain', 'picker'] : ['picker', 'plain']) {
          if (which === 'picker') {
            await openGel(app);
            // One digit untimed in each card first, as when all the runs were typed in one card.
            await pickerRun();
            const ms = await pickerRun();
            if (i > 0) gel.push(ms);
            await closeGel(app);
          } else {
            await app.session.executeSync(plainGelCardScript, [gelRows(p.digit), { left: cardArea.left, top: cardArea.top, width: cardArea.width }]);
            await press(app, '#bench-gel #gel');
            await plainRun();
            const ms = await plainRun();
            if (i > 0) plainCard.push(ms);
            await app.run(() => void document.getElementById('bench-gel')?.remove());
          }
        }
      }
      await openGel(app);
      card = await cardGrowth(app, runs);
      const copyApp = await startApp({ binary: BARE, readySelector: 'p' });
      try {
        await showWindowCopy(copyApp, await windowCopy(app));
        [cardBox, cardBoxAlone, cardBoxEmpty, cardBoxFloor, cardBoxCopy] = await areaRepaintInTurns(
          [{ app }, { app, sheet: CARD_ALONE }, { app, sheet: PROGRAM_EMPTY }, { app: floorApp }, { app: copyApp }],
          cardArea,
          Math.max(runs, BOX_RUNS),
        );
      } finally {
        await copyApp.close();
      }
    } catch (e) {
      console.error(app.output().slice(-3000));
      throw e;
    } finally {
      await app.close();
      removeFolders(folders);
    }
  }
  // The members picker of the group, in the whole show.
  const { app, folders } = await openShow(show, 'Bench pickers');
  try {
    await press(app, 'button[data-qvn-tab="groups"]');
    const members = '[data-qvn-tile="0"] .qvn-field[data-qvn-col="members"]';
    await app.waitFor((sel: string) => !!document.querySelector(sel), {}, members);
    const open = await timings(runs, async () => {
      await arm(app, 'pointerup', keysShown(total).sel, ANY);
      await clickTimed(app, members);
      const ms = await result(app);
      await typeKeys(app, KEY.escape);
      await app.waitFor(() => !document.querySelector('.qvn-picker-card'));
      await sleep(100);
      return ms;
    });
    await press(app, members);
    await shows(app, keysShown(total));
    await press(app, '.qvn-picker-card input[placeholder^="SEARCH"]');
    const search = await timings(runs, keyRun(app, p.letter, keysShown(p.matches), keysShown(total)));
    return { gel, card, cardBox, cardBoxFloor, cardBoxAlone, cardBoxEmpty, cardBoxCopy, cardArea, plainCard, open, search };
  } catch (e) {
    console.error(app.output().slice(-3000));
    throw e;
  } finally {
    await app.close();
    removeFolders(folders);
  }
}

/** The bare window with the plain rows of the floor in it, the GEL input focused. */
async function startFloor(p: ReturnType<typeof probes>, fixtures: readonly Fixture[]): Promise<RunningApp> {
  const app = await startApp({ binary: BARE, readySelector: 'p' });
  try {
    const rows = fixtures.map((f) => ({ ch: text(f.channel), loc: text(f.position), hay: p.fields(f).join(' ').toLowerCase() }));
    await app.run(() => {
      document.body.textContent = '';
      document.body.style.cssText = 'margin:0;background:#111;color:#eee;font:15px sans-serif';
      return null;
    });
    await app.session.executeSync(plainGelCardScript, [gelRows(p.digit), null]);
    await app.run(
      (fixtureRows: typeof rows) => {
        const box = (id: string) => {
          const d = document.createElement('div');
          d.id = id;
          document.body.appendChild(d);
          return d;
        };
        const memberKeys = (host: HTMLElement, list: typeof fixtureRows) => {
          host.textContent = '';
          for (const f of list) {
            const b = document.createElement('button');
            b.dataset.m = f.ch;
            b.style.cssText = 'display:flex;flex-direction:column;align-items:center;min-height:46px;padding:4px;min-width:0';
            const ch = document.createElement('span');
            ch.textContent = f.ch;
            const loc = document.createElement('span');
            loc.textContent = f.loc;
            b.append(ch, loc);
            host.appendChild(b);
          }
        };
        const opener = document.createElement('button');
        opener.id = 'open';
        opener.textContent = 'OPEN';
        document.body.appendChild(opener);
        opener.addEventListener('click', () => {
          document.getElementById('members')?.remove();
          const m = box('members');
          const search = document.createElement('input');
          search.id = 'search';
          const grid = document.createElement('div');
          grid.id = 'member-grid';
          grid.style.cssText = 'display:grid;grid-template-columns:repeat(auto-fill,minmax(64px,1fr));gap:5px;max-height:52vh;overflow-y:auto;width:900px';
          m.append(search, grid);
          memberKeys(grid, fixtureRows);
          search.addEventListener('input', () => {
            const q = search.value.toLowerCase();
            memberKeys(grid, fixtureRows.filter((f) => f.hay.includes(q)));
          });
        });
        return null;
      },
      rows,
    );
    await clickOn(app, '#gel');
    return app;
  } catch (e) {
    await app.close();
    throw e;
  }
}

/** The same rows built and filtered with plain DOM in the bare window (from startFloor). */
async function measureFloor(app: RunningApp, runs: number, p: ReturnType<typeof probes>, fixtures: readonly Fixture[]): Promise<Figures> {
  const rows = fixtures.map((f) => ({ hay: p.fields(f).join(' ').toLowerCase() }));
  const gel = await timings(runs, keyRun(app, p.digit, { sel: '#gel-list [data-g]', n: p.gels }, { sel: '#gel-list [data-g]', n: 0 }));
  const open = await timings(runs, async () => {
    await app.run(() => void document.getElementById('members')?.remove());
    await arm(app, 'pointerup', '#member-grid [data-m]', fixtures.length);
    await clickTimed(app, '#open');
    const ms = await result(app);
    await sleep(100);
    return ms;
  });
  await clickOn(app, '#search');
  const hits = rows.filter((r) => r.hay.includes(p.letter)).length;
  if (hits !== p.matches) console.log(`note: plain includes finds ${hits} rows for "${p.letter}", the picker's search ${p.matches}`);
  const search = await timings(
    runs,
    keyRun(app, p.letter, { sel: '#member-grid [data-m]', n: hits }, { sel: '#member-grid [data-m]', n: fixtures.length }),
  );
  return { gel, open, search };
}

const fmt = (xs: number[], digits = 1) => `[${xs.map((x) => x.toFixed(digits)).join(', ')}]`;

export async function run({ runs }: { runs: number }): Promise<void> {
  const show = showFixtures();
  const fixtures = show.fixtures;
  const p = probes(fixtures);
  // The bare window stays open beside the program, so that the card's box and
  // its rectangle there are repainted in turns, under the same load.
  const floorApp = await startFloor(p, fixtures);
  let real: Figures;
  let floor: Figures;
  try {
    real = await measureProgram(runs, p, show, floorApp);
    floor = await measureFloor(floorApp, runs, p, fixtures);
  } finally {
    await floorApp.close();
  }
  const line = (what: string, a: number[], b: number[], goal: number) => {
    console.log(`${what}`);
    console.log(`  program ms ${fmt(a)}`);
    console.log(`  floor   ms ${fmt(b)}`);
    console.log(`  median ${median(a).toFixed(1)} against ${median(b).toFixed(1)}: ratio ${(median(a) / median(b)).toFixed(2)} (goal: at most ${goal.toFixed(2)})`);
  };
  console.log(`pickers, ${runs} runs each; ${gelCatalogue.length} gels, ${fixtures.length} fixtures`);
  line(`GEL: digit "${p.digit}" → ${p.gels} painted candidates`, real.gel, floor.gel, 1.5);
  if (real.card) console.log(`  for reference, the card 1 px taller, no input, no React → painted: median ${median(real.card).toFixed(1)} ms ${fmt(real.card)}`);
  if (real.cardBox && real.cardBoxFloor && real.cardArea) {
    // A digit that makes the card grow repaints at least its whole box, shadow and what lies beneath aside.
    const { width, height } = real.cardArea;
    console.log(`  for reference, the card's box (${width}×${height} px) repainted, nothing changed, no input → painted (${real.cardBox.length} turns, each the mean of ${TURN_REPAINTS} repaints):`);
    console.log(`    program median ${median(real.cardBox).toFixed(2)} ms ${fmt(real.cardBox, 2)}`);
    console.log(`    floor   median ${median(real.cardBoxFloor).toFixed(2)} ms ${fmt(real.cardBoxFloor, 2)} (the bare window's same rectangle, open beside, in turns)`);
    console.log(`    ratio ${(median(real.cardBox) / median(real.cardBoxFloor)).toFixed(2)} (goal: at most 1.50)`);
    if (real.cardBoxAlone && real.cardBoxEmpty) {
      const part = (what: string, xs: number[]) =>
        console.log(`    ${what}: median ${median(xs).toFixed(2)} ms, ratio ${(median(xs) / median(real.cardBoxFloor!)).toFixed(2)} ${fmt(xs, 2)}`);
      console.log(`    where it goes, the same box in the same turns:`);
      part(`the card alone (the page under it, the dim and the card's shadow hidden)`, real.cardBoxAlone);
      part(`nothing of the program shown`, real.cardBoxEmpty);
      if (real.cardBoxCopy) {
        part(`a bare window showing a copy of this window: its styles, fonts and elements, no script`, real.cardBoxCopy);
        console.log(`    the program against that copy: ratio ${(median(real.cardBox) / median(real.cardBoxCopy)).toFixed(2)}`);
      }
    }
  }
  if (real.plainCard) line(`GEL beside a plain card that grows as the picker's does, over the same page: digit "${p.digit}" → ${p.gels} painted rows`, real.gel, real.plainCard, 1.5);
  line(`members: cell click → picker with ${fixtures.length} keys painted`, real.open, floor.open, 2);
  line(`members: letter "${p.letter}" → ${p.matches} painted keys`, real.search, floor.search, 2);
}
