// The first FIXTURES view of an opened show on the real program: every photo
// cell in view is painted in the first frame that shows the list, with the
// photo itself while its picture (scaled in a worker) is still being made,
// and that picture then takes its place without a visible change. The cell
// pictures' makers are held back for the test, so that the list opens before
// them whatever the machine's speed; the show is dropped on the start screen
// and the tab clicked with the real pointer.
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { normalizePackage, type PhotoRef } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { removeFolders, startApp, type RunningApp } from './harness';
import { chord, clickOn, KEY, markTabKey, typeKeys } from './input';
import { dropFiles } from './photoInput';
import { userWithDocuments } from './shows';
import { prepareWindow, windowPicture, windowPixels } from './xwindow';

const ROWS = 14;
/** Photos of the rows: one on every row, a second on every other, a third on every third. */
const photoSlots = (row: number) => [true, row % 2 === 0, row % 3 === 0];

/** A camera-sized JPEG with detail at every scale, as a focus photo has: fine detail is where two downscalings would differ. */
function makePhoto(file: string, k: number): void {
  execFileSync('convert', ['-size', '1280x720', '-seed', String(7 + k), 'plasma:fractal', '-attenuate', '0.5', '+noise', 'Gaussian', '-quality', '82', file]);
}

interface CellBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

// Holds every message to the cell pictures' makers until released: the page
// makes its workers from the global constructor, which the test replaces
// before the show is opened.
const HOLD_MAKERS = () => {
  const w = window as unknown as { Worker: typeof Worker; __releaseMakers?: () => void };
  const Real = w.Worker;
  const held: Array<() => void> = [];
  let holding = true;
  function HeldWorker(url: string | URL, options?: WorkerOptions) {
    const worker = new Real(url, options);
    if (!String(url).includes('makingWorker')) return worker;
    const post = worker.postMessage.bind(worker) as (m: unknown, t?: Transferable[]) => void;
    worker.postMessage = ((m: unknown, t?: Transferable[]) => (holding ? held.push(() => post(m, t)) : post(m, t))) as Worker['postMessage'];
    return worker;
  }
  w.Worker = HeldWorker as unknown as typeof Worker;
  w.__releaseMakers = () => {
    holding = false;
    for (const send of held.splice(0)) send();
  };
  return null;
};

// From the click on: what every photo cell fully in view holds in the first
// frame that shows the fixture list, read as that frame begins (what it then
// paints), and where the cells are.
const WATCH_FIRST_FRAME = () => {
  const w = window as unknown as { __firstFrame?: unknown };
  w.__firstFrame = undefined;
  const look = () =>
    requestAnimationFrame(() => {
      const list = document.querySelector('.qvn-editor[data-qvn-tab="fixtures"] [data-qvn-entity="FIXTURE"]');
      if (!list) return look();
      const top = list.querySelector('.qvn-tab-top')!.getBoundingClientRect().bottom;
      const bottom = list.querySelector('.qvn-tab-bottom')!.getBoundingClientRect().top;
      const cells = Array.from(list.querySelectorAll('.qvn-photo-cell')).filter((c) => {
        const r = c.getBoundingClientRect();
        return r.top >= top && r.bottom <= bottom && r.left >= 0 && r.right <= innerWidth && r.width > 0;
      });
      w.__firstFrame = cells.map((c) => {
        const r = c.getBoundingClientRect();
        return {
          box: { x: Math.round(r.left), y: Math.round(r.top), w: Math.round(r.width), h: Math.round(r.height) },
          row: Number(c.closest('[data-qvn-tile]')?.getAttribute('data-qvn-tile')),
          images: Array.from(c.querySelectorAll('img')).map((i) => ({ complete: i.complete, width: i.naturalWidth })),
          photo: c.getAttribute('data-qvn-picture') === 'photo',
          empty: c.textContent === '+',
        };
      });
    });
  look();
  return null;
};

interface FirstFrameCell {
  box: CellBox;
  row: number;
  images: { complete: boolean; width: number }[];
  photo: boolean;
  empty: boolean;
}

