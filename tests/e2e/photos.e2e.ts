// Photos on the real program: a picture dropped from a file manager, cropped,
// drawn on with the real pointer, saved and read back after a restart; the
// file dialog; a pasted picture; an EXIF-turned JPEG; a dropped non-picture;
// the show tab's title saved while typed.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { removeFolders, startApp, until, type RunningApp } from './harness';
import { KEY, chord, clickOn, elementCenter, saveShot, typeKeys } from './input';
import { answerFileDialog, clipboardOffers } from './xwindow';
import { dropFiles, oneFixtureShow, openFixturePanel, pointerPath, type Point } from './photoInput';
import { userWithDocuments } from './shows';
import { normalizePackage, type PhotoRef } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';

async function wheel(app: RunningApp, at: Point, deltaY: number): Promise<void> {
  await app.session.command('POST', '/actions', {
    actions: [{ type: 'wheel', id: 'wheel', actions: [{ type: 'scroll', origin: 'viewport', x: at.x, y: at.y, deltaX: 0, deltaY, duration: 0 }] }],
  });
  await app.session.command('DELETE', '/actions');
}

const unzipList = (file: string) => execFileSync('unzip', ['-Z1', file]).toString().trim().split('\n');
const unzipEntry = (file: string, entry: string) => execFileSync('unzip', ['-p', file, entry], { maxBuffer: 64 << 20 });
const jpegSize = (bytes: Buffer) => execFileSync('identify', ['-format', '%w %h', 'jpeg:-'], { input: bytes }).toString().trim();

/** One pixel's red, green and blue. */
function pixel(jpeg: Buffer, x: number, y: number): number[] {
  const out = execFileSync('convert', ['jpeg:-', '-crop', `1x1+${x}+${y}`, '-depth', '8', 'rgb:-'], { input: jpeg });
  return [...out.subarray(0, 3)];
}

/** The JPEG with an EXIF block of one entry, the orientation, right after its start marker. */
function withExifOrientation(jpeg: Buffer, orientation: number): Buffer {
  const tiff = Buffer.alloc(26);
  tiff.write('II*\0', 0, 'latin1');
  tiff.writeUInt32LE(8, 4); // first directory
  tiff.writeUInt16LE(1, 8); // one entry
  tiff.writeUInt16LE(0x0112, 10); // orientation
  tiff.writeUInt16LE(3, 12); // SHORT
  tiff.writeUInt32LE(1, 14);
  tiff.writeUInt16LE(orientation, 18);
  tiff.writeUInt32LE(0, 22); // no next directory
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const app1 = Buffer.alloc(4);
  app1.writeUInt16BE(0xffe1, 0);
  app1.writeUInt16BE(body.length + 2, 2);
  return Buffer.concat([jpeg.subarray(0, 2), app1, body, jpeg.subarray(2)]);
}

/** The show and the fixtures inside a saved package. */
function savedShow(file: string): { fixtures: { photoMarks?: ({ strokes: { pts: number[] }[] } | null)[] }[]; show: { title: string } } {
  return { show: JSON.parse(unzipEntry(file, 'show.json').toString()), fixtures: JSON.parse(unzipEntry(file, 'fixtures.json').toString()) };
}

