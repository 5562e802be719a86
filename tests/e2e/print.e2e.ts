// PRINT and EXPORT HTML on the real program: the sheet through the temporary
// folder, the print window and the shell's print command into a PDF
// (QVN_TEST_PRINT_TO_PDF), and the failures the print window shows.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makeFolders, REPO_ROOT, removeFolders, sleep, startApp, type AppFolders, type PageWindow, type RunningApp } from './harness';

const DIST = process.env.QVN_DIST_DIR ?? join(REPO_ROOT, 'build', 'dist');

/** The address of the built chunk of the export and print roads, for the page to import. */
function roadsChunk(): string {
  const name = readdirSync(join(DIST, 'assets')).find((n) => /^roads-.*\.js$/.test(n));
  if (!name) throw new Error(`no roads chunk in ${DIST}/assets`);
  return `./assets/${name}`;
}

/** Builds a small show in the page (photos drawn on a canvas) and runs PRINT on it. */
async function printFromPage(app: RunningApp, options: Record<string, unknown>): Promise<void> {
  await app.run(
    async (chunk: string, options: Record<string, unknown>) => {
      const photo = (color: string) => {
        const c = document.createElement('canvas');
        c.width = 320;
        c.height = 180;
        const g = c.getContext('2d')!;
        g.fillStyle = color;
        g.fillRect(0, 0, 320, 180);
        return { base64: c.toDataURL('image/jpeg', 0.9).split(',')[1], mime: 'image/jpeg', ext: 'jpg' };
      };
      const six = (first: unknown = null, fifth: unknown = null) => [first, null, null, null, fifth, null];
      const row = (o: Record<string, unknown>) => ({ photos: six(), photoMarks: six(), notes: '', ...o });
      const pkg = {
        show: row({ id: 's', title: 'Focus Call', director: 'Bo Dahl', light_designer: 'Ann Lee', theater: 'Old Vic', photos: six(photo('#a33')) }),
        meta: { showId: 's', revision: 2, revisionAt: '2026-03-05T10:00:00Z', locked: true },
        fixtures: [
          row({ id: 'f1', channel: '7', dmx: '1.5', type: 'Profile Alpha', position: 'FOH', photos: six(photo('#3a3'), photo('#33a')) }),
          row({ id: 'f2', channel: '8', dmx: '1.21', type: 'Wash Beta', position: 'LX1', photos: six(photo('#aa3')) }),
          row({ id: 'f3', channel: '9', type: 'Spot Gamma' }),
        ],
        presets: [row({ id: 'p1', number: '3', name: 'Warm state' })],
        cues: [row({ id: 'c1', number: 'Q 12', time: '3', action: 'Go cue 12' }), row({ id: 'c2', number: '14', time: '5' })],
        groups: [row({ id: 'g1', number: '1', name: 'Front', members: ['f1', 'f2'] })],
      };
      const roads = await import(chunk);
      await roads.printPackage(pkg, options);
    },
    roadsChunk(),
    options,
  );
}

/** Switches the driver to the web view of the window whose page has this label. */
async function switchTo(app: RunningApp, label: string): Promise<void> {
  const until = Date.now() + 15000;
  for (;;) {
    const handles = await app.session.command<string[]>('GET', '/window/handles');
    for (const h of handles) {
      const l = await app.session
        .command('POST', '/window', { handle: h })
        .then(() => app.run(() => (window as unknown as PageWindow).__QVN__?.label ?? null))
        .catch(() => null);
      if (l === label) return;
    }
    if (Date.now() > until) throw new Error(`no web view for window ${label}`);
    await sleep(200);
  }
}

async function waitForOutput(app: RunningApp, text: string, ms = 30000): Promise<void> {
  const until = Date.now() + ms;
  while (!app.output().includes(text)) {
    if (Date.now() > until) throw new Error(`no "${text}" in the program's output:\n${app.output().slice(-2000)}`);
    await sleep(100);
  }
}

const pageText = (pdf: string, page: number) => execFileSync('pdftotext', ['-layout', '-f', String(page), '-l', String(page), pdf, '-']).toString();
const pageCount = (pdf: string) => Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf]).toString())![1]);
const printSheets = (tmp: string) => readdirSync(tmp).filter((n) => n.includes('-print-'));

describe('PRINT into a PDF', () => {
  let folders: AppFolders;
  let app: RunningApp;
  const pdf = () => join(folders.home, 'sheet.pdf');
  beforeAll(async () => {
    folders = makeFolders();
    app = await startApp({ folders, env: { QVN_TEST_PRINT_TO_PDF: join(folders.home, 'sheet.pdf') } });
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  it('prints cover and sections on A4 landscape, a new page each, photos inside, no print bar', async () => {
    await printFromPage(app, { pageSize: 'A4', orientation: 'landscape' });
    await waitForOutput(app, `print finished: ${pdf()}`);
    const info = execFileSync('pdfinfo', [pdf()]).toString();
    expect(info).toMatch(/Page size:\s+842 x 595 pts \(A4\)/);
    const pages = Array.from({ length: pageCount(pdf()) }, (_, i) => pageText(pdf(), i + 1));
    const all = pages.join('\n');
    for (const text of ['FOCUS CALL', 'BO DAHL', 'ANN LEE', '007', '008', '009', 'PROFILE ALPHA', 'WASH BETA', '12', '14', 'U01.A005']) {
      expect(all.toUpperCase()).toContain(text);
    }
    for (const absent of ['PAPER:', 'Need a file?', 'CLOSE']) expect(all).not.toContain(absent);
    expect(all).not.toMatch(/^\s*Light\s*$/m);
    // Each section on a page of its own, in order.
    const first = (head: string) => pages.findIndex((p) => p.includes(head));
    const starts = ['CUES · 2', 'PRESETS · 1', 'GROUPS · 1', 'FIXTURES · 3'].map(first);
    expect(starts.every((s) => s > 0)).toBe(true);
    expect([...starts].sort((a, b) => a - b)).toEqual(starts);
    expect(new Set(starts).size).toBe(4);
    // Poster and three fixture photos; the spare in slot 5 is not printed.
    const images = execFileSync('pdfimages', ['-list', pdf()]).toString().trim().split('\n').slice(2);
    expect(images).toHaveLength(4);
    // The print window removed its sheet once read.
    expect(printSheets(folders.tmpDir)).toEqual([]);
  });

  it('Letter portrait gives 612 × 792, and a second PRINT replaces the window', async () => {
    await switchTo(app, 'main');
    execFileSync('rm', ['-f', pdf()]);
    await printFromPage(app, { pageSize: 'Letter', orientation: 'portrait', photos: false });
    await waitForOutput(app, `print finished: ${pdf()}`, 30000);
    await sleep(300);
    expect(execFileSync('pdfinfo', [pdf()]).toString()).toMatch(/Page size:\s+612 x 792 pts \(letter\)/);
    expect(await app.run(() => (window as unknown as PageWindow).__QVN__.invoke('plugin:window|window_list'))).toEqual(['main', 'print']);
    expect(execFileSync('pdfimages', ['-list', pdf()]).toString().trim().split('\n').slice(2)).toHaveLength(0);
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
    await switchTo(app, 'print');
    const box = await app.waitFor(() => document.querySelector('.qvn-print-refused')?.textContent ?? '', { timeoutMs: 30000 });
    expect(box).toMatch(/^System print refused: печать отказала: /);
    expect(existsSync(join(folders.home, 'missing'))).toBe(false);
  });
});