/** Red, green and blue of the cell, inset by two pixels: its rounded corners are the table's, not the photo's. */
const cellPixels = (png: Buffer, b: CellBox) => windowPixels(png, { x: b.x + 2, y: b.y + 2, w: b.w - 4, h: b.h - 4 });

function spread(rgb: Buffer): number {
  let min = 255;
  let max = 0;
  for (const v of rgb) {
    min = Math.min(min, v);
    max = Math.max(max, v);
  }
  return max - min;
}

/** How two pictures of a cell differ: the mean over every channel of every pixel, and the share of channels more than 24 apart. */
function difference(a: Buffer, b: Buffer): { mean: number; far: number } {
  let sum = 0;
  let far = 0;
  for (let i = 0; i < a.length; i++) {
    const d = Math.abs(a[i] - b[i]);
    sum += d;
    if (d > 24) far++;
  }
  return { mean: sum / a.length, far: far / a.length };
}

describe('the first FIXTURES view', () => {
  let user: ReturnType<typeof userWithDocuments>;
  let show: string;
  beforeAll(async () => {
    user = userWithDocuments();
    const made = join(user.home, 'photos');
    mkdirSync(made, { recursive: true });
    let k = 0;
    const photo = (): PhotoRef => {
      const file = join(made, `${k}.jpg`);
      makePhoto(file, k++);
      return { base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([readFileSync(file)], { type: 'image/jpeg' }) };
    };
    const fixtures = Array.from({ length: ROWS }, (_, i) => ({
      channel: String(i + 1),
      dmx: `1.${String(i * 10 + 1).padStart(3, '0')}`,
      type: 'PROFILE',
      position: 'FOH',
      photos: [...photoSlots(i).map((has) => (has ? photo() : null)), null, null, null],
    }));
    show = join(user.documents, 'First view.tessary');
    const pkg = normalizePackage({ show: { title: 'First view' }, fixtures, presets: [], cues: [] } as never);
    writeFileSync(show, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
  });
  afterAll(() => removeFolders(user));

  it.each(['dark', 'light'])('opens with every photo in view in its first frame, and the cell pictures swap in unseen (%s theme)', async (theme) => {
    const app: RunningApp = await startApp({ folders: user, readySelector: '.qvn-start', screen: { width: 1280, height: 800 } });
    try {
      await prepareWindow(app);
      await app.run(HOLD_MAKERS);
      await dropFiles(app, [show]);
      await app.waitFor(() => document.querySelector('input.qvn-show-title'));
      if (theme === 'light') {
        await clickOn(app, '.qvn-tab-bottom button[title="Switch to light"]');
        await app.waitFor(() => document.documentElement.getAttribute('data-theme') === 'light');
      }
      // As a user looks at SHOW INFO a moment: the fixture list is then ready, its photos loaded.
      await app.waitFor(() => {
        const cells = Array.from(document.querySelectorAll('[data-qvn-entity="FIXTURE"] [data-qvn-picture="photo"]'));
        return cells.length > 0 && cells.every((c) => Array.from(c.querySelectorAll('img')).every((i) => i.complete));
      });
      await app.run(WATCH_FIRST_FRAME);
      await clickOn(app, await markTabKey(app, 'FIXTURES'));
      const first = (await app.waitFor(() => (window as unknown as { __firstFrame?: FirstFrameCell[] }).__firstFrame)) as FirstFrameCell[];

      // Every cell in view of a row with that photo shows it, loaded, in that frame; no picture was made yet.
      const withPhoto = first.filter((c) => !c.empty);
      expect(withPhoto.length).toBeGreaterThanOrEqual(10);
      expect(new Set(first.map((c) => c.row)).size).toBeGreaterThanOrEqual(7);
      for (const c of first) {
        const slot = first.filter((o) => o.row === c.row).sort((a, b) => a.box.x - b.box.x).indexOf(c);
        expect(c.empty, `row ${c.row} photo ${slot + 1}`).toBe(!photoSlots(c.row)[slot]);
      }
      for (const c of withPhoto) {
        expect(c.photo, `row ${c.row}`).toBe(true);
        expect(c.images.length).toBeGreaterThan(0);
        for (const i of c.images) expect(i.complete && i.width > 0, `row ${c.row}`).toBe(true);
      }
      // The first view's demonstration flies over the first rows: the pictures are taken once it is over.
      await app.waitFor(() => document.querySelector('.qvn-drag-demo') === null, { timeoutMs: 20000 });
      const before = await windowPicture(app);
      // Pictured while the makers were held: the cells still showed the photos themselves.
      expect(await app.run(() => document.querySelectorAll('[data-qvn-entity="FIXTURE"] [data-qvn-picture="photo"]').length)).toBeGreaterThanOrEqual(withPhoto.length);
      for (const c of withPhoto) expect(spread(cellPixels(before, c.box)), `row ${c.row} is blank`).toBeGreaterThan(60);

      await app.run(() => (window as unknown as { __releaseMakers: () => void }).__releaseMakers());
      await app.waitFor(() => {
        const cells = Array.from(document.querySelectorAll('[data-qvn-entity="FIXTURE"] .qvn-photo-cell img'));
        return !document.querySelector('[data-qvn-entity="FIXTURE"] [data-qvn-picture]') && cells.every((i) => (i as HTMLImageElement).complete);
      });
      // The cells now show pictures of the cell's own size, where they showed the photos.
      const sizes = await app.run(() =>
        Array.from(document.querySelectorAll<HTMLImageElement>('[data-qvn-entity="FIXTURE"] .qvn-photo-cell img')).map((i) => `${i.naturalWidth}x${i.naturalHeight}`),
      );
      expect(new Set(sizes)).toEqual(new Set([`${withPhoto[0].box.w}x${withPhoto[0].box.h}`]));
      const after = await windowPicture(app);
      const shots = process.env.QVN_SCREENSHOT_DIR;
      if (shots) {
        mkdirSync(shots, { recursive: true });
        writeFileSync(join(shots, `first-view-photos-${theme}.png`), before);
        writeFileSync(join(shots, `first-view-pictures-${theme}.png`), after);
      }
      for (const c of withPhoto) {
        const d = difference(cellPixels(before, c.box), cellPixels(after, c.box));
        expect(d.mean, `row ${c.row}: mean difference`).toBeLessThan(3);
        expect(d.far, `row ${c.row}: channels far apart`).toBeLessThan(0.01);
      }
      // Nothing but the cells changed.
      const whole = { x: 0, y: 0, w: 1280, h: 800 };
      const all = difference(windowPixels(before, whole), windowPixels(after, whole));
      expect(all.far).toBeLessThan(0.001);
    } finally {
      await app.close();
    }
  });

  it('Tab and Shift+Tab on SHOW INFO never take the focus into the fixture list drawn ahead, nor scroll it into sight', async () => {
    const app: RunningApp = await startApp({ folders: user, args: [show], readySelector: 'input.qvn-show-title', screen: { width: 1280, height: 800 } });
    try {
      await prepareWindow(app);
      // The list drawn ahead, out of sight.
      await app.waitFor(() => document.querySelector('[data-qvn-entity="FIXTURE"] [data-qvn-tile="0"]') && !document.querySelector('.qvn-editor[data-qvn-tab="fixtures"]'));
      await clickOn(app, 'input.qvn-show-title');
      const where = () =>
        app.run(() => {
          const el = document.activeElement;
          const content = document.querySelector('.qvn-editor-content')!;
          return { inList: !!el?.closest('[data-qvn-entity="FIXTURE"]'), on: el?.tagName ?? '', moved: content.scrollLeft !== 0 || content.scrollTop !== 0 };
        });
      const seen: { inList: boolean; on: string; moved: boolean }[] = [];
      for (let k = 0; k < 60; k++) {
        await typeKeys(app, KEY.tab);
        seen.push(await where());
      }
      for (let k = 0; k < 60; k++) {
        await chord(app, [KEY.shift], KEY.tab);
        seen.push(await where());
      }
      // The keys of SHOW INFO and its bars had the focus in turn, those of the list never.
      expect(seen.filter((s) => s.on === 'BUTTON').length).toBeGreaterThan(20);
      expect(seen.filter((s) => s.inList || s.moved)).toEqual([]);
      expect(await app.run(() => document.querySelector('.qvn-editor')!.getAttribute('data-qvn-tab'))).toBe('show');
    } finally {
      await app.close();
    }
  });
});
