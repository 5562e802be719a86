// The editor's bars on the real program while the list scrolls under them:
// on a web view that draws without compositing (this display has no GPU),
// nothing of the rows may show through a bar.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { normalizePackage } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { removeFolders, type RunningApp } from './harness';
import { saveShot, startAtFixtures, xTheme } from './input';
import { userWithDocuments, washRig } from './shows';
import { toScreen, windowPicture as picture, windowPixels as pixels, xdo } from './xwindow';

async function longShow(): Promise<Uint8Array> {
  const fixtures = washRig(80);
  const pkg = normalizePackage({ show: { title: 'Bars' }, fixtures, presets: [], cues: [] } as never);
  return (await buildPackage(pkg, { photoSource: blobPhotoSource })).data;
}

interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/**
 * Stretches of each bar where only its own surface is drawn, in page pixels:
 * the top bar's free room between its head tile and its keys, the search bar's
 * inset left of the field, the bottom bar's space left of UNDO; and the gaps
 * between the stacked bars, clear of their rounded ends.
 */
const stretches = (app: RunningApp) =>
  app.run(() => {
    const r = (sel: string) => document.querySelector(sel)!.getBoundingClientRect();
    const top = r('.qvn-top-bar');
    const head = r('.qvn-top-bar > :first-child');
    const keys = r('.qvn-top-bar > :last-child > :first-child');
    const search = r('.qvn-search-bar');
    const field = r('.qvn-search-bar input');
    const hint = r('.qvn-hint-bar');
    const bottom = r('.qvn-bottom-bar');
    const undo = Array.from(document.querySelectorAll('.qvn-bottom-bar button')).find((b) => b.textContent?.trim() === 'UNDO')!.getBoundingClientRect();
    // Clear of the corners and of the shadows of the keys and tiles beside.
    const box = (x0: number, y0: number, x1: number, y1: number) => ({ x: Math.ceil(x0) + 8, y: Math.ceil(y0) + 3, w: Math.floor(x1 - x0) - 16, h: Math.floor(y1 - y0) - 6 });
    const gap = (above: DOMRect, below: DOMRect) => ({ x: Math.ceil(above.left) + 10, y: Math.ceil(above.bottom), w: Math.floor(above.width) - 20, h: Math.floor(below.top - above.bottom) });
    return {
      surfaces: {
        top: box(head.right, top.top, keys.left, top.bottom),
        search: box(search.left, search.top, field.left, search.bottom),
        bottom: box(bottom.left, bottom.top, undo.left, bottom.bottom),
      },
      gaps: {
        'top bar / search bar': gap(top, search),
        'search bar / hint': gap(search, hint),
        'above the bottom bar': { ...gap(bottom, bottom), y: Math.ceil(bottom.top) - 5, h: 5 },
      },
    } as Record<'surfaces' | 'gaps', Record<string, { x: number; y: number; w: number; h: number }>>;
  });

/** The distinct colours of a stretch, as "r,g,b" texts. */
function colours(rgb: Buffer): string[] {
  const seen = new Set<string>();
  for (let i = 0; i + 2 < rgb.length; i += 3) seen.add(`${rgb[i]},${rgb[i + 1]},${rgb[i + 2]}`);
  return [...seen];
}

