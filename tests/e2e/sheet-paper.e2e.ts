// The sheet on paper and on a phone: a show of 300 fixtures with long
// Cyrillic texts printed by PRINT on A4 portrait and landscape (the shell's
// print into a PDF, QVN_TEST_PRINT_TO_PDF), read back with pdftotext; and the
// sheet EXPORT HTML wrote, opened in Chromium as a phone and as a desktop.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { chromium, type Browser, type CDPSession, type Page } from 'playwright-core';
import { normalizePackage } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { removeFolders, startApp, until, type RunningApp } from './harness';
import { clickOn } from './input';
import { userWithDocuments } from './shows';
import { answerDialog, switchToWindow } from './xwindow';

const TYPES = ['FRESNEL 1K', 'Прожектор профильный 750 Вт', 'Светодиодный заливающий прожектор', 'PAR 64 CP62', 'Следящий прожектор'];
const POSITIONS = ['Балкон 1, правая сторона', 'Портальная башня, левая сторона', 'Первая электрогалерея', 'FOH bridge', 'Боковая ложа бенуара'];
// A Latin capital A inside Cyrillic text, which is set in the Cyrillic faces.
const PLACES = ['над оркестровой ямой', 'за второй кулисой', 'Центральный софит', 'auditorium left', 'ложа A, правая'];
const PURPOSES = ['Контровой свет на авансцену', 'Заливка арьерсцены холодным', 'Key light for the duet', 'Выносной свет на просцениум'];
// Words whose letters the fonts draw as one ligature glyph: ff, ffi, fl, ff again.
const LIGATURE_FOCUS = ['cut off the pit rail', 'Colour Effects for the traffic scene', 'flood the floor, reflect off the flats', 'Diffuse the offstage spill'];
const LIGATURE_WORDS = ['off', 'Effects', 'traffic', 'flood', 'floor', 'reflect', 'flats', 'Diffuse', 'offstage'];
const FIXTURES = 300;

interface FixtureText {
  type: string;
  brand: string;
  position: string;
  place: string;
  purpose: string;
  focus: string;
}

function fixtureText(i: number): FixtureText {
  return {
    type: TYPES[i % TYPES.length],
    brand: i % 3 === 0 ? 'ETC Source Four 26°' : 'Светосила ПРО-1000',
    position: POSITIONS[i % POSITIONS.length],
    place: PLACES[i % PLACES.length],
    purpose: PURPOSES[i % PURPOSES.length],
    focus: i % 2 === 0 ? LIGATURE_FOCUS[(i / 2) % LIGATURE_FOCUS.length] : 'Фокус на центр сцены, шторки по порталу',
  };
}

/** Universe and address, a different pair for each fixture. */
const fixtureDmx = (i: number) => `${1 + Math.floor(i / 40)}.${(i % 40) * 12 + 1}`;

const squash = (t: string) => t.replace(/\s+/g, '').toUpperCase();

/** A JPEG of ImageMagick's making, 16:9. */
function jpeg(seed: number): Uint8Array {
  return execFileSync('convert', ['-size', '640x360', '-seed', String(seed), 'plasma:fractal', '-quality', '80', 'jpg:-']);
}

async function longTextShow(path: string): Promise<void> {
  const photo = (bytes: Uint8Array) => ({ base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([bytes as BlobPart], { type: 'image/jpeg' }) });
  const six = (...first: unknown[]) => [...first, ...Array(6 - first.length).fill(null)];
  const fixtures = Array.from({ length: FIXTURES }, (_, i) => {
    const t = fixtureText(i);
    const [brand, ...model] = t.brand.split(' ');
    return {
      channel: String(i + 1),
      dmx: fixtureDmx(i),
      type: t.type,
      brand,
      model: model.join(' '),
      position: t.position,
      locationPlaceName: t.place,
      gel: i % 4 === 0 ? 'L201' : '',
      purpose: t.purpose,
      focus: t.focus,
      photos: i < 3 ? six(photo(jpeg(i + 1)), photo(jpeg(i + 11))) : six(),
    };
  });
  const pkg = normalizePackage({
    show: { title: 'Гроза', theater: 'Малый театр', light_designer: 'Анна Ли', director: 'Борис Даль' },
    fixtures,
    presets: [{ number: '1', name: 'Тёплое утро', notes: 'Colour Effects on the cyc' }],
    cues: [{ number: '1', time: '3', action: 'Go', notes: 'cut off the pit rail before the overture' }],
  } as never);
  writeFileSync(path, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
}

/** Waits until the program's output holds `text` `times` times. */
const waitForOutput = (app: RunningApp, text: string, times: number) => until(() => app.output().split(text).length - 1 >= times, `"${text}" in the program's output`);

/** The PDF's text in the order it was drawn, a cell's lines one after another. */
const drawnText = (pdf: string) => execFileSync('pdftotext', ['-raw', pdf, '-']).toString();
const pageCount = (pdf: string) => Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf]).toString())![1]);

