// PRINT of a sheet of many pages, printed by the web view a few pages at a
// time and joined into one PDF: the same pages, text and pictures as a print
// in one go, and a part that fails in the middle leaves the chosen file as it
// was and says so in the print window.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { removeFolders, startApp, until, type RunningApp } from './harness';
import { clickOn } from './input';
import { userWithDocuments } from './shows';
import { normalizePackage } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { switchToWindow } from './xwindow';

const FIXTURES = 30;

/** A camera-sized JPEG of its own colours, larger than a photo cell prints. */
function cameraPhoto(i: number): Buffer {
  const hue = (n: number) => `hsl(${(n * 47) % 360},70%,50%)`;
  return execFileSync('convert', ['-size', '1600x900', `gradient:${hue(i)}-${hue(i + 3)}`, '-quality', '85', 'jpg:-']);
}

async function showWithPhotos(path: string): Promise<void> {
  const photo = (bytes: Uint8Array) => ({ base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([bytes as BlobPart], { type: 'image/jpeg' }) });
  const fixtures = Array.from({ length: FIXTURES }, (_, i) => ({
    channel: String(101 + i),
    type: `Profile ${i + 1}`,
    photos: [photo(cameraPhoto(2 * i)), i % 3 === 0 ? photo(cameraPhoto(2 * i + 1)) : null, null, null, null, null],
  }));
  const pkg = normalizePackage({ show: { title: 'Parts' }, fixtures, presets: [], cues: [] } as never);
  writeFileSync(path, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
}

const pageCount = (pdf: string) => Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf]).toString())![1]);
const pageTexts = (pdf: string) =>
  Array.from({ length: pageCount(pdf) }, (_, i) => execFileSync('pdftotext', ['-layout', '-f', String(i + 1), '-l', String(i + 1), pdf, '-']).toString());
/** Each picture's page, size and how it is stored, in order. */
const pictures = (pdf: string) =>
  execFileSync('pdfimages', ['-list', pdf])
    .toString()
    .trim()
    .split('\n')
    .slice(2)
    .map((l) => {
      const c = l.trim().split(/\s+/);
      return { page: c[0], size: `${c[3]}×${c[4]}`, enc: c[8] };
    });
const printFolders = (tmp: string) => readdirSync(tmp).filter((n) => n.startsWith('quorvane-print-'));

interface Printing {
  folders: ReturnType<typeof userWithDocuments>;
  app: RunningApp;
  pdf: string;
}

async function start(env: Record<string, string>): Promise<Printing> {
  const folders = userWithDocuments();
  const show = join(folders.documents, 'Parts.tessary');
  await showWithPhotos(show);
  const pdf = join(folders.home, 'sheet.pdf');
  const app = await startApp({ folders, windowManager: true, args: [show], env: { QVN_TEST_PRINT_TO_PDF: pdf, ...env } });
  await app.waitFor(() => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === 'PRINT'));
  return { folders, app, pdf };
}

async function print(p: Printing): Promise<void> {
  await switchToWindow(p.app, 'main');
  await clickOn(p.app, 'button', 'PRINT');
  await clickOn(p.app, '[role="dialog"] button', 'PRINT');
}

async function stop(p: Printing | undefined): Promise<void> {
  await p?.app.close();
  if (p) removeFolders(p.folders);
}

describe('PRINT in parts of two pages', () => {
  let whole: Printing;
  let parts: Printing;
  beforeAll(async () => {
    whole = await start({});
    parts = await start({ QVN_TEST_PRINT_PART_PAGES: '2' });
  });
  afterAll(async () => {
    await stop(whole);
    await stop(parts);
  });

  it('gives one PDF with the pages, text and pictures of the print in one go, in their order', async () => {
    await print(whole);
    await print(parts);
    await until(() => whole.app.output().includes(`print finished: ${whole.pdf}`), 'the print in one go');
    await until(() => parts.app.output().includes(`print finished: ${parts.pdf}`), 'the print in parts');
    const pages = pageCount(whole.pdf);
    expect(pages).toBeGreaterThanOrEqual(5);
    expect(whole.app.output()).toContain('print parts: 1\n');
    expect(parts.app.output()).toContain(`print parts: ${Math.ceil(pages / 2)}\n`);
    // Page N holds the sheet's page N: the same text, page by page.
    const texts = pageTexts(parts.pdf);
    expect(texts).toEqual(pageTexts(whole.pdf));
    const channels = texts.map((t) => [...t.matchAll(/\b1\d\d\b/g)].map((m) => Number(m[0])).filter((n) => n > 100 && n <= 100 + FIXTURES));
    expect(channels.flat()).toEqual(Array.from({ length: FIXTURES }, (_, i) => 101 + i));
    // Every photo cell's picture, on its page, at its size: the photos as their own JPEGs.
    const shown = pictures(parts.pdf);
    expect(shown).toEqual(pictures(whole.pdf));
    expect(shown.filter((p) => p.enc === 'jpeg' && p.size === '687×386')).toHaveLength(FIXTURES + Math.ceil(FIXTURES / 3));
    // And they look the same.
    const page = shown[0].page;
    const png = (pdf: string, name: string) => {
      const out = join(parts.folders.home, name);
      execFileSync('pdftoppm', ['-r', '100', '-png', '-singlefile', '-f', page, '-l', page, pdf, out]);
      return `${out}.png`;
    };
    const diff = execFileSync('compare', ['-metric', 'AE', '-fuzz', '3%', png(whole.pdf, 'whole'), png(parts.pdf, 'parts'), 'null:'], { stdio: ['ignore', 'pipe', 'pipe'] });
    expect(diff.toString()).toBe('');
    expect(printFolders(parts.folders.tmpDir)).toEqual([]);
  });
});

describe('PRINT in parts where the second part fails', () => {
  let p: Printing;
  beforeAll(async () => {
    p = await start({ QVN_TEST_PRINT_PART_PAGES: '2', QVN_TEST_PRINT_FAIL_PART: '2' });
  });
  afterAll(() => stop(p));

  it('leaves the chosen file as it was, no part behind, and says so in the print window', async () => {
    writeFileSync(p.pdf, 'the print before');
    await print(p);
    await switchToWindow(p.app, 'print');
    const box = await p.app.waitFor(() => document.querySelector('.qvn-print-refused')?.textContent ?? '', { timeoutMs: 120000 });
    expect(box).toMatch(/^System print refused: /);
    expect(readFileSync(p.pdf, 'utf8')).toBe('the print before');
    expect(p.app.output()).not.toContain('print finished');
    await until(() => printFolders(p.folders.tmpDir).length === 0, 'the parts removed');
    expect(readdirSync(p.folders.home).filter((n) => n.endsWith('.pdf') || n.includes('.tmp'))).toEqual(['sheet.pdf']);
  });
});