describe('bars over a scrolled list', { timeout: 240000 }, () => {
  let app: RunningApp;
  let folders: ReturnType<typeof userWithDocuments>;
  let win: string;

  beforeAll(async () => {
    folders = userWithDocuments();
    const path = join(folders.documents, 'Bars.tessary');
    writeFileSync(path, await longShow());
    ({ app, win } = await startAtFixtures(folders, path));
  });

  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  it.each(['dark', 'light'])('shows no row through a bar while the wheel scrolls the list (%s theme)', async (theme) => {
    await xTheme(app, win, theme);
    const scrolled = () => app.run(() => (document.querySelector('.qvn-table-scroller') as HTMLElement).scrollTop);
    if ((await scrolled()) !== 0) {
      await app.run(() => void ((document.querySelector('.qvn-table-scroller') as HTMLElement).scrollTop = 0));
      await app.waitFor(() => (document.querySelector('.qvn-table-scroller') as HTMLElement).scrollTop === 0);
    }
    const at = await stretches(app);
    // At rest the top bars stand over the page's background: that is a bar's colour.
    const still = await picture(app);
    const rest = colours(pixels(still, at.surfaces.top));
    expect(rest).toHaveLength(1);
    await saveShot(app, `bars-rest-${theme}`);

    // The wheel, over the middle of the list, until a few rows lie under the top bars.
    const mid = await app.run(() => {
      const r = document.querySelector('.qvn-table-scroller')!.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    const over = toScreen(app, win, mid);
    xdo(app, 'mousemove', '--sync', String(over.x), String(over.y));
    xdo(app, 'click', '--repeat', '8', '--delay', '60', '5');
    await app.waitFor(
      async () => {
        const now = (document.querySelector('.qvn-table-scroller') as HTMLElement).scrollTop;
        await new Promise((done) => setTimeout(done, 250));
        return now > 300 && now === (document.querySelector('.qvn-table-scroller') as HTMLElement).scrollTop;
      },
      { timeoutMs: 20000 },
    );
    expect(await scrolled()).toBeGreaterThan(300);
    await saveShot(app, `bars-scrolled-${theme}`);

    const png = await picture(app);
    for (const [name, r] of Object.entries(at.surfaces)) expect({ bar: name, colours: colours(pixels(png, r)) }).toEqual({ bar: name, colours: rest });
    // The gaps show the page's background and the bars' glow as at rest, never a row.
    for (const [name, r] of Object.entries(at.gaps)) {
      const [was, now] = [pixels(still, r), pixels(png, r)];
      const differ = was.reduce((n, v, i) => n + (Math.abs(v - now[i]) > 2 ? 1 : 0), 0);
      expect({ gap: name, differ }).toEqual({ gap: name, differ: 0 });
    }
  });
  it('keeps the bars translucent where the web view blurs behind them, in both themes', async () => {
    // This display cannot blur: the blurred bars' rules are applied here as such
    // a web view applies them, out of their two conditions, after the others.
    const css = readFileSync(join(process.cwd(), 'web', 'styles', 'effects.css'), 'utf8');
    const open = '@media (-webkit-transform-3d) {';
    const start = css.indexOf(open);
    const blurred = css.slice(start + open.length, css.indexOf('\n  }\n}', start));
    const colours = await app.run((rules: string) => {
      const bar = document.querySelector('.qvn-bar')!;
      const was = document.documentElement.dataset.theme ?? 'dark';
      const sheet = document.createElement('style');
      const out: string[] = [];
      for (const withBlur of [true, false]) {
        sheet.textContent = withBlur ? rules : '';
        document.head.appendChild(sheet);
        for (const theme of ['dark', 'light']) {
          document.documentElement.dataset.theme = theme;
          out.push(getComputedStyle(bar).backgroundColor);
        }
        sheet.remove();
      }
      document.documentElement.dataset.theme = was;
      return out;
    }, blurred);
    expect(colours).toEqual(['rgba(31, 31, 31, 0.74)', 'rgba(238, 238, 236, 0.8)', 'rgb(27, 27, 27)', 'rgb(233, 233, 232)']);
  });
  it('paints the cells\' shadows as one picture per tile, as each cell would paint its own', async () => {
    await app.run(() => void ((document.querySelector('.qvn-table-scroller') as HTMLElement).scrollTop = 0));
    await app.waitFor(() => (document.querySelector('.qvn-table-scroller') as HTMLElement).scrollTop === 0 && document.querySelector('.qvn-tile-grid')!.hasAttribute('data-qvn-tile-shadows'));
    // The rows between the bars, clear of the pointer's hover.
    const rows = await app.run(() => {
      const top = document.querySelector('.qvn-hint-bar')!.getBoundingClientRect().bottom + 8;
      const bottom = document.querySelector('.qvn-bottom-bar')!.getBoundingClientRect().top - 12;
      const grid = document.querySelector('.qvn-tile-grid')!.getBoundingClientRect();
      const x = Math.ceil(grid.left);
      const y = Math.ceil(top);
      const cells = Array.from(document.querySelectorAll('.qvn-tile > .qvn-cell.qvn-shadow')).map((c) => {
        const r = c.getBoundingClientRect();
        return [r.left - x, r.top - y, r.right - x, r.bottom - y];
      });
      return { x, y, w: Math.floor(grid.width), h: Math.floor(bottom - top), cells };
    });
    const xdoMove = () => xdo(app, 'mousemove', '--sync', '1', '1');
    xdoMove();
    const picture1 = pixels(await picture(app), rows);
    // Each cell's own shadow, as the grid draws it without the picture.
    await app.run(() => void document.querySelector('.qvn-tile-grid')!.removeAttribute('data-qvn-tile-shadows'));
    const own = pixels(await picture(app), rows);
    await app.run(() => void document.querySelector('.qvn-tile-grid')!.setAttribute('data-qvn-tile-shadows', ''));
    // The sliced picture of a cell's own shadow rounds its corners' outer pixels a little darker; elsewhere they agree.
    const nearCorner = (px: number, py: number) =>
      rows.cells.some(([l, t, r, b]) => Math.min(Math.abs(px - l), Math.abs(px - r)) < 7 && Math.min(Math.abs(py - t), Math.abs(py - b)) < 7);
    let worst = 0;
    const off: number[][] = [];
    for (let i = 0; i < own.length; i++) {
      const d = Math.abs(own[i] - picture1[i]);
      const p = Math.floor(i / 3);
      const [px, py] = [p % rows.w, Math.floor(p / rows.w)];
      if (nearCorner(px, py)) worst = Math.max(worst, d);
      else if (d > 4 && off.length < 5) off.push([px, py, d]);
    }
    expect(off).toEqual([]);
    expect(worst).toBeLessThanOrEqual(24);
    // And the shadows are there: the rows hold more than flat colours.
    expect(colours(own).length).toBeGreaterThan(20);
    // Painted a device pixel to a pixel, never resampled on a repaint, also when
    // the tiles' width is not a whole number of pixels.
    const was = await app.run(() => {
      const grid = document.querySelector<HTMLElement>('.qvn-tile-grid')!;
      const before = getComputedStyle(grid.querySelector('.qvn-tile')!).backgroundImage;
      grid.style.width = `${grid.getBoundingClientRect().width - 0.4}px`;
      return before;
    });
    await app.waitFor((old: string) => getComputedStyle(document.querySelector('.qvn-tile')!).backgroundImage !== old, {}, was);
    const sizes = await app.run(async () => {
      const grid = document.querySelector<HTMLElement>('.qvn-tile-grid')!;
      const url = /url\("?([^")]*)"?\)/.exec(getComputedStyle(grid.querySelector('.qvn-tile')!).backgroundImage)![1];
      const img = new Image();
      await new Promise((done, fail) => {
        img.onload = done;
        img.onerror = () => fail(new Error(`no picture: ${url.slice(0, 40)}… (${url.length})`));
        img.src = url;
      });
      return { painted: getComputedStyle(grid.querySelector('.qvn-tile')!).backgroundSize, own: `${img.naturalWidth / devicePixelRatio}px ${img.naturalHeight / devicePixelRatio}px` };
    });
    await app.run(() => void document.querySelector<HTMLElement>('.qvn-tile-grid')!.style.removeProperty('width'));
    expect(sizes.painted).toBe(sizes.own);
  });
});
