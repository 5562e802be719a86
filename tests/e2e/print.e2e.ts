// PRINT and EXPORT HTML on the real program: the sheet through the temporary
// folder, the print window and the shell's print command into a PDF
// (QVN_TEST_PRINT_TO_PDF), and the failures the print window shows.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { chromium } from 'playwright-core';
import { makeFolders, REPO_ROOT, removeFolders, sleep, startApp, until, type AppFolders, type PageWindow, type RunningApp } from './harness';
import { clickOn, findElement } from './input';
import { inkOf } from './pdfPages';
import { showFile, userWithDocuments } from './shows';
import { normalizePackage } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { answerDialog, pressUntilClosed, switchToWindow } from './xwindow';

const DIST = process.env.QVN_DIST_DIR ?? join(REPO_ROOT, 'build', 'dist');

/** The address of the built chunk of the export and print roads, for the page to import. */
function roadsChunk(): string {
  const name = readdirSync(join(DIST, 'assets')).find((n) => /^roads-.*\.js$/.test(n));
  if (!name) throw new Error(`no roads chunk in ${DIST}/assets`);
  return `./assets/${name}`;
}

/**
 * Builds a small show in the page (photos drawn on a canvas) and starts PRINT or EXPORT HTML on it,
 * without waiting: the outcome lands in window.__road ({ ok } or { err }).
 */
async function startRoad(app: RunningApp, road: 'printPackage' | 'exportSheetHtml', options: Record<string, unknown>, title = 'Focus Call'): Promise<void> {
  await app.run(pageRoad, roadsChunk(), road, options, title);
}

// Sent as source: the test runner would rewrite a dynamic import written in code.
const PAGE_ROAD = `async (chunk, road, options, title) => {
  const photo = (color) => {
    const c = document.createElement('canvas');
    c.width = 320;
    c.height = 180;
    const g = c.getContext('2d');
    g.fillStyle = color;
    g.fillRect(0, 0, 320, 180);
    return { base64: c.toDataURL('image/jpeg', 0.9).split(',')[1], mime: 'image/jpeg', ext: 'jpg' };
  };
  const six = (first = null, second = null, fifth = null) => [first, second, null, null, fifth, null];
  const row = (o) => ({ photos: six(), photoMarks: six(), notes: '', ...o });
  const pkg = {
    show: row({ id: 's', title, director: 'Bo Dahl', light_designer: 'Ann Lee', theater: 'Old Vic', photos: six(photo('#a33')) }),
    meta: { showId: 's', revision: 2, revisionAt: '2026-03-05T10:00:00Z', locked: true },
    fixtures: [
      row({ id: 'f1', channel: '7', dmx: '1.5', type: 'Profile Alpha', position: 'FOH', photos: six(photo('#3a3'), photo('#33a'), photo('#999')) }),
      row({ id: 'f2', channel: '8', dmx: '1.21', type: 'Wash Beta', position: 'LX1', photos: six(photo('#aa3')) }),
      row({ id: 'f3', channel: '9', type: 'Spot Gamma' }),
    ],
    presets: [row({ id: 'p1', number: '3', name: 'Warm state' })],
    cues: [row({ id: 'c1', number: 'Q 12', time: '3', action: 'Go cue 12' }), row({ id: 'c2', number: '14', time: '5' })],
    groups: [row({ id: 'g1', number: '1', name: 'Front', members: ['f1', 'f2'] })],
  };
  const roads = await import(chunk);
  window.__road = undefined;
  roads[road](pkg, options).then((v) => (window.__road = { ok: v ?? null }), (e) => (window.__road = { err: String(e) }));
}`;
const pageRoad = Object.assign((..._: unknown[]) => undefined, { toString: () => PAGE_ROAD });

async function printFromPage(app: RunningApp, options: Record<string, unknown>): Promise<void> {
  await startRoad(app, 'printPackage', options);
  expect(await app.waitFor(() => (window as unknown as { __road: unknown }).__road)).toEqual({ ok: null });
}

/** Waits until the program's output holds `text` at least `times` times. */
async function waitForOutput(app: RunningApp, text: string, ms = 120000, times = 1): Promise<void> {
  const until = Date.now() + ms;
  while (app.output().split(text).length - 1 < times) {
    if (Date.now() > until) throw new Error(`no "${text}" in the program's output:\n${app.output().slice(-2000)}`);
    await sleep(100);
  }
}