describe('photos and marks', () => {
  let user: ReturnType<typeof userWithDocuments>;
  let pictures: string;
  beforeAll(() => {
    user = userWithDocuments();
    pictures = join(user.home, 'Pictures');
    mkdirSync(pictures, { recursive: true });
    execFileSync('convert', ['-size', '6000x4000', 'gradient:#204060-#e0c080', '-quality', '85', join(pictures, 'stage.jpg')]);
    writeFileSync(join(pictures, 'notes.png'), 'these are notes, not a picture');
  });
  afterAll(() => removeFolders(user));

  it('a dropped 6000 × 4000 picture is cropped, drawn on, saved and read back point for point', async () => {
    const path = join(user.documents, 'drop.tessary');
    writeFileSync(path, await oneFixtureShow('Drop'));
    let app = await startApp({ folders: user, args: [path], windowManager: true, readySelector: null });
    let storedPath = '';
    let storedJpeg = Buffer.alloc(0);
    try {
      await openFixturePanel(app);
      await dropFiles(app, [join(pictures, 'stage.jpg')]);
      const frame = await elementCenter(app, '.qvn-crop-frame', undefined, 30000);
      await saveShot(app, 'crop-dark');
      const before = await app.run(() => (document.querySelector('.qvn-crop-picture') as HTMLElement).style.transform);
      await wheel(app, frame, -300);
      await pointerPath(app, [frame, { x: frame.x + 60, y: frame.y + 30 }, { x: frame.x + 120, y: frame.y + 40 }]);
      const after = await app.run(() => (document.querySelector('.qvn-crop-picture') as HTMLElement).style.transform);
      expect(after).not.toBe(before);
      await typeKeys(app, KEY.enter);
      await app.waitFor(() => !document.querySelector('.qvn-crop-frame') && document.querySelector('[data-qvn-frame="0"] img'));

      // A free stroke and a line, then UNDO takes the line back.
      await clickOn(app, '.qvn-frames-panel button', 'DRAW');
      const view = await app.run(() => {
        const r = document.querySelector('.qvn-frames-view')!.getBoundingClientRect();
        return { x: r.left, y: r.top, w: r.width, h: r.height };
      });
      const at = (fx: number, fy: number) => ({ x: Math.round(view.x + view.w * fx), y: Math.round(view.y + view.h * fy) });
      await pointerPath(app, [at(0.2, 0.3), at(0.3, 0.5), at(0.45, 0.35), at(0.6, 0.6), at(0.7, 0.4)]);
      await app.waitFor(() => document.querySelectorAll('.qvn-frames-view path').length === 1);
      await clickOn(app, '.qvn-draw-tool');
      await pointerPath(app, [at(0.2, 0.8), at(0.8, 0.8)]);
      await app.waitFor(() => document.querySelectorAll('.qvn-frames-view path').length === 2);
      await saveShot(app, 'draw-dark');
      await clickOn(app, '.qvn-frames-panel button', 'UNDO');
      await app.waitFor(() => document.querySelectorAll('.qvn-frames-view path').length === 1);
      const drawn = await app.run(() => document.querySelector('.qvn-frames-view path')!.getAttribute('d'));
      await clickOn(app, '.qvn-frames-panel button', 'DONE');

      const mtime = statSync(path).mtimeMs;
      await chord(app, [KEY.control], 's');
      await app.waitFor(() => !document.querySelector('.qvn-busy'));
      await until(() => statSync(path).mtimeMs !== mtime, 'the save');

      const entries = unzipList(path);
      storedPath = entries.find((n) => /\.jpe?g$/i.test(n)) ?? '';
      expect(storedPath, entries.join(', ')).not.toBe('');
      storedJpeg = unzipEntry(path, storedPath);
      expect(jpegSize(storedJpeg)).toBe('1920 1080');
      const marks = savedShow(path).fixtures[0].photoMarks?.[0];
      expect(marks?.strokes).toHaveLength(1);
      await app.close();

      app = await startApp({ folders: user, args: [path], windowManager: true, readySelector: null });
      await openFixturePanel(app);
      const shown = await app.waitFor(() => {
        const img = document.querySelector<HTMLImageElement>('.qvn-frames-view img');
        if (!img || !img.complete || img.naturalWidth === 0) return null;
        return { size: [img.naturalWidth, img.naturalHeight], d: document.querySelector('.qvn-frames-view path')?.getAttribute('d') ?? null };
      });
      expect(shown).toEqual({ size: [1920, 1080], d: drawn });
      // Saved again from what was read back: the very same bytes.
      const again = statSync(path).mtimeMs;
      await chord(app, [KEY.control], 's');
      await until(() => statSync(path).mtimeMs !== again, 'the save');
      expect(unzipEntry(path, storedPath).equals(storedJpeg)).toBe(true);
      await saveShot(app, 'panel-dark');
    } finally {
      await app.close();
    }
  });

  it('a dropped file that is no picture shows the message and stores nothing', async () => {
    const path = join(user.documents, 'notes.tessary');
    writeFileSync(path, await oneFixtureShow('Notes'));
    const app = await startApp({ folders: user, args: [path], windowManager: true, readySelector: null });
    try {
      await openFixturePanel(app);
      await dropFiles(app, [join(pictures, 'notes.png')]);
      const error = await app.waitFor(() => document.querySelector('.qvn-frames-error')?.textContent ?? null);
      expect(error).toBe('Could not decode the image. Supported: JPEG / PNG / WebP (HEIC — macOS only).');
      expect(await app.run(() => document.querySelector('.qvn-frames-count')?.textContent)).toBe('0 / 6');
    } finally {
      await app.close();
    }
  });

  it('ADD takes a picture through the real file dialog', async () => {
    const path = join(user.documents, 'add.tessary');
    writeFileSync(path, await oneFixtureShow('Add'));
    const app = await startApp({ folders: user, args: [path], windowManager: true, readySelector: null });
    try {
      await openFixturePanel(app);
      await clickOn(app, '.qvn-frames-panel button', '+ ADD');
      // The GTK dialog by its title, as the other dialog paths find it.
      await answerFileDialog(app, 'Open File', join(pictures, 'stage.jpg'));
      await elementCenter(app, '.qvn-crop-frame');
      await typeKeys(app, KEY.enter);
      expect(await app.waitFor(() => document.querySelector('.qvn-frames-count')?.textContent === '1 / 6')).toBe(true);
    } finally {
      await app.close();
    }
  });

  it('a picture pasted from the clipboard opens the crop step and is stored', async () => {
    const path = join(user.documents, 'paste.tessary');
    writeFileSync(path, await oneFixtureShow('Paste'));
    const png = join(pictures, 'paste.png');
    execFileSync('convert', ['-size', '1600x900', 'xc:#30a050', png]);
    const app = await startApp({ folders: user, args: [path], windowManager: true, readySelector: null });
    // xclip holds the X clipboard until it is ended.
    const clip = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-t', 'image/png', '-i', png], {
      env: { ...process.env, DISPLAY: app.display },
      stdio: 'ignore',
    });
    try {
      await openFixturePanel(app);
      // Pasted once xclip holds the clipboard.
      await clipboardOffers(app, 'image/png', 'the picture on the clipboard');
      await chord(app, [KEY.control], 'v');
      await elementCenter(app, '.qvn-crop-frame');
      const opened = await app.run(() => {
        const picture = document.querySelector<HTMLCanvasElement>('.qvn-crop-picture canvas');
        return picture ? [picture.width, picture.height] : null;
      });
      expect(opened).toEqual([1600, 900]);
      await typeKeys(app, KEY.enter);
      await app.waitFor(() => document.querySelector('.qvn-frames-count')?.textContent === '1 / 6');
      const mtime = statSync(path).mtimeMs;
      await chord(app, [KEY.control], 's');
      await until(() => statSync(path).mtimeMs !== mtime, 'the save');
      const stored = unzipList(path).find((n) => /\.jpe?g$/i.test(n)) ?? '';
      expect(stored).not.toBe('');
      const bytes = unzipEntry(path, stored);
      expect(jpegSize(bytes)).toBe('1600 900');
      expect(pixel(bytes, 800, 450)).toEqual([0x30, 0xa0, 0x50].map((v) => expect.closeTo(v, -1.2)));
    } finally {
      clip.kill();
      await app.close();
    }
  });

  it('a JPEG with EXIF orientation 6 is shown upright in the crop step and stored so', async () => {
    const path = join(user.documents, 'exif.tessary');
    writeFileSync(path, await oneFixtureShow('Exif'));
    // Stored 4000 × 3000, red above and blue below; orientation 6 turns it a quarter clockwise,
    // so upright it is 3000 × 4000 with blue on the left and red on the right.
    const flat = execFileSync('convert', ['-size', '4000x1500', 'xc:#ff0000', '-size', '4000x1500', 'xc:#0000ff', '-append', '-quality', '90', 'jpeg:-'], { maxBuffer: 64 << 20 });
    const turned = join(pictures, 'turned.jpg');
    writeFileSync(turned, withExifOrientation(flat, 6));
    expect(execFileSync('identify', ['-format', '%[orientation] %w %h', turned]).toString()).toBe('RightTop 4000 3000');
    const app = await startApp({ folders: user, args: [path], windowManager: true, readySelector: null });
    try {
      await openFixturePanel(app);
      await dropFiles(app, [turned]);
      await elementCenter(app, '.qvn-crop-frame');
      // The crop step shows the picture upright: taller than wide, blue left, red right.
      const shown = await app.run(() => {
        const picture = document.querySelector<HTMLCanvasElement>('.qvn-crop-picture canvas')!;
        const r = picture.getBoundingClientRect();
        return { tall: r.height > r.width, natural: [picture.width, picture.height] };
      });
      expect(shown).toEqual({ tall: true, natural: [3000, 4000] });
      await typeKeys(app, KEY.enter);
      await app.waitFor(() => document.querySelector('.qvn-frames-count')?.textContent === '1 / 6');
      const mtime = statSync(path).mtimeMs;
      await chord(app, [KEY.control], 's');
      await until(() => statSync(path).mtimeMs !== mtime, 'the save');
      const stored = unzipList(path).find((n) => /\.jpe?g$/i.test(n)) ?? '';
      const bytes = unzipEntry(path, stored);
      // A 16:9 cut of the upright picture, with no orientation left to apply.
      expect(execFileSync('identify', ['-format', '%[orientation] %w %h', 'jpeg:-'], { input: bytes }).toString()).toBe('Undefined 1920 1080');
      const [left, right] = [pixel(bytes, 200, 540), pixel(bytes, 1720, 540)];
      expect(left[2] > 200 && left[0] < 60, `left ${left}`).toBe(true);
      expect(right[0] > 200 && right[2] < 60, `right ${right}`).toBe(true);
    } finally {
      await app.close();
    }
  });

  it('a title typed on the show tab is saved by Ctrl+S while the field still has the focus', async () => {
    const path = join(user.documents, 'title.tessary');
    writeFileSync(path, await oneFixtureShow('Old'));
    const app = await startApp({ folders: user, args: [path], readySelector: 'input.qvn-show-title' });
    try {
      await clickOn(app, 'input.qvn-show-title');
      await chord(app, [KEY.control], 'a');
      await typeKeys(app, 'Macbeth');
      const mtime = statSync(path).mtimeMs;
      await chord(app, [KEY.control], 's');
      await until(() => statSync(path).mtimeMs !== mtime, 'the save');
      expect(savedShow(path).show.title).toBe('Macbeth');
      expect(await app.run(() => document.activeElement?.classList.contains('qvn-show-title'))).toBe(true);
      await saveShot(app, 'show-tab-dark');
    } finally {
      await app.close();
    }
  });
  it('photo cells show their photos again after a scroll, scaled to the cell, while the frames panel shows the whole photo', async () => {
    // Three photos of 1280 × 720 on each of 60 rows, each its own picture.
    const made = join(pictures, 'rows');
    mkdirSync(made, { recursive: true });
    const photo = (k: number): PhotoRef => {
      const file = join(made, `${k}.jpg`);
      execFileSync('convert', ['-size', '1280x720', `gradient:rgb(${(k * 37) % 256},60,90)-rgb(220,${(k * 53) % 256},120)`, '-quality', '80', file]);
      return { base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([readFileSync(file)], { type: 'image/jpeg' }) };
    };
    const fixtures = Array.from({ length: 60 }, (_, i) => ({ channel: String(i + 1), photos: [photo(3 * i), photo(3 * i + 1), photo(3 * i + 2), null, null, null] }));
    const path = join(user.documents, 'rows.tessary');
    writeFileSync(path, (await buildPackage(normalizePackage({ show: { title: 'Rows' }, fixtures, presets: [], cues: [] } as never), { photoSource: blobPhotoSource })).data);
    const app = await startApp({ folders: user, args: [path], readySelector: null });
    try {
      await app.waitFor(() => document.querySelector('.qvn-top-bar'), { timeoutMs: 30000 });
      await clickOn(app, 'button[data-qvn-tab="fixtures"]');
      // Every photo cell in view shows a picture that is drawn and no larger than the cell's pixels.
      const drawnInView = async () =>
        (await app.waitFor(() => {
          const box = document.querySelector('.qvn-table-scroller')!.getBoundingClientRect();
          const cells = Array.from(document.querySelectorAll<HTMLElement>('.qvn-photo-cell')).filter((c) => {
            const r = c.getBoundingClientRect();
            return r.bottom > box.top && r.top < box.bottom;
          });
          if (cells.length < 9) return null;
          const shown = cells.map((c) => c.querySelector('img'));
          if (shown.some((i) => !i || !i.complete || i.naturalWidth === 0)) return null;
          return { rows: cells.map((c) => Number(c.closest('[data-qvn-tile]')!.getAttribute('data-qvn-tile'))), sizes: shown.map((i) => [i!.naturalWidth, i!.naturalHeight]) };
        }))!;
      // The first rows show their photos themselves until their pictures are made.
      await app.waitFor(() => !document.querySelector('[data-qvn-picture="photo"]'));
      const first = await drawnInView();
      expect(first.rows[0]).toBe(0);
      for (const [w, h] of first.sizes) expect([w, h]).toEqual([110, 62]);
      const at = await elementCenter(app, '.qvn-table-scroller');
      for (let k = 0; k < 8; k++) await wheel(app, at, 400);
      const later = await drawnInView();
      expect(Math.min(...later.rows)).toBeGreaterThan(10);
      for (const [w, h] of later.sizes) expect([w, h]).toEqual([110, 62]);
      // Back at the top the first rows find their pictures made.
      for (let k = 0; k < 8; k++) await wheel(app, at, -400);
      await app.waitFor(() => document.querySelector<HTMLElement>('.qvn-table-scroller')!.scrollTop === 0);
      expect((await drawnInView()).rows[0]).toBe(0);
      // The large view shows the photo itself.
      await clickOn(app, '[data-qvn-entity="FIXTURE"] [data-qvn-tile="0"] .qvn-photo-cell');
      const full = await app.waitFor(() => {
        const img = document.querySelector<HTMLImageElement>('.qvn-frames-view img');
        return img && img.complete && img.naturalWidth > 0 ? [img.naturalWidth, img.naturalHeight] : null;
      });
      expect(full).toEqual([1280, 720]);
    } finally {
      await app.close();
    }
  });
});

