// PRINT to a printer, as a user prints: DEMO SHOW, PRINT with the paper
// chosen, the queue picked in the real GTK print dialog, Print. The queue is
// a cups-pdf queue of the test's own CUPS scheduler (./cups.ts); what the
// program handed to CUPS and what cups-pdf made of it are read back. And a
// job that a queue refuses, ends unprinted or holds behind a stopped printer
// is told in the print window.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makeFolders, removeFolders, startApp, until, type AppFolders, type RunningApp } from './harness';
import { clickOn, findElement } from './input';
import { startCups, type Cups, type Job } from './cups';
import { inkOf, pagePicture } from './pdfPages';
import { pressUntilClosed, switchToWindow } from './xwindow';

const QUEUES = ['Office', 'Upstairs'];
/** The dialog lists the file printer first, then the queues by name. */
const DIALOG_ROWS = ['Print to File', ...[...QUEUES].sort()];

/** xdotool on the app's X server; a search that meets a window going away (BadWindow) looks again. */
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

/** The GTK print dialog, once shown (a search ignores case, and the print window is called PRINT). */
async function printDialog(app: RunningApp): Promise<string> {
  return (await until(() => {
    try {
      return xdo(app, 'search', '--onlyvisible', '--name', '^print$').split('\n').find((w) => xdo(app, 'getwindowname', w) === 'Print') ?? null;
    } catch {
      return null;
    }
  }, 'the print dialog'))!;
}