const pageText = (pdf: string, page: number) => execFileSync('pdftotext', ['-layout', '-f', String(page), '-l', String(page), pdf, '-']).toString();
const pageCount = (pdf: string) => Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf]).toString())![1]);
/** Where the words of a page start and end across it, and the page's width, in points. */
function textSpan(pdf: string, page: number): { left: number; right: number; width: number } {
  const xml = execFileSync('pdftotext', ['-bbox', '-f', String(page), '-l', String(page), pdf, '-']).toString();
  const width = Number(/<page width="([\d.]+)"/.exec(xml)![1]);
  const boxes = [...xml.matchAll(/xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"/g)].map((m) => [Number(m[1]), Number(m[2])]);
  return { left: Math.min(...boxes.map((b) => b[0])), right: Math.max(...boxes.map((b) => b[1])), width };
}

/** A section's first page fills the paper between its 12 mm side margins: its head has a word at each edge. */
function expectFullWidth(pdf: string, page: number): void {
  const margin = (12 / 25.4) * 72;
  const { left, right, width } = textSpan(pdf, page);
  expect(left).toBeGreaterThan(margin - 2);
  expect(left).toBeLessThan(margin + 8);
  expect(right).toBeGreaterThan(width - margin - 8);
  expect(right).toBeLessThan(width - margin + 2);
}

const printSheets = (tmp: string) => readdirSync(tmp).filter((n) => n.includes('-print-'));

interface SheetShown {
  photos: number;
  title: string;
  channels: string[];
  types: string[];
  cues: string[];
  credits: string[];
  sections: string[];
}

/** What the print window (the driver's current window) shows of the sheet. */
function sheetShown(app: RunningApp): Promise<SheetShown> {
  return app.run(() => ({
    photos: Array.from(document.images).filter((i) => i.id !== 'lbimg').length,
    title: document.querySelector('h1.af-title')!.textContent!,
    channels: Array.from(document.querySelectorAll('#fixtures .c-ch .ch')).map((e) => e.textContent!),
    types: Array.from(document.querySelectorAll('#fixtures .c-type .nval')).map((e) => e.textContent!),
    cues: Array.from(document.querySelectorAll('#cues .c-ch .ch')).map((e) => e.textContent!),
    credits: Array.from(document.querySelectorAll('.credit .name')).map((e) => e.textContent!),
    sections: Array.from(document.querySelectorAll('section.sheet[data-sec]')).map((e) => e.id),
  }));
}

/**
 * The PDF holds what the window shows: its title, credits, first channels,
 * types and cues, and every photo, and none of the print bar. Gives each
 * page's text without blanks, in capitals.
 */
function expectSheetOnPaper(file: string, shown: SheetShown): string[] {
  expect(shown.photos).toBeGreaterThan(0);
  const squashed = Array.from({ length: pageCount(file) }, (_, i) => pageText(file, i + 1).replace(/\s+/g, '').toUpperCase());
  const all = squashed.join('');
  const sq = (t: string) => t.replace(/\s+/g, '').toUpperCase();
  for (const t of [shown.title, ...shown.credits, ...shown.channels.slice(0, 5), ...shown.types.slice(0, 5), ...shown.cues.slice(0, 5)]) {
    expect(all).toContain(sq(t));
  }
  for (const absent of ['PAPER:', 'NEEDAFILE', 'CLOSE']) expect(all).not.toContain(absent);
  expect(execFileSync('pdfimages', ['-list', file]).toString().trim().split('\n').slice(2)).toHaveLength(shown.photos);
  return squashed;
}

describe('PRINT from the editor into a PDF', () => {
  let folders: AppFolders;
  let app: RunningApp;
  const pdf = () => join(folders.home, 'sheet.pdf');
  beforeAll(async () => {
    folders = makeFolders();
    app = await startApp({ folders, windowManager: true, env: { QVN_TEST_PRINT_TO_PDF: join(folders.home, 'sheet.pdf') } });
    await clickOn(app, '.qvn-demo-key');
    await findElement(app, 'button', 'PRINT');
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  /** The top bar's PRINT, then the dialog's keys and its PRINT. */
  async function printThroughDialog(...keys: string[]): Promise<void> {
    await switchToWindow(app, 'main');
    await clickOn(app, 'button', 'PRINT');
    for (const k of keys) await clickOn(app, '[role="dialog"] button', k);
    await clickOn(app, '[role="dialog"] button', 'PRINT');
  }

  it('the demo show on A4 landscape: cover and sections a page apart, photos inside, no print bar, no sheet left', async () => {
    await printThroughDialog();
    await waitForOutput(app, `print finished: ${pdf()}`);
    expect(execFileSync('pdfinfo', [pdf()]).toString()).toMatch(/Page size:\s+842 x 595 pts \(A4\)/);
    // What the print window shows is what must be on paper.
    await switchToWindow(app, 'print');
    // The window is narrower than A4 landscape: on screen the sheet is drawn to fit it, cut nowhere.
    expect(await app.waitFor(() => document.querySelector('.sheet') !== null && document.documentElement.scrollWidth <= window.innerWidth)).toBe(true);
    // The X server's picture: a driver's snapshot of this window could stall, and the next PRINT,
    // which destroys the window, took the program down inside the web view's automation with it.
    await app.run(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    screenShot(app, 'print-window-a4-landscape');
    const shown = await sheetShown(app);
    const squashed = expectSheetOnPaper(pdf(), shown);
    expect(squashed.join('\n')).not.toContain('PRINTTOFILE');
    // Each section on pages of its own, in order.
    const starts = shown.sections.map((sec) => squashed.findIndex((p) => p.includes(`${sec.toUpperCase()}·`)));
    expect(starts.every((i) => i > 0)).toBe(true);
    expect([...starts].sort((a, b) => a - b)).toEqual(starts);
    expect(new Set(starts).size).toBe(starts.length);
    // The cover (poster, title, credits, counts) is one page; every page is as wide as the paper allows.
    expect(starts[0]).toBe(1);
    for (const start of starts) expectFullWidth(pdf(), start + 1);
    expect(printSheets(folders.tmpDir)).toEqual([]);
    // The photos went to the print window through descriptors: no object was let go twice on the way.
    expect(app.output()).not.toMatch(/CRITICAL/);
  });

  it('Letter portrait gives 612 × 792; the second PRINT replaces the first window', async () => {
    execFileSync('rm', ['-f', pdf()]);
    await printThroughDialog('LETTER', 'PORTRAIT', 'TEXT ONLY');
    await waitForOutput(app, `print finished: ${pdf()}`, 120000, 2);
    expect(execFileSync('pdfinfo', [pdf()]).toString()).toMatch(/Page size:\s+612 x 792 pts \(letter\)/);
    const heads = Array.from({ length: pageCount(pdf()) }, (_, i) => i + 1).filter((p) => pageText(pdf(), p).replace(/\s+/g, '').includes('↑COVER'));
    expect(heads.length).toBeGreaterThan(0);
    expectFullWidth(pdf(), heads[0]);
    expect(execFileSync('pdfimages', ['-list', pdf()]).toString().trim().split('\n').slice(2)).toHaveLength(0);
    await switchToWindow(app, 'main');
    expect(await app.run(() => (window as unknown as PageWindow).__QVN__.invoke('plugin:window|window_list'))).toEqual(['main', 'print']);
    expect(printSheets(folders.tmpDir)).toEqual([]);
  });
});

describe('a print that fails after the hand-over', () => {
  let folders: AppFolders;
  let app: RunningApp;
  beforeAll(async () => {
    folders = makeFolders();
    app = await startApp({ folders, env: { QVN_TEST_PRINT_TO_PDF: join(folders.home, 'missing', 'folder', 'x.pdf') } });
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  it('shows "System print refused: …" in the print window', async () => {
    await printFromPage(app, {});
    await switchToWindow(app, 'print');
    const box = await app.waitFor(() => document.querySelector('.qvn-print-refused')?.textContent ?? '');
    expect(box).toMatch(/^System print refused: печать отказала: /);
    expect(existsSync(join(folders.home, 'missing'))).toBe(false);
  });
});

/**
 * xdotool on the app's X server. A search walks the window tree and fails with
 * BadWindow when a window goes while it looks (a closed dialog, a tooltip):
 * looking again is safe, a search changes nothing.
 */
function xdo(app: RunningApp, ...args: string[]): string {
  for (let attempt = 0; ; attempt++) {
    try {
      return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display }, timeout: 20000, stdio: ['ignore', 'pipe', 'pipe'] }).toString().trim();
    } catch (e) {
      const gone = /BadWindow/.test(String((e as { stderr?: Buffer }).stderr ?? ''));
      if (!(args[0] === 'search' && gone && attempt < 5)) throw e;
    }
  }
}

/** The GTK print dialog over the print window, once one is shown (xdotool ignores case, and the print window is called PRINT). */
function printDialogs(app: RunningApp): string[] {
  try {
    return xdo(app, 'search', '--onlyvisible', '--name', '^print$').split('\n').filter((w) => xdo(app, 'getwindowname', w) === 'Print');
  } catch {
    return []; // none yet, or one went during the search
  }
}
const printDialog = async (app: RunningApp) => (await until(() => printDialogs(app)[0], 'the print dialog'))!;

/**
 * Whether the dialog paints a chosen printer: the selection's blue across the
 * middle of the printer list, the top half of the dialog.
 */
function printerChosen(app: RunningApp, dialog: string): boolean {
  const g = Object.fromEntries(xdo(app, 'getwindowgeometry', '--shell', dialog).split('\n').map((l) => l.split('=')));
  const crop = `1x${Math.round(Number(g.HEIGHT) / 2)}+${Math.round(Number(g.WIDTH) * 0.6)}+0`;
  const pixels = execFileSync('import', ['-window', dialog, '-crop', crop, '-depth', '8', 'txt:-'], { env: { ...process.env, DISPLAY: app.display } }).toString();
  const blue = [...pixels.matchAll(/#([0-9A-F]{2})([0-9A-F]{2})([0-9A-F]{2})/gi)].filter(([, r, , b]) => parseInt(b, 16) > 120 && parseInt(b, 16) > parseInt(r, 16) + 60);
  return blue.length >= 10;
}

/**
 * In the print dialog, as a user: a click on the first printer (Print to
 * File, the only one here) until the list shows it chosen; Tab to its File
 * key and Space opens "Select a filename", where the path is typed; then the
 * dialog's Print key (Alt+P) until the dialog has closed.
 */
async function printToFileThroughDialog(app: RunningApp, file: string, beforePrint: () => void = () => undefined, shot?: string): Promise<void> {
  const dialog = await printDialog(app);
  // The list is the dialog's first widget: its first row lies 88 px down, below the list's head.
  await until(() => {
    xdo(app, 'mousemove', '--window', dialog, '90', '88', 'click', '1');
    return printerChosen(app, dialog);
  }, 'Print to File to be chosen');
  if (shot) screenShot(app, shot);
  xdo(app, 'key', 'Tab', 'space');
  await answerDialog(app, 'Select a filename', ['key', 'ctrl+a'], ['type', '--delay', '10', file], ['key', 'Return']);
  beforePrint();
  await pressUntilClosed(app, dialog, 'alt+p');
}

/** Waits until the PDF file is whole: written to its end mark and read back by poppler. */
async function wholePdf(file: string): Promise<void> {
  await until(() => {
    if (!existsSync(file) || !readFileSync(file, 'latin1').trimEnd().endsWith('%%EOF')) return false;
    try {
      return pageCount(file) > 0;
    } catch {
      return false;
    }
  }, `the PDF ${file}`);
}


/** Saves the whole screen (the dialog over its window) as <name>.png in $QVN_SCREENSHOT_DIR. */
function screenShot(app: RunningApp, name: string): void {
  const dir = process.env.QVN_SCREENSHOT_DIR;
  if (!dir) return;
  mkdirSync(dir, { recursive: true });
  execFileSync('import', ['-window', 'root', join(dir, `${name}.png`)], { env: { ...process.env, DISPLAY: app.display } });
}

describe('the system print dialog', () => {
  let folders: AppFolders;
  let app: RunningApp;
  beforeAll(async () => {
    folders = makeFolders();
    app = await startApp({ folders, windowManager: true, screen: { width: 1280, height: 800 } });
    await clickOn(app, '.qvn-demo-key');
    await findElement(app, 'button', 'PRINT');
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  /** The print window's PRINT key, once the dialog before has gone. */
  async function printAgain(): Promise<void> {
    await until(() => printDialogs(app).length === 0, 'the print dialog to close');
    await switchToWindow(app, 'print');
    await clickOn(app, '#qvn-print-bar button', 'PRINT');
  }

  it('DEMO, PRINT, Print to File, Print: the PDF holds the sheet, its text and its photos', async () => {
    const file = join(folders.home, 'chosen.pdf');
    await clickOn(app, 'button', 'PRINT');
    await clickOn(app, '[role="dialog"] button', 'PRINT');
    await printToFileThroughDialog(app, file, undefined, 'print-dialog');
    await wholePdf(file);
    if (process.env.QVN_SCREENSHOT_DIR) execFileSync('pdftoppm', ['-r', '60', '-png', '-f', '1', '-l', '2', file, join(process.env.QVN_SCREENSHOT_DIR, 'print-dialog-pdf')]);
    expect(execFileSync('pdfinfo', [file]).toString()).toMatch(/Page size:\s+842 x 595 pts \(A4\)/);
    await switchToWindow(app, 'print');
    const shown = await sheetShown(app);
    const pages = expectSheetOnPaper(file, shown);
    // Every page carries ink, and the page of the first photo its colours.
    for (let page = 1; page <= pages.length; page++) expect(inkOf(file, page).inked, `page ${page}`).toBeGreaterThan(100);
    const photoPage = Number(execFileSync('pdfimages', ['-list', file]).toString().trim().split('\n')[2].trim().split(/\s+/)[0]);
    const ink = inkOf(file, photoPage);
    expect(ink.coloured).toBeGreaterThan(ink.total / 100);
    expect(app.output()).not.toContain('printing failed');
    expect(await app.run(() => document.querySelectorAll('.qvn-print-refused').length)).toBe(0);
  });

  it('cancelled, prints nothing and adds no box; the window, its sheet and its PRINT key stay', async () => {
    const before = readdirSync(folders.home).sort();
    await printAgain();
    const dialog = await printDialog(app);
    await pressUntilClosed(app, dialog, 'Escape');
    await switchToWindow(app, 'print');
    // A failure would add its box a moment after the dialog closed: the page is asked after a round trip through the shell.
    await app.run(() => (window as unknown as PageWindow).__QVN__.invoke('plugin:window|window_list'));
    expect(await app.run(() => document.querySelectorAll('.qvn-print-refused').length)).toBe(0);
    expect(await app.run(() => document.querySelector('#qvn-print-hint')?.textContent ?? '')).toContain('Linux — Print to File.');
    expect(await app.run(() => document.querySelector('h1.af-title') !== null)).toBe(true);
    expect(readdirSync(folders.home).sort()).toEqual(before);
  });

  it('to a folder that went before Print, says so in the print window and leaves it usable', async () => {
    const gone = join(folders.home, 'stick');
    mkdirSync(gone);
    await printAgain();
    await printToFileThroughDialog(app, join(gone, 'sheet.pdf'), () => execFileSync('rm', ['-rf', gone]));
    await switchToWindow(app, 'print');
    const box = await app.waitFor(() => document.querySelector('.qvn-print-refused')?.textContent ?? '');
    expect(box).toMatch(/^System print refused: печать отказала: ./);
    screenShot(app, 'print-dialog-failed');
    expect(existsSync(gone)).toBe(false);
    expect(await app.run(() => document.querySelector('h1.af-title') !== null)).toBe(true);
    // The bar still prints: one more dialog, cancelled.
    await printAgain();
    await pressUntilClosed(app, await printDialog(app), 'Escape');
  });
});

describe('EXPORT HTML with a hostile title', () => {
  const HOSTILE = '</style><script>window.__pwned=1</script>"><img src=x onerror="window.__pwned=2">';
  let folders: ReturnType<typeof userWithDocuments>;
  let app: RunningApp;
  beforeAll(async () => {
    folders = userWithDocuments();
    app = await startApp({ folders, windowManager: true });
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  it('saves through the real save dialog a file that Chromium shows literally, offline, with its viewer and theme button', async () => {
    await startRoad(app, 'exportSheetHtml', {}, HOSTILE);
    await answerDialog(app, 'Save File', ['key', 'Return']);
    const answer = (await app.waitFor(() => (window as unknown as { __road: unknown }).__road)) as { ok: string };
    expect(answer.ok.startsWith(`${folders.documents}/`)).toBe(true);
    expect(answer.ok.endsWith('.html')).toBe(true);
    expect(answer.ok.slice(folders.documents.length + 1)).not.toMatch(/[<>"/]/);
    expect(readFileSync(answer.ok, 'utf8').startsWith('<!DOCTYPE html>')).toBe(true);

    const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
    try {
      const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
      const outside: string[] = [];
      page.on('request', (r) => {
        if (!/^(file|data):/.test(r.url())) outside.push(r.url());
      });
      let dialogs = 0;
      page.on('dialog', (d) => {
        dialogs++;
        void d.dismiss();
      });
      await page.goto(`file://${answer.ok}`);
      await page.evaluate(() => document.fonts.ready);
      const decoded = await page.evaluate(() =>
        Array.from(document.images)
          .filter((i) => i.id !== 'lbimg')
          .map((i) => i.complete && i.naturalWidth > 0),
      );
      expect(decoded).toEqual([true, true, true, true]);
      expect(await page.textContent('h1.af-title')).toBe(HOSTILE);
      expect(await page.evaluate(() => (window as unknown as { __pwned?: number }).__pwned ?? 0)).toBe(0);
      expect(await page.evaluate(() => document.querySelectorAll('script').length)).toBe(1);
      await page.click('#themeBtn');
      expect(await page.getAttribute('html', 'data-theme')).toBe('light');
      expect(await page.textContent('#themeBtn')).toBe('Dark');
      await page.click('#fixtures .pcell img');
      expect(await page.evaluate(() => document.getElementById('lb')!.classList.contains('on'))).toBe(true);
      await page.click('#lb');
      expect(await page.evaluate(() => document.getElementById('lb')!.classList.contains('on'))).toBe(false);
      expect(outside).toEqual([]);
      expect(dialogs).toBe(0);
    } finally {
      await browser.close();
    }
  });
});

describe('EXPORT HTML of a show opened from its file', () => {
  let folders: ReturnType<typeof userWithDocuments>;
  let app: RunningApp;
  let show: string;
  beforeAll(async () => {
    folders = userWithDocuments();
    show = join(folders.documents, 'Stored.tessary');
    writeFileSync(show, await showFile('Stored', 8, 30000));
    app = await startApp({ folders, windowManager: true, args: [show] });
    await app.waitFor(() => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === 'EXPORT HTML'));
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  const entry = (file: string, name: string) => execFileSync('unzip', ['-p', file, name]).toString('base64');
  const printed = ['fixture_0_photo1', 'fixture_0_photo2', 'fixture_0_photo3', 'fixture_1_photo1', 'fixture_1_photo2'];

  async function exportTo(path: string): Promise<string> {
    await clickOn(app, 'button', 'EXPORT HTML');
    await app.waitFor(() => document.querySelector('[role="dialog"]') !== null);
    await clickOn(app, '[role="dialog"] button', 'EXPORT HTML');
    await answerDialog(app, 'Save File', ['key', 'ctrl+a'], ['type', '--delay', '10', path], ['key', 'Return']);
    for (let size = -1; ; await sleep(200)) {
      const now = existsSync(path) ? statSync(path).size : -1;
      if (now > 0 && now === size) break;
      size = now;
    }
    return readFileSync(path, 'latin1');
  }

  it('holds the printed photos byte for byte, also after the file changed under the open show', async () => {
    const original = Object.fromEntries(printed.map((n) => [n, entry(show, `fuxturephoto/${n}.jpg`)]));
    const first = await exportTo(join(folders.documents, 'first.html'));
    for (const n of printed) expect(first.includes(`base64,${original[n]}"`), n).toBe(true);
    expect(first.includes(entry(show, 'fuxturephoto/fixture_0_photo4.jpg'))).toBe(false);
    // Another program writes other photos of the same sizes into the file: the sheet keeps the show's own.
    writeFileSync(show, await showFile('Stored', 8, 30000));
    const second = await exportTo(join(folders.documents, 'second.html'));
    expect(second).toBe(first);
  });
});

/** A show of the records given, in the user's documents, open in the program, which prints it into `pdf`. */
async function openToPrint(folders: ReturnType<typeof userWithDocuments>, title: string, pdf: string, records: Record<string, unknown>): Promise<RunningApp> {
  const show = join(folders.documents, `${title}.tessary`);
  const pkg = normalizePackage({ presets: [], cues: [], ...records } as never);
  writeFileSync(show, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
  const app = await startApp({ folders, windowManager: true, args: [show], env: { QVN_TEST_PRINT_TO_PDF: pdf } });
  await app.waitFor(() => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === 'PRINT'));
  return app;
}

/** PRINT, and PRINT in its dialog: the PDF written. */
async function printToPdf(app: RunningApp, pdf: string): Promise<void> {
  await clickOn(app, 'button', 'PRINT');
  await clickOn(app, '[role="dialog"] button', 'PRINT');
  await waitForOutput(app, `print finished: ${pdf}`);
}

describe('PRINT of a show with a camera-sized photo and a broken one', () => {
  let folders: ReturnType<typeof userWithDocuments>;
  let app: RunningApp;
  let camera: Buffer;
  const pdf = () => join(folders.home, 'sheet.pdf');
  beforeAll(async () => {
    folders = userWithDocuments();
    camera = execFileSync('convert', ['-size', '1280x720', '-seed', '3', 'plasma:fractal', '-quality', '80', 'jpg:-']);
    const broken = new Uint8Array(20000).fill(7);
    broken.set([0xff, 0xd8, 0xff]);
    const photo = (bytes: Uint8Array) => ({ base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([bytes as BlobPart], { type: 'image/jpeg' }) });
    app = await openToPrint(folders, 'Camera', pdf(), {
      show: { title: 'Camera', photos: [photo(camera), null, null, null, null, null] },
      fixtures: [{ channel: '1', photos: [photo(camera), photo(broken), null, null, null, null] }],
    });
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  it("prints the cell's photo at the printed size and the poster whole; the broken photo holds nothing back", async () => {
    await printToPdf(app, pdf());
    const sizes = execFileSync('pdfimages', ['-list', pdf()]).toString().trim().split('\n').slice(2).map((l) => l.trim().split(/\s+/).slice(3, 5).join('×'));
    // The poster (150 mm wide) at its own size, the cell's photo cut to the cell at 29 mm × 600 dpi; the
    // broken one prints as it always did, as the web view's small broken-picture mark.
    expect(sizes.sort()).toEqual(['1280×720', '16×16', '686×386']);
    expect(app.output()).not.toContain('printing failed');
  });
});

describe('a cover with a two-line title and four lines of notes', () => {
  const NOTES = ['Haze on from the half', 'Cue 12 waits for the door', 'Check the boom SL at the interval', 'Gel the LX3 wash before the matinee'];
  const TITLE = 'The long and winding road to the focus call of the winter season at the Old Vic theatre in London';
  let folders: ReturnType<typeof userWithDocuments>;
  let app: RunningApp;
  let show: string;
  const pdf = () => join(folders.home, 'cover.pdf');
  beforeAll(async () => {
    folders = userWithDocuments();
    show = join(folders.documents, 'Cover.tessary');
    const poster = join(folders.home, 'poster.jpg');
    execFileSync('convert', ['-size', '1920x1080', 'gradient:#a33-#33a', '-quality', '80', poster]);
    const jpeg = readFileSync(poster);
    const six = (p: unknown = null) => [p, null, null, null, null, null];
    const pkg = normalizePackage({
      show: {
        title: TITLE,
        theater: 'Old Vic',
        director: 'Bo Dahl',
        scenographer: 'Cy Eng',
        light_designer: 'Ann Lee',
        operator: 'Dee Fox',
        head_of_electrics: 'Ed Gray',
        stage_manager: 'Flo Hunt',
        stage: 'Main stage',
        premiere_date: '12.09.2026',
        duration: '2 h 40 min',
        setup_time: '4 h',
        notes: NOTES.join('\n'),
        photos: six({ base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([jpeg], { type: 'image/jpeg' }) }),
      },
      fixtures: [{ channel: '1', dmx: '1.001', type: 'PROFILE' }],
      presets: [],
      cues: [{ number: '1', time: '3', action: 'Go' }],
    } as never);
    writeFileSync(show, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
    app = await startApp({ folders, windowManager: true, args: [show], env: { QVN_TEST_PRINT_TO_PDF: pdf() } });
    await app.waitFor(() => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === 'PRINT'), { timeoutMs: 60000 });
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  /** The first page holds the cover whole: title, every notes line and its footer; the next page starts the cues. */
  function expectCoverOnItsPage(file: string, shot: string): void {
    const shots = process.env.QVN_SCREENSHOT_DIR;
    if (shots) {
      mkdirSync(shots, { recursive: true });
      execFileSync('pdftoppm', ['-r', '60', '-png', '-f', '1', '-l', '2', file, join(shots, shot)]);
    }
    const squash = (t: string) => t.replace(/\s+/g, '').toUpperCase();
    const first = squash(pageText(file, 1));
    expect(first).toContain(squash(TITLE));
    for (const line of NOTES) expect(first).toContain(squash(line));
    expect(first).toContain('ANNLEE·COVER');
    expect(squash(pageText(file, 2))).toContain('↑COVER');
  }

  it('stays on its page in the PDF of PRINT', async () => {
    await clickOn(app, 'button', 'PRINT');
    await clickOn(app, '[role="dialog"] button', 'PRINT');
    await waitForOutput(app, `print finished: ${pdf()}`);
    expect(execFileSync('pdfinfo', [pdf()]).toString()).toMatch(/Page size:\s+842 x 595 pts \(A4\)/);
    expectCoverOnItsPage(pdf(), 'print-cover-a4');
  });

  it('stays on its page when a browser prints the exported sheet', async () => {
    await switchToWindow(app, 'main');
    const sheet = join(folders.documents, 'cover.html');
    await clickOn(app, 'button', 'EXPORT HTML');
    await app.waitFor(() => document.querySelector('[role="dialog"]') !== null, { timeoutMs: 20000 });
    await clickOn(app, '[role="dialog"] button', 'EXPORT HTML');
    await answerDialog(app, 'Save File', ['key', 'ctrl+a'], ['type', '--delay', '10', sheet], ['key', 'Return']);
    for (let size = -1; ; await sleep(200)) {
      const now = existsSync(sheet) ? statSync(sheet).size : -1;
      if (now > 0 && now === size) break;
      size = now;
    }
    const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
    const printed = join(folders.home, 'exported.pdf');
    try {
      const page = await browser.newPage();
      await page.goto(`file://${sheet}`);
      await page.evaluate(() => document.fonts.ready);
      await page.pdf({ path: printed, preferCSSPageSize: true });
    } finally {
      await browser.close();
    }
    expect(execFileSync('pdfinfo', [printed]).toString()).toMatch(/Page size:\s+84[12](\.\d+)? x 59[45](\.\d+)? pts \(A4\)/);
    expectCoverOnItsPage(printed, 'export-cover-a4');
  });
});

describe('PRINT of a rig with channels of four and five digits', () => {
  const CHANNELS = ['101', '5954', '8888', '10100', '99999'];
  let folders: ReturnType<typeof userWithDocuments>;
  let app: RunningApp;
  const pdf = () => join(folders.home, 'channels.pdf');
  beforeAll(async () => {
    folders = userWithDocuments();
    app = await openToPrint(folders, 'Arena', pdf(), {
      show: { title: 'Arena' },
      fixtures: CHANNELS.map((channel, i) => ({ channel, dmx: `${i + 1}.1`, type: 'Profile', position: 'Truss 1', purpose: 'Key' })),
    });
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  it('prints every channel whole on one line, within its 19 mm cell', async () => {
    await printToPdf(app, pdf());
    const words = [...execFileSync('pdftotext', ['-bbox', pdf(), '-']).toString().matchAll(/<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"[^>]*>([^<]*)<\/word>/g)].map((m) => ({
      text: m[3],
      width: Number(m[2]) - Number(m[1]),
    }));
    for (const channel of CHANNELS) {
      const word = words.find((w) => w.text === channel);
      expect(word, channel).toBeDefined();
      // The cell's room between its paddings: 19 mm less 2 × 1.8 mm, in points.
      expect(word!.width, channel).toBeLessThanOrEqual((15.4 / 25.4) * 72);
    }
    // No channel broke in two: no word is a piece of one.
    expect(words.filter((w) => /^\d+$/.test(w.text) && !CHANNELS.includes(w.text) && CHANNELS.some((c) => c.startsWith(w.text)) && w.text.length >= 2).map((w) => w.text)).toEqual([]);
  });
});
