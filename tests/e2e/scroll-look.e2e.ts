// The editor's list at rest on the real window, in both themes: the same
// after the wheel has scrolled it away and back, and its plain tiles, painted
// as one picture each (their cells' labels too), the same as tiles that draw
// their own look; its photo cells unclipped, their pictures' corners clear.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { normalizePackage, type PhotoRef } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { removeFolders, type RunningApp } from './harness';
import { photosInViewDrawn, saveShot, startAtFixtures, xTheme } from './input';
import { userWithDocuments, washRig } from './shows';
import { differingPixels, toScreen, windowPicture, windowPixels, xdo } from './xwindow';

const SCROLLER = '.qvn-table-scroller';
/** Rows with photos come first, so the first screen shows photo cells filled and empty. */
const PHOTO_ROWS = 4;

async function scrollShow(pictures: string[]): Promise<Uint8Array> {
  const photo = (k: number): PhotoRef => ({ base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([readFileSync(pictures[k % pictures.length])], { type: 'image/jpeg' }) });
  const fixtures = washRig(60).map((row, i) => ({
    ...row,
    ...(i < PHOTO_ROWS ? { photos: [photo(i), photo(i + 1), i % 2 ? null : photo(i + 2), null, null, null] } : {}),
  }));
  const pkg = normalizePackage({ show: { title: 'At rest' }, fixtures, presets: [], cues: [] } as never);
  return (await buildPackage(pkg, { photoSource: blobPhotoSource })).data;
}