/** Each fixture's part of the drawn text: from its channel and DMX badge to the next fixture's. */
function fixtureParts(text: string): string[] {
  const heads = Array.from({ length: FIXTURES }, (_, i) => {
    const [u, a] = fixtureDmx(i).split('.');
    return text.indexOf(squash(`${String(i + 1).padStart(3, '0')}U${u.padStart(2, '0')}.A${a.padStart(3, '0')}`));
  });
  return heads.map((at, i) => (at < 0 ? '' : text.slice(at, i + 1 < FIXTURES && heads[i + 1] > at ? heads[i + 1] : undefined)));
}

const LABELS = ['ADDR', 'TYPE', 'LOCATION', 'GEL / GOBO', 'PURPOSE / FOCUS'];
const count = (hay: string, needle: string) => hay.split(squash(needle)).length - 1;

describe('PRINT of 300 fixtures with long Cyrillic texts', () => {
  let folders: ReturnType<typeof userWithDocuments>;
  let app: RunningApp;
  let show: string;
  const pdfs = new Map<string, string>();
  const shots = process.env.QVN_SCREENSHOT_DIR;
  beforeAll(async () => {
    folders = userWithDocuments();
    show = join(folders.documents, 'Гроза.tessary');
    await longTextShow(show);
    app = await startApp({ folders, windowManager: true, args: [show], env: { QVN_TEST_PRINT_TO_PDF: join(folders.home, 'sheet.pdf') } });
    await app.waitFor(() => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === 'PRINT'), { timeoutMs: 120000 });
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  /** PRINT in the top bar, the orientation in the dialog, its PRINT; the PDF, once the shell has written it. */
  async function printOn(orientation: 'PORTRAIT' | 'LANDSCAPE'): Promise<string> {
    const known = pdfs.get(orientation);
    if (known) return known;
    const pdf = join(folders.home, 'sheet.pdf');
    rmSync(pdf, { force: true });
    await switchToWindow(app, 'main');
    await clickOn(app, 'button', 'PRINT');
    await clickOn(app, '[role="dialog"] button', orientation);
    await clickOn(app, '[role="dialog"] button', 'PRINT');
    await waitForOutput(app, `print finished: ${pdf}`, pdfs.size + 1);
    const kept = join(folders.home, `sheet-${orientation.toLowerCase()}.pdf`);
    writeFileSync(kept, readFileSync(pdf));
    pdfs.set(orientation, kept);
    if (shots) {
      // The fixtures' first two pages (the photos, the head) and their last.
      mkdirSync(shots, { recursive: true });
      const pages = pageCount(kept);
      const first = Array.from({ length: pages }, (_, i) => i + 1).find((n) => squash(execFileSync('pdftotext', ['-f', String(n), '-l', String(n), kept, '-']).toString()).includes('FIXTURES·300'))!;
      for (const n of [first, first + 1, pages]) execFileSync('pdftoppm', ['-r', '90', '-png', '-f', String(n), '-l', String(n), kept, join(shots, `printed-a4-${orientation.toLowerCase()}`)]);
    }
    return kept;
  }

  it.each(['PORTRAIT', 'LANDSCAPE'] as const)('on A4 %s every fixture prints its type, location and purpose whole, and every corner label', async (orientation) => {
    const pdf = await printOn(orientation);
    expect(execFileSync('pdfinfo', [pdf]).toString()).toMatch(orientation === 'PORTRAIT' ? /Page size:\s+595 x 842 pts/ : /Page size:\s+842 x 595 pts/);
    const text = squash(drawnText(pdf));
    const parts = fixtureParts(text);
    const cut = parts.flatMap((part, i) => {
      const t = fixtureText(i);
      const missing = [t.type, t.brand, t.position, t.place, `${t.purpose} — ${t.focus}`].filter((v) => !part.includes(squash(v)));
      return missing.length ? [`fixture ${i + 1}: ${missing.join(' / ')}`] : [];
    });
    expect(cut.slice(0, 5), `${cut.length} fixtures cut`).toEqual([]);
    const fixtures = text.slice(text.indexOf('FIXTURES·300'));
    for (const label of LABELS) expect(count(fixtures, label), label).toBeGreaterThanOrEqual(FIXTURES);
  });

  it.each(['PORTRAIT', 'LANDSCAPE'] as const)('on A4 %s words of ligatures, and Latin letters among Cyrillic ones, keep their letters in the PDF text', async (orientation) => {
    const pdf = await printOn(orientation);
    const squashed = squash(drawnText(pdf));
    for (const phrase of [...LIGATURE_FOCUS, 'Colour Effects on the cyc', 'cut off the pit rail before the overture']) expect(squashed, phrase).toContain(squash(phrase));
    // The show's title is Cyrillic, so every footer line is set in the Cyrillic faces: cover, cues, presets, fixtures.
    expect(count(squashed, 'Гроза · Lighting Designer — Анна Ли'), 'footer lines').toBe(4);
    expect(count(squashed, 'UPDATE 0 · DRAFT'), 'revision stamps').toBe(4);
    // Across the landscape's wide cells no word is broken: each stands whole between blanks, as pdftotext reads them.
    if (orientation === 'LANDSCAPE') {
      const words = new Set(execFileSync('pdftotext', [pdf, '-']).toString().split(/[\s,.—]+/));
      for (const word of LIGATURE_WORDS) expect(words.has(word), word).toBe(true);
    }
  });
});

describe('the sheet EXPORT HTML wrote, in Chromium', () => {
  let folders: ReturnType<typeof userWithDocuments>;
  let app: RunningApp;
  let browser: Browser;
  let sheet: string;
  const shots = process.env.QVN_SCREENSHOT_DIR;
  beforeAll(async () => {
    folders = userWithDocuments();
    const show = join(folders.documents, 'Гроза.tessary');
    await longTextShow(show);
    app = await startApp({ folders, windowManager: true, args: [show] });
    await app.waitFor(() => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === 'EXPORT HTML'), { timeoutMs: 120000 });
    sheet = join(folders.documents, 'sheet.html');
    await clickOn(app, 'button', 'EXPORT HTML');
    await clickOn(app, '[role="dialog"] button', 'EXPORT HTML');
    await answerDialog(app, 'Save File', ['key', 'ctrl+a'], ['type', '--delay', '10', sheet], ['key', 'Return']);
    // Whole once its end is written: the page's script closes the body.
    await until(() => existsSync(sheet) && readFileSync(sheet, 'utf8').trimEnd().endsWith('</html>'), 'the exported sheet');
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  });
  afterAll(async () => {
    await browser?.close();
    await app?.close();
    if (folders) removeFolders(folders);
  });

  interface Box {
    left: number;
    top: number;
    right: number;
    bottom: number;
  }
  /** Where an element lies, and the part of the layout the screen shows, in the layout's own coordinates. */
  const where = (page: Page, selector: string) =>
    page.evaluate((sel) => {
      const r = document.querySelector(sel)!.getBoundingClientRect();
      const v = window.visualViewport!;
      return {
        box: { left: r.left, top: r.top, right: r.right, bottom: r.bottom },
        screen: { left: v.offsetLeft, top: v.offsetTop, right: v.offsetLeft + v.width, bottom: v.offsetTop + v.height },
      };
    }, selector);
  const inside = (box: Box, screen: Box) => box.left >= screen.left - 1 && box.right <= screen.right + 1 && box.top >= screen.top - 1 && box.bottom <= screen.bottom + 1;
  /** A tap's click comes a moment after the finger lifts. */
  const viewerBecomes = (page: Page, open: boolean) => page.waitForFunction((o) => document.getElementById('lb')!.classList.contains('on') === o, open);

  async function open(page: Page, outside: string[]): Promise<void> {
    page.on('request', (r) => {
      if (!/^(file|data):/.test(r.url())) outside.push(r.url());
    });
    await page.goto(`file://${sheet}`);
    await page.evaluate(() => document.fonts.ready);
  }

  it('on a phone, a photo tapped after a pan opens where the screen shows, and a tap closes it', async () => {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    const outside: string[] = [];
    try {
      await open(page, outside);
      // The phone lays the sheet out at the paper's width and shows a part of it.
      expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeGreaterThan(700);
      const cdp = await context.newCDPSession(page);
      const photo = '#fixtures .pcell img';
      for (const palette of ['dark', 'light']) {
        if (palette === 'light') {
          // The theme button, as a finger finds it: panned to, then tapped.
          await panTo(page, cdp, '#themeBtn');
          const b = await where(page, '#themeBtn');
          await page.touchscreen.tap((b.box.left + b.box.right) / 2 - b.screen.left, (b.box.top + b.box.bottom) / 2 - b.screen.top);
          await page.waitForFunction(() => document.documentElement.getAttribute('data-theme') === 'light');
        }
        await panTo(page, cdp, photo);
        const p = await where(page, photo);
        // Panned: the screen shows a part of the layout away from its left edge.
        expect(p.screen.left).toBeGreaterThan(100);
        await page.touchscreen.tap((p.box.left + p.box.right) / 2 - p.screen.left, (p.box.top + p.box.bottom) / 2 - p.screen.top);
        await viewerBecomes(page, true);
        await page.waitForFunction(() => (document.getElementById('lbimg') as HTMLImageElement).complete);
        const big = await where(page, '#lbimg');
        expect(inside(big.box, big.screen), JSON.stringify(big)).toBe(true);
        expect(big.box.right - big.box.left).toBeGreaterThan((big.screen.right - big.screen.left) / 2);
        if (shots) await page.screenshot({ path: join(shots, `phone-viewer-${palette}.png`) });
        await page.touchscreen.tap((big.box.left + big.box.right) / 2 - big.screen.left, (big.box.top + big.box.bottom) / 2 - big.screen.top);
        await viewerBecomes(page, false);
      }
      expect(outside).toEqual([]);
    } finally {
      await context.close();
    }
  });

  it('on a desktop, the photo opens in the middle of the window and a click closes it', async () => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    const outside: string[] = [];
    try {
      await open(page, outside);
      const photo = '#fixtures .pcell img';
      for (const palette of ['dark', 'light']) {
        if (palette === 'light') await page.click('#themeBtn');
        // Scrolled down to the photo with the wheel, a turn at a time: the sheet scrolls smoothly.
        for (let i = 0; i < 200; i++) {
          const at = await where(page, photo);
          if (inside(at.box, at.screen)) break;
          await page.mouse.wheel(0, Math.sign(at.box.top - at.screen.top) * 400);
          await screenAtRest(page);
        }
        const p = await where(page, photo);
        expect(inside(p.box, p.screen)).toBe(true);
        await page.mouse.click((p.box.left + p.box.right) / 2, (p.box.top + p.box.bottom) / 2);
        await viewerBecomes(page, true);
        await page.waitForFunction(() => (document.getElementById('lbimg') as HTMLImageElement).complete);
        const big = await where(page, '#lbimg');
        expect(inside(big.box, big.screen)).toBe(true);
        expect(Math.abs((big.box.left + big.box.right) / 2 - 640)).toBeLessThan(10);
        expect(Math.abs((big.box.top + big.box.bottom) / 2 - 400)).toBeLessThan(10);
        if (shots) await page.screenshot({ path: join(shots, `desktop-viewer-${palette}.png`) });
        await page.mouse.click((big.box.left + big.box.right) / 2, (big.box.top + big.box.bottom) / 2);
        await viewerBecomes(page, false);
      }
      expect(outside).toEqual([]);
    } finally {
      await context.close();
    }
  });
});