/** Where the printer list paints its selection's blue, down a line across the list's middle; null when nothing is chosen. */
function chosenBand(app: RunningApp, dialog: string): { top: number; bottom: number } | null {
  const g = Object.fromEntries(xdo(app, 'getwindowgeometry', '--shell', dialog).split('\n').map((l) => l.split('=')));
  const crop = `1x${Math.round(Number(g.HEIGHT) / 2)}+${Math.round(Number(g.WIDTH) * 0.6)}+0`;
  const pixels = execFileSync('import', ['-window', dialog, '-crop', crop, '-depth', '8', 'txt:-'], { env: { ...process.env, DISPLAY: app.display } }).toString();
  const ys = [...pixels.matchAll(/^\d+,(\d+): \S+ +#([0-9A-F]{2})([0-9A-F]{2})([0-9A-F]{2})/gim)]
    .filter(([, , r, , b]) => parseInt(b, 16) > 120 && parseInt(b, 16) > parseInt(r, 16) + 60)
    .map(([, y]) => Number(y));
  return ys.length >= 10 ? { top: Math.min(...ys), bottom: Math.max(...ys) } : null;
}

/**
 * Picks the printer in the dialog as a user does: a click on the list's
 * first row, then the arrow keys, one row a press, until the selection lies
 * on the row the printer has in the list.
 */
async function pickPrinter(app: RunningApp, dialog: string, name: string): Promise<void> {
  const row = DIALOG_ROWS.indexOf(name);
  // The list's first row lies 88 px down, below the list's head; the dialog may still be filling the list.
  const first = (await until(() => {
    xdo(app, 'mousemove', '--window', dialog, '90', '88', 'click', '1');
    const band = chosenBand(app, dialog);
    return band && band.top <= 88 && band.bottom >= 88 ? band : null;
  }, 'the print dialog to list its printers'))!;
  const rowOf = (band: { top: number }) => Math.round((band.top - first.top) / (first.bottom - first.top + 1));
  await until(async () => {
    const band = chosenBand(app, dialog);
    if (band && rowOf(band) === row) return true;
    // Keys go to the window with the focus: the dialog's, once the window manager has given it.
    if (xdo(app, 'getwindowfocus') !== dialog) {
      xdo(app, 'windowactivate', '--sync', dialog);
      return false;
    }
    xdo(app, 'key', band && rowOf(band) > row ? 'Up' : 'Down');
    // A key the dialog got moves the selection; one it missed is pressed again.
    await until(() => chosenBand(app, dialog)?.top !== band?.top, 'the selection to move', 2000).catch(() => undefined);
    return false;
  }, `${name} to be chosen in the print dialog`);
}

/** Saves the whole screen (the dialog over its window) as <name>.png in $QVN_SCREENSHOT_DIR. */
function screenShot(app: RunningApp, name: string): void {
  const dir = process.env.QVN_SCREENSHOT_DIR;
  if (!dir) return;
  mkdirSync(dir, { recursive: true });
  execFileSync('import', ['-window', 'root', join(dir, `${name}.png`)], { env: { ...process.env, DISPLAY: app.display } });
}

/** The first page of the PDF as <name>-1.png in $QVN_SCREENSHOT_DIR. */
function firstPageShot(pdf: string, name: string): void {
  const dir = process.env.QVN_SCREENSHOT_DIR;
  if (!dir) return;
  mkdirSync(dir, { recursive: true });
  poppler('pdftoppm', '-r', '50', '-png', '-f', '1', '-l', '1', pdf, join(dir, name));
}

/** A poppler tool's output; its warnings on the Type 3 fonts of cups-pdf's files are left out. */
const poppler = (tool: string, ...args: string[]) => execFileSync(tool, args, { stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 1 << 28 });
const pdfInfo = (pdf: string) => poppler('pdfinfo', pdf).toString();
const pageCount = (pdf: string) => Number(/Pages:\s+(\d+)/.exec(pdfInfo(pdf))![1]);
const pageSize = (pdf: string) => /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(pdfInfo(pdf))!.slice(1).map((n) => Math.round(Number(n)));
const squash = (t: string) => t.replace(/\s+/g, '').toUpperCase();
const pageText = (pdf: string, page: number) => squash(poppler('pdftotext', '-f', String(page), '-l', String(page), pdf, '-').toString());
const images = (pdf: string) => poppler('pdfimages', '-list', pdf).toString().trim().split('\n').slice(2);


interface SheetShown {
  photos: number;
  texts: string[];
}

/** What the print window (the driver's current window) shows: its photos, and texts of its cover and of each section. */
function sheetShown(app: RunningApp): Promise<SheetShown> {
  return app.run(() => {
    const texts = (sel: string, n: number) => Array.from(document.querySelectorAll(sel)).slice(0, n).map((e) => e.textContent ?? '');
    return {
      photos: Array.from(document.images).filter((i) => i.id !== 'lbimg').length,
      texts: [
        ...texts('h1.af-title', 1),
        ...texts('.credit .name', 3),
        ...texts('#cues .c-ch .ch', 3),
        ...texts('#presets .c-ch .ch', 3),
        ...texts('#groups .c-ch .ch', 3),
        ...texts('#fixtures .c-type .nval', 3),
      ].filter((t) => t.trim() !== ''),
    };
  });
}

const PAPERS = [
  { name: 'a4-landscape', keys: ['A4', 'LANDSCAPE'], size: [842, 595], media: [595, 842], theme: 'dark' },
  { name: 'letter-landscape', keys: ['LETTER', 'LANDSCAPE'], size: [792, 612], media: [612, 792], theme: 'light' },
  { name: 'a4-portrait', keys: ['A4', 'PORTRAIT'], size: [595, 842], media: [595, 842], theme: 'dark' },
];

describe('PRINT to a printer through the system print dialog', () => {
  let cups: Cups;
  let folders: AppFolders;
  let app: RunningApp;
  beforeAll(async () => {
    cups = await startCups();
    cups.addQueue('Office');
    cups.addQueue('Upstairs', { broken: true });
    folders = makeFolders();
    writeFileSync(join(folders.home, 'quota.txt'), 'A page of text, to use up a quota.\n'.repeat(100));
    app = await startApp({ folders, windowManager: true, screen: { width: 1280, height: 800 }, env: cups.env });
    await clickOn(app, '.qvn-demo-key');
    await findElement(app, 'button', 'PRINT');
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
    await cups?.stop();
  });

  const lastJob = () => Math.max(0, ...cups.jobs().map((j) => j.id));

  /**
   * The main window in the theme, its PRINT, the export dialog's keys and
   * PRINT; then, in the print dialog over the print window, the queue and
   * `inDialog`'s choices, and Print.
   */
  async function printTo(queue: string, keys: string[], o: { theme?: string; shot?: string; inDialog?: (dialog: string) => void } = {}): Promise<void> {
    await switchToWindow(app, 'main');
    if (o.theme && (await app.run(() => document.documentElement.getAttribute('data-theme'))) !== o.theme) {
      await clickOn(app, 'button', o.theme === 'light' ? '☀' : '☾');
      await app.waitFor((t: string) => document.documentElement.getAttribute('data-theme') === t, {}, o.theme);
    }
    await clickOn(app, 'button', 'PRINT');
    for (const k of [...keys, 'WITH PHOTOS']) await clickOn(app, '[role="dialog"] button', k);
    await clickOn(app, '[role="dialog"] button', 'PRINT');
    const dialog = await printDialog(app);
    await pickPrinter(app, dialog, queue);
    o.inDialog?.(dialog);
    if (o.shot) screenShot(app, o.shot);
    await pressUntilClosed(app, dialog, 'alt+p');
  }

  /** The job's end, once the queue is done with it. */
  const jobEnd = (queue: string, after: number): Promise<Job> => cups.nextJob(queue, after, ['completed', 'aborted', 'canceled']);

  /** cups-pdf's PDF of the job. */
  const printedOf = (queue: string, job: Job) => {
    const name = cups.printed(queue).find((n) => n.endsWith(`-job_${job.id}.pdf`));
    if (!name) throw new Error(`no PDF of job ${job.id} from cups-pdf: ${cups.printed(queue).join(', ')}`);
    return join(cups.outDir(queue), name);
  };

  for (const paper of PAPERS) {
    it(`${paper.name}: the queue gets every page with its text and photos, and prints them`, async () => {
      const after = lastJob();
      await printTo('Office', paper.keys, { theme: paper.theme, shot: `printer-dialog-${paper.name}-${paper.theme}` });
      const job = await jobEnd('Office', after);
      expect(job.state).toBe('completed');

      // What the program handed to CUPS: the sheet the print window shows, page by page.
      const spooled = cups.spooled(job.id);
      firstPageShot(spooled, `printer-spooled-${paper.name}`);
      expect(pageSize(spooled)).toEqual(paper.size);
      const pages = pageCount(spooled);
      expect(pages).toBeGreaterThan(4);
      const texts = Array.from({ length: pages }, (_, i) => pageText(spooled, i + 1));
      texts.forEach((t, i) => expect(t.length, `page ${i + 1} of ${pages} has text`).toBeGreaterThan(20));
      await switchToWindow(app, 'print');
      screenShot(app, `printer-window-${paper.name}-${paper.theme}`);
      const shown = await sheetShown(app);
      expect(shown.photos).toBeGreaterThan(0);
      for (const t of shown.texts) expect(texts.join(''), t).toContain(squash(t));
      for (const bar of ['PAPER:', 'NEEDAFILE']) expect(texts.join('')).not.toContain(bar);
      expect(images(spooled)).toHaveLength(shown.photos);

      // What the printer printed: as many pages, each with ink, the photos in colour, on the paper.
      const printed = printedOf('Office', job);
      firstPageShot(printed, `printer-printed-${paper.name}`);
      expect(pageCount(printed)).toBe(pages);
      expect([...pageSize(printed)].sort((a, b) => a - b)).toEqual(paper.media);
      for (let page = 1; page <= pages; page++) {
        const spooledInk = inkOf(spooled, page);
        const printedInk = inkOf(printed, page);
        expect(printedInk.inked, `page ${page} printed`).toBeGreaterThan(spooledInk.inked / 2);
        if (spooledInk.coloured > 100) expect(printedInk.coloured, `page ${page}'s photos printed`).toBeGreaterThan(spooledInk.coloured / 2);
      }
      expect(await app.run(() => document.querySelectorAll('.qvn-print-refused').length)).toBe(0);
    });
  }

  it("the dialog's choices act on the job: pages 2-3 in two collated copies", async () => {
    const after = lastJob();
    await printTo('Office', ['A4', 'LANDSCAPE'], {
      inDialog: () => {
        // Alt+E is "Pages:", and takes the keyboard to its range; Alt+S to the copies.
        xdo(app, 'key', 'alt+e');
        xdo(app, 'type', '2-3');
        xdo(app, 'key', 'alt+s', 'ctrl+a');
        xdo(app, 'type', '2');
        xdo(app, 'key', 'Tab');
      },
      shot: 'printer-dialog-choices',
    });
    const job = await jobEnd('Office', after);
    expect(job.state).toBe('completed');
    // The PDF holds the two pages once, and the queue makes the copies: pages of the sheet after its cover.
    const spooled = cups.spooled(job.id);
    expect(pageCount(spooled)).toBe(2);
    const [second, third] = [pageText(spooled, 1), pageText(spooled, 2)];
    expect(second).not.toBe(third);
    for (const page of [second, third]) {
      expect(page.length).toBeGreaterThan(20);
      expect(page).not.toContain('WAITINGFORTHEFOCUSCALL');
    }
    expect(job.copies).toBe(2);
    // Collated: the two pages, then the two again.
    const printed = printedOf('Office', job);
    expect(pageCount(printed)).toBe(4);
    const pictures = [1, 2, 3, 4].map((p) => pagePicture(printed, p));
    expect(pictures[0].equals(pictures[2]) && pictures[1].equals(pictures[3])).toBe(true);
    expect(pictures[0].equals(pictures[1])).toBe(false);
  });

  it('two pages a sheet: the queue puts the whole sheet two pages a side', async () => {
    const after = lastJob();
    await printTo('Office', ['A4', 'LANDSCAPE'], {
      inDialog: (dialog) => {
        // The dialog's second tab, where Alt+S is "Pages per side:", one press down from 1 to 2; then
        // back to the first tab, where Alt+P is Print alone.
        xdo(app, 'mousemove', '--window', dialog, '138', '18', 'click', '1');
        xdo(app, 'key', 'alt+s', 'Down');
        screenShot(app, 'printer-dialog-two-a-side');
        xdo(app, 'mousemove', '--window', dialog, '44', '18', 'click', '1');
      },
    });
    const job = await jobEnd('Office', after);
    expect(job.state).toBe('completed');
    const spooled = cups.spooled(job.id);
    const pages = pageCount(spooled);
    expect(pages).toBeGreaterThan(4);
    for (let page = 1; page <= pages; page++) expect(pageText(spooled, page).length, `page ${page}`).toBeGreaterThan(20);
    expect(job.numberUp).toBe(2);
    const printed = printedOf('Office', job);
    expect(pageCount(printed)).toBe(Math.ceil(pages / 2));
    firstPageShot(printed, 'printer-printed-two-a-side');
  });

  const FAILURES = [
    {
      what: 'a stopped printer: the job waits in its queue',
      queue: 'Office',
      setUp: () => cups.run('cupsdisable', 'Office'),
      tearDown: () => (cups.run('cancel', '-a', 'Office'), cups.run('cupsenable', 'Office')),
      text: 'the printer «Office» is stopped: the job waits in its queue until it is started again',
      job: ['pending'],
    },
    {
      // The dialog offers such a printer as any other: the queue refuses the job when it comes.
      what: 'a printer whose quota the user has used up',
      queue: 'Office',
      setUp: async () => {
        const after = lastJob();
        cups.run('lp', '-d', 'Office', join(folders.home, 'quota.txt'));
        expect((await cups.nextJob('Office', after, ['completed'])).state).toBe('completed');
        cups.run('lpadmin', '-p', 'Office', '-o', 'job-quota-period=86400', '-o', 'job-k-limit=1');
      },
      tearDown: () => cups.run('lpadmin', '-p', 'Office', '-o', 'job-quota-period=0', '-o', 'job-k-limit=0'),
      text: 'the printer «Office» did not take the job',
      job: [],
    },
    // cups-pdf fails with a cancel of the job.
    { what: 'a printer whose backend fails', queue: 'Upstairs', text: 'the printer «Upstairs» ended the job unprinted', job: ['canceled', 'aborted'] },
  ];
  for (const f of FAILURES) {
    it(`${f.what}: the print window says so`, async () => {
      await f.setUp?.();
      const after = lastJob();
      try {
        await printTo(f.queue, ['A4', 'LANDSCAPE']);
        await switchToWindow(app, 'print');
        const box = await app.waitFor(() => document.querySelector('.qvn-print-refused')?.textContent ?? '');
        expect(box.startsWith(`System print refused: печать отказала: ${f.text}`), box).toBe(true);
        // The job as the queue holds it: none at all when refused.
        if (f.job.length === 0) expect(cups.jobs().filter((j) => j.id > after)).toEqual([]);
        else await cups.nextJob(f.queue, after, f.job as Job['state'][]);
        screenShot(app, `printer-refused-${f.queue.toLowerCase()}-${f.job[0] ?? 'none'}`);
        expect(await app.run(() => document.querySelectorAll('.qvn-print-refused').length)).toBe(1);
      } finally {
        f.tearDown?.();
      }
    });
  }
});