describe('the list at rest', { timeout: 240000 }, () => {
  let app: RunningApp;
  let folders: ReturnType<typeof userWithDocuments>;
  let win: string;
  let work: string;

  /** The list's rectangle in window pixels between the bars over it, clear of the scroll bar. */
  const listArea = () =>
    app.run((sel: string) => {
      const r = document.querySelector(sel)!.getBoundingClientRect();
      const top = Math.ceil(document.querySelector('.qvn-hint-bar')!.getBoundingClientRect().bottom);
      const bottom = Math.floor(document.querySelector('.qvn-bottom-bar')!.getBoundingClientRect().top);
      return { x: Math.ceil(r.left), y: top, w: Math.floor(r.width) - 16, h: bottom - top };
    }, SCROLLER);
  /** Until every photo in view is drawn. */
  const picturesDrawn = () => app.waitFor(photosInViewDrawn, { timeoutMs: 60000 }, SCROLLER);
  /** Until the list stands still, scrolled by `from` to `to` px. */
  const restsBetween = (from: number, to: number) =>
    app.waitFor(
      async (sel: string, lo: number, hi: number) => {
        const box = document.querySelector(sel) as HTMLElement;
        const now = box.scrollTop;
        await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
        await new Promise((done) => setTimeout(done, 250));
        return now === box.scrollTop && now >= lo && now <= hi;
      },
      { timeoutMs: 30000 },
      SCROLLER,
      from,
      to,
    );

  beforeAll(async () => {
    work = mkdtempSync(join(tmpdir(), 'qvn-rest-'));
    const pictures = [0, 1, 2, 3, 4, 5].map((k) => {
      const file = join(work, `${k}.jpg`);
      execFileSync('convert', ['-seed', String(k + 1), '-size', '640x360', 'plasma:fractal', '-quality', '85', file]);
      return file;
    });
    folders = userWithDocuments();
    const path = join(folders.documents, 'At rest.tessary');
    writeFileSync(path, await scrollShow(pictures));
    ({ app, win } = await startAtFixtures(folders, path));
  });

  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it.each(['dark', 'light'])('looks the same after the wheel scrolled it away and back, its tiles as tiles that draw their own look (%s theme)', async (theme) => {
    await xTheme(app, win, theme);
    // The pointer off the list: no tile under it.
    const g = Object.fromEntries(xdo(app, 'getwindowgeometry', '--shell', win).split('\n').map((l) => l.split('=')));
    const off = { x: String(Number(g.X) + 640), y: String(Number(g.Y) + 5) };
    xdo(app, 'mousemove', '--sync', off.x, off.y);
    await restsBetween(0, 0);
    await picturesDrawn();
    const area = await listArea();
    const before = await windowPicture(app);
    await saveShot(app, `scroll-rest-${theme}`);

    // Away with the wheel, over the middle of the list, and back past the top.
    const over = toScreen(app, win, { x: area.x + area.w / 2, y: area.y + area.h / 2 });
    xdo(app, 'mousemove', '--sync', String(over.x), String(over.y));
    // The notches go on while the window is pictured (with $QVN_SCREENSHOT_DIR): the list as it moves.
    const notches = spawn('xdotool', ['click', '--repeat', '24', '--delay', '50', '5'], { env: { ...process.env, DISPLAY: app.display }, stdio: 'ignore' });
    const sent = new Promise<number | null>((done) => notches.on('exit', done));
    await app.waitFor((sel: string) => (document.querySelector(sel) as HTMLElement).scrollTop > 0, { timeoutMs: 30000 }, SCROLLER);
    await saveShot(app, `scroll-moving-${theme}`, 0);
    expect(await sent).toBe(0);
    await restsBetween(301, 1e9);
    xdo(app, 'click', '--repeat', '36', '--delay', '50', '4');
    await restsBetween(0, 0);
    xdo(app, 'mousemove', '--sync', off.x, off.y);
    await picturesDrawn();
    const after = await windowPicture(app);
    expect(differingPixels(before, after, 2, area)).toBe(0);

    // The tiles drawn each their own way: the page at the corners, the tile, the cells' boxes and borders.
    const plain = await app.run((sel: string) => {
      const grid = document.querySelector(`${sel} .qvn-tile-grid`)!;
      const tiles = Array.from(grid.querySelectorAll(':scope > .qvn-tile:not([data-selected])'));
      // The picture holds the cells' labels, which then paint nothing of their own.
      const labels = grid.hasAttribute('data-qvn-tile-labels');
      const unpainted = Array.from(grid.querySelectorAll('.qvn-cell-label')).filter((l) => getComputedStyle(l).visibility === 'hidden').length;
      tiles.forEach((tile) => tile.classList.add('qvn-own-look'));
      const painted = Array.from(grid.querySelectorAll('.qvn-cell-label')).filter((l) => getComputedStyle(l).visibility !== 'hidden').length;
      return { pictured: grid.hasAttribute('data-qvn-tile-look'), tiles: tiles.length, labels, unpainted, painted };
    }, SCROLLER);
    try {
      expect(plain.tiles).toBeGreaterThan(5);
      // Where the list is drawn a pixel to a pixel, its plain tiles are painted as one picture each.
      expect(plain.pictured).toBe(true);
      expect(plain.labels).toBe(true);
      expect(plain.unpainted).toBeGreaterThan(plain.tiles * 3);
      expect(plain.painted).toBe(plain.unpainted);
      const drawnOwn = await windowPicture(app);
      expect(differingPixels(before, drawnOwn, 2, area)).toBe(0);
    } finally {
      await app.run((sel: string) => document.querySelectorAll(`${sel} .qvn-own-look`).forEach((tile) => tile.classList.remove('qvn-own-look')), SCROLLER);
    }

    // Photo cells whose pictures leave their rounded corners clear are not clipped, and their corners show the tile.
    const photos = await app.run((sel: string) =>
      Array.from(document.querySelectorAll<HTMLElement>(`${sel} .qvn-photo-cell`))
        .filter((c) => c.querySelector('img'))
        .map((c) => {
          const r = c.getBoundingClientRect();
          return { clipped: c.style.overflow === 'hidden', x: Math.round(r.left), y: Math.round(r.top), h: Math.round(r.height) };
        })
        .filter((c) => c.y > 0 && c.y + c.h < window.innerHeight),
    SCROLLER);
    expect(photos.length).toBeGreaterThan(5);
    for (const c of photos) {
      expect(c.clipped).toBe(false);
      const corner = windowPixels(before, { x: c.x, y: c.y, w: 1, h: 1 });
      const tile = windowPixels(before, { x: c.x - 2, y: c.y + Math.round(c.h / 2), w: 1, h: 1 });
      for (let k = 0; k < 3; k++) expect(Math.abs(corner[k] - tile[k]), `the corner of the photo cell at ${c.x}, ${c.y}`).toBeLessThanOrEqual(2);
    }
  });
});