/**
 * Waits until what the screen shows has stopped moving for ten frames: a
 * drag may fling on, and a tap during a fling only stops it.
 */
function screenAtRest(page: Page): Promise<unknown> {
  return page.evaluate(
    () =>
      new Promise<void>((done) => {
        const v = window.visualViewport!;
        const at = () => `${v.offsetLeft},${v.offsetTop},${window.scrollX},${window.scrollY},${v.scale}`;
        let last = at();
        let still = 0;
        const frame = () => {
          const now = at();
          still = now === last ? still + 1 : 0;
          last = now;
          if (still >= 10) done();
          else requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      }),
  );
}

/**
 * Pans the phone's screen with a finger until the element lies in what it
 * shows: touch drags of at most a third of the screen each, toward the
 * element's middle.
 */
async function panTo(page: Page, cdp: CDPSession, selector: string): Promise<void> {
  for (let i = 0; i < 100; i++) {
    const { acrossX, acrossY, dx, dy, w, h } = await page.evaluate((sel) => {
      const r = document.querySelector(sel)!.getBoundingClientRect();
      const v = window.visualViewport!;
      const [left, top] = [v.offsetLeft, v.offsetTop];
      return {
        acrossX: r.left >= left + 8 && r.right <= left + v.width - 8,
        acrossY: r.top >= top + 8 && r.bottom <= top + v.height - 8,
        dx: (r.left + r.right) / 2 - (left + v.width / 2),
        dy: (r.top + r.bottom) / 2 - (top + v.height / 2),
        w: v.width,
        h: v.height,
      };
    }, selector);
    if (acrossX && acrossY) return;
    // One way at a time: a slanting drag keeps to its main way, as a finger's does.
    const step = (d: number, room: number) => Math.max(-room / 3, Math.min(room / 3, d));
    const [mx, my] = acrossX ? [0, step(dy, h)] : [step(dx, w), 0];
    const at = (k: number) => [{ x: w / 2 - mx * k, y: h / 2 - my * k }];
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
    for (let k = 1; k <= 10; k++) await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(k / 10) });
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await screenAtRest(page);
  }
  throw new Error(`could not pan to ${selector}`);
}
