// PRINT of a sheet of many pages, laid out and printed by the web view a few
// tiles at a time and joined into one PDF: the same pages, text and pictures
// as a print in one go, and a part that fails in the middle leaves the
// chosen file as it was and says so in the print window.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { removeFolders, startApp, until, type RunningApp } from './harness';
import { clickOn, typeKeys } from './input';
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

async function start(env: Record<string, string>, makeShow: (path: string) => Promise<void> = showWithPhotos): Promise<Printing> {
  const folders = userWithDocuments();
  const show = join(folders.documents, 'Parts.tessary');
  await makeShow(show);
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

/** The same show printed in one go and in parts, both to their end. */
async function printBoth(whole: Printing, parts: Printing): Promise<void> {
  await print(whole);
  await print(parts);
  await until(() => whole.app.output().includes(`print finished: ${whole.pdf}`), 'the print in one go');
  await until(() => parts.app.output().includes(`print finished: ${parts.pdf}`), 'the print in parts');
}

async function stop(p: Printing | undefined): Promise<void> {
  await p?.app.close();
  if (p) removeFolders(p.folders);
}

describe('PRINT in parts of two tiles', () => {
  let whole: Printing;
  let parts: Printing;
  beforeAll(async () => {
    whole = await start({});
    parts = await start({ QVN_TEST_PRINT_PART_UNITS: '2' });
  });
  afterAll(async () => {
    await stop(whole);
    await stop(parts);
  });

  it('gives one PDF with the pages, text and pictures of the print in one go, in their order', async () => {
    await printBoth(whole, parts);
    const pages = pageCount(whole.pdf);
    expect(pages).toBeGreaterThanOrEqual(5);
    expect(whole.app.output()).toContain('print parts: 1\n');
    // A part of two tiles holds a page or two, and one that starts no page after its first is printed again with more.
    const joined = Number(/print parts: (\d+)\n/.exec(parts.app.output())?.[1]);
    expect(joined).toBeGreaterThanOrEqual(Math.ceil(pages / 2));
    // Page N holds the sheet's page N: the same text, page by page.
    const texts = pageTexts(parts.pdf);
    expect(texts).toEqual(pageTexts(whole.pdf));
    const channels = texts.map((t) => [...t.matchAll(/\b1\d\d\b/g)].map((m) => Number(m[0])).filter((n) => n > 100 && n <= 100 + FIXTURES));
    expect(channels.flat()).toEqual(Array.from({ length: FIXTURES }, (_, i) => 101 + i));
    // Every photo cell's picture, on its page, cut to its cell: the photos as their own JPEGs.
    const shown = pictures(parts.pdf);
    expect(shown).toEqual(pictures(whole.pdf));
    expect(shown.filter((p) => p.enc === 'jpeg' && p.size === '686×386')).toHaveLength(FIXTURES + Math.ceil(FIXTURES / 3));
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

/** A show of `count` fixtures without photos, their purposes of many lengths, so tiles of many heights fill the pages. */
async function showOfTiles(path: string, count: number): Promise<void> {
  const fixtures = Array.from({ length: count }, (_, i) => ({
    channel: String(1001 + i),
    type: `Profile ${i + 1}`,
    purpose: `Purpose ${i + 1} `.concat('wash from the bridge, '.repeat((i * 7) % 11)),
    photos: [null, null, null, null, null, null],
  }));
  const pkg = normalizePackage({ show: { title: 'Tiles' }, fixtures, presets: [], cues: [] } as never);
  writeFileSync(path, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
}

describe('PRINT of a sheet of many groups of tiles, in parts', () => {
  let whole: Printing;
  let parts: Printing;
  beforeAll(async () => {
    const tiles = (path: string) => showOfTiles(path, 400);
    whole = await start({}, tiles);
    parts = await start({ QVN_TEST_PRINT_PART_UNITS: '37' }, tiles);
  });
  afterAll(async () => {
    await stop(whole);
    await stop(parts);
  });

  it('gives the pages of the print in one go, while the print window lays out on screen only what is near its view', async () => {
    await printBoth(whole, parts);
    expect(Number(/print parts: (\d+)\n/.exec(parts.app.output())?.[1])).toBeGreaterThan(5);
    const texts = pageTexts(parts.pdf);
    expect(texts.length).toBeGreaterThan(30);
    expect(texts).toEqual(pageTexts(whole.pdf));
    const channels = texts.flatMap((t) => [...t.matchAll(/\b1\d\d\d\b/g)].map((m) => Number(m[0])).filter((n) => n > 1000 && n <= 1400));
    expect(channels).toEqual(Array.from({ length: 400 }, (_, i) => 1001 + i));
    // On screen: the sheet's start shows the cover and no tile; the last tile is laid out once the window is scrolled to it.
    await switchToWindow(whole.app, 'print');
    const shown = () =>
      whole.app.run(() => {
        const tiles = document.querySelectorAll('.tile');
        return { near: document.querySelectorAll('.tiles[data-qvn-near]').length, groups: document.querySelectorAll('.tiles').length, last: tiles[tiles.length - 1].getBoundingClientRect().height };
      });
    expect(await shown()).toEqual({ near: 0, groups: 7, last: 0 });
    await clickOn(whole.app, '.sheet header');
    await typeKeys(whole.app, '\uE010');
    const end = await until(async () => {
      const s = await shown();
      return s.last > 0 ? s : null;
    }, 'the last tile laid out once scrolled to');
    expect(end!.near).toBeLessThan(end!.groups);
  });
});

describe('PRINT in parts where the second part fails', () => {
  let p: Printing;
  beforeAll(async () => {
    p = await start({ QVN_TEST_PRINT_PART_UNITS: '2', QVN_TEST_PRINT_FAIL_PART: '2' });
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
