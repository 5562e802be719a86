// Pictures on the real program that it must not take as they are: JPEGs cut
// short, a bare header, a picture of too many pixels, a file larger than any
// camera writes, a GIF; each dropped on the frames panel (the GIF also through
// ADD), each refused with its reason and none stored. Then a whole picture is
// stored as the crop step showed it. And the frames panel dragged to its
// widest and narrowest by its corner keeps every key inside the window.
import { execFileSync } from 'node:child_process';
import { closeSync, mkdirSync, openSync, readFileSync, statSync, writeFileSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { crc32, deflateSync } from 'node:zlib';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { removeFolders, sleep, startApp, type RunningApp } from './harness';
import { KEY, chord, clickOn, elementCenter, saveShot, typeKeys } from './input';
import { answerFileDialog, windowPicture, windowPixels } from './xwindow';
import { dropFiles, oneFixtureShow, openFixturePanel, pointerPath, webProcessPeakMiB } from './photoInput';
import { userWithDocuments } from './shows';
import { normalizePackage } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { CUT_SHORT, DECODE_FAILED, fileTooLargeText, tooManyPixelsText } from '../../web/photos/intake/intakeTexts';

const unzipList = (file: string) => execFileSync('unzip', ['-Z1', file]).toString().trim().split('\n');
const unzipEntry = (file: string, entry: string) => execFileSync('unzip', ['-p', file, entry], { maxBuffer: 64 << 20 });

/** The mean red, green and blue of a square of the picture. */
function meanColour(picture: Buffer | string, x: number, y: number, side: number, format = 'jpeg'): number[] {
  const input = typeof picture === 'string' ? readFileSync(picture) : picture;
  const out = execFileSync('convert', [`${format}:-`, '-crop', `${side}x${side}+${x}+${y}`, '-scale', '1x1!', '-depth', '8', 'rgb:-'], { input });
  return [...out.subarray(0, 3)];
}

/** A PNG of width × height one-bit pixels, all black: a few KB that ask for gigabytes once decoded. */
function pngBomb(width: number, height: number): Buffer {
  const chunk = (type: string, data: Buffer) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr.set([1, 0, 0, 0, 0], 8);
  const rows = Buffer.alloc((1 + Math.ceil(width / 8)) * height);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr), chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

/** Every refusal the panel shows from now on, in order (each is a line of its own). */
async function recordRefusals(app: RunningApp): Promise<void> {
  await app.run(() => {
    const seen: string[] = [];
    (window as unknown as { __refusals: string[] }).__refusals = seen;
    new MutationObserver((changes) => {
      for (const c of changes)
        for (const n of Array.from(c.addedNodes)) if (n instanceof HTMLElement && n.classList.contains('qvn-frames-error')) seen.push(n.textContent ?? '');
    }).observe(document.body, { childList: true, subtree: true });
  });
}

const refusals = (app: RunningApp) => app.run(() => (window as unknown as { __refusals: string[] }).__refusals.slice());

async function nextRefusal(app: RunningApp, count: number): Promise<string> {
  const all = await app.waitFor((n: number) => {
    const seen = (window as unknown as { __refusals: string[] }).__refusals;
    return seen.length > n ? seen.slice() : null;
  }, { timeoutMs: 30000 }, count);
  return all![count];
}

async function saveAndWait(app: RunningApp, path: string): Promise<void> {
  const mtime = statSync(path).mtimeMs;
  await chord(app, [KEY.control], 's');
  const deadline = Date.now() + 30000;
  while (statSync(path).mtimeMs === mtime && Date.now() < deadline) await sleep(200);
  expect(statSync(path).mtimeMs).not.toBe(mtime);
}

/** A screenshot with the pointer moved off the panel, so that no tooltip covers it. */
async function shot(app: RunningApp, name: string): Promise<void> {
  await app.session.command('POST', '/actions', {
    actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', origin: 'viewport', x: 1200, y: 600, duration: 0 }] }],
  });
  await app.session.command('DELETE', '/actions');
  await saveShot(app, name);
}

// The bottom bar's theme key; the screenshots of both themes need it, not the paths under test.
const toggleTheme = (app: RunningApp) => app.run(() => (document.querySelector('button[title^="Switch to"]') as HTMLButtonElement).click());

describe('pictures that cannot be taken as they are', () => {
  let user: ReturnType<typeof userWithDocuments>;
  let pictures: string;
  const picture = (name: string) => join(pictures, name);
  const GB = 1024 * 1024 * 1024;

  beforeAll(() => {
    user = userWithDocuments();
    pictures = join(user.home, 'Pictures');
    mkdirSync(pictures, { recursive: true });
    // Noise, so that a cut keeps little of the picture and colours can be told apart.
    execFileSync('convert', ['-size', '1600x1200', 'plasma:fractal', '-seed', '3', '-quality', '90', picture('stage.jpg')]);
    execFileSync('convert', [picture('stage.jpg'), '-quality', '90', '-interlace', 'JPEG', picture('stage-progressive.jpg')]);
    for (const [from, share] of [['stage', 0.5], ['stage', 0.9], ['stage-progressive', 0.5], ['stage-progressive', 0.9]] as const) {
      const bytes = readFileSync(picture(`${from}.jpg`));
      writeFileSync(picture(`${from}-${share * 100}.jpg`), bytes.subarray(0, Math.floor(bytes.length * share)));
    }
    const big = execFileSync('convert', ['-size', '4000x3000', 'xc:#808080', '-quality', '90', 'jpeg:-'], { maxBuffer: 64 << 20 });
    writeFileSync(picture('header.jpg'), big.subarray(0, 600));
    writeFileSync(picture('bomb.png'), pngBomb(16000, 16000));
    // Two gigabytes that take no room: a JPEG's start, then a hole.
    const fd = openSync(picture('sparse.jpg'), 'w');
    writeSync(fd, readFileSync(picture('stage.jpg')).subarray(0, 4096));
    closeSync(fd);
    execFileSync('truncate', ['-s', String(2 * GB), picture('sparse.jpg')]);
    execFileSync('convert', ['-size', '800x600', 'xc:#40a060', picture('still.gif')]);
  });
  afterAll(() => removeFolders(user));

  it('each is refused with its reason on the real window, nothing is stored, and a whole picture is stored as shown', async () => {
    expect(statSync(picture('bomb.png')).size).toBeLessThan(64 * 1024);
    const path = join(user.documents, 'refusals.tessary');
    writeFileSync(path, await oneFixtureShow('Refusals'));
    const app = await startApp({ folders: user, args: [path], windowManager: true, readySelector: null });
    try {
      await openFixturePanel(app);
      await recordRefusals(app);
      const cases: [string, string][] = [
        ['stage-50.jpg', CUT_SHORT],
        ['stage-90.jpg', CUT_SHORT],
        ['stage-progressive-50.jpg', CUT_SHORT],
        ['stage-progressive-90.jpg', CUT_SHORT],
        ['header.jpg', CUT_SHORT],
        ['bomb.png', tooManyPixelsText({ width: 16000, height: 16000 })],
        ['sparse.jpg', fileTooLargeText(2 * GB)],
        ['still.gif', DECODE_FAILED],
      ];
      const before = webProcessPeakMiB(app);
      for (const [i, [name, message]] of cases.entries()) {
        await dropFiles(app, [picture(name)]);
        expect(await nextRefusal(app, i), name).toBe(message);
        expect(await app.run(() => [!!document.querySelector('.qvn-crop-frame'), document.querySelector('.qvn-frames-count')?.textContent])).toEqual([false, '0 / 6']);
        if (name === 'header.jpg') await shot(app, 'refusal-cut-dark');
      }
      // Neither the bomb nor the two gigabytes were read whole or decoded.
      expect(webProcessPeakMiB(app) - before).toBeLessThan(300);

      // The same GIF through ADD and the real file dialog: the same refusal.
      await clickOn(app, '.qvn-frames-panel button', '+ ADD');
      await answerFileDialog(app, 'Open File', picture('still.gif'));
      expect(await nextRefusal(app, cases.length)).toBe(DECODE_FAILED);
      await toggleTheme(app);
      await shot(app, 'refusal-gif-light');

      // Nothing of them reached the document or the file.
      await saveAndWait(app, path);
      expect(unzipList(path).filter((n) => /\.(jpe?g|png|webp)$/i.test(n))).toEqual([]);

      // A whole picture: the crop step shows it, and what is stored is what it showed.
      await dropFiles(app, [picture('stage.jpg')]);
      await elementCenter(app, '.qvn-crop-frame', undefined, 30000);
      const shown = await app.waitFor(() => {
        const c = document.querySelector<HTMLCanvasElement>('.qvn-crop-picture canvas');
        if (!c) return null;
        const probe = document.createElement('canvas');
        probe.width = c.width;
        probe.height = c.height;
        const ctx = probe.getContext('2d')!;
        ctx.drawImage(c, 0, 0);
        return { size: [c.width, c.height], alpha: ctx.getImageData(800, 600, 1, 1).data[3] };
      });
      expect(shown).toEqual({ size: [1600, 1200], alpha: 255 });
      await shot(app, 'crop-light');
      await toggleTheme(app);
      await shot(app, 'crop-dark');
      await typeKeys(app, KEY.enter);
      await app.waitFor(() => document.querySelector('.qvn-frames-count')?.textContent === '1 / 6', { timeoutMs: 30000 });
      expect((await refusals(app)).length).toBe(cases.length + 1);
      await saveAndWait(app, path);
      const stored = unzipList(path).find((n) => /\.jpe?g$/i.test(n))!;
      const jpeg = unzipEntry(path, stored);
      expect(execFileSync('identify', ['-format', '%w %h', 'jpeg:-'], { input: jpeg }).toString()).toBe('1600 900');
      // The covering cut of 1600 × 1200 is its middle band: the photo's centre is the picture's.
      const was = meanColour(picture('stage.jpg'), 780, 580, 40);
      const is = meanColour(jpeg, 780, 430, 40);
      for (let c = 0; c < 3; c++) expect(Math.abs(is[c] - was[c]), `channel ${c}: ${is} against ${was}`).toBeLessThan(12);
    } finally {
      await app.close();
    }
  }, 300000);
});

/** The mean red, green and blue of a rectangle of window pixels. */
function meanOf(rgb: Buffer): number[] {
  const sum = [0, 0, 0];
  for (let i = 0; i < rgb.length; i += 3) for (let c = 0; c < 3; c++) sum[c] += rgb[i + c];
  return sum.map((v) => Math.round(v / (rgb.length / 3)));
}

const near = (is: number[], want: number[], within: number, what: string) => {
  for (let c = 0; c < 3; c++) expect(Math.abs(is[c] - want[c]), `${what}, channel ${c}: ${is} against ${want}`).toBeLessThanOrEqual(within);
};

/** A rectangle inside the element, as fractions of its box, in window pixels. */
const partOf = (app: RunningApp, selector: string, f: { x: number; y: number; w: number; h: number }) =>
  app.run(
    (sel: string, p: { x: number; y: number; w: number; h: number }) => {
      const r = document.querySelector(sel)!.getBoundingClientRect();
      return { x: Math.round(r.left + r.width * p.x), y: Math.round(r.top + r.height * p.y), w: Math.round(r.width * p.w), h: Math.round(r.height * p.h) };
    },
    selector,
    f,
  );

describe('a picture with transparency', () => {
  let user: ReturnType<typeof userWithDocuments>;
  let png = '';
  beforeAll(() => {
    user = userWithDocuments();
    mkdirSync(join(user.home, 'Pictures'), { recursive: true });
    png = join(user.home, 'Pictures', 'half.png');
    // 16:9, so the crop takes all of it: the left half transparent (transparent black, as
    // most programs write it), the right half opaque blue over half-transparent red.
    execFileSync('convert', [
      '-size', '1600x900', 'xc:none',
      '(', '-size', '800x450', 'xc:#2060c0', ')', '-geometry', '+800+0', '-composite',
      '(', '-size', '800x450', 'xc:rgba(200,40,40,0.5)', ')', '-geometry', '+800+450', '-composite',
      `PNG32:${png}`,
    ]);
  });
  afterAll(() => removeFolders(user));

  it('dropped, cropped and saved, is stored and shown laid on white', async () => {
    const path = join(user.documents, 'transparent.tessary');
    writeFileSync(path, await oneFixtureShow('Transparent'));
    const app = await startApp({ folders: user, args: [path], windowManager: true, readySelector: null });
    try {
      await openFixturePanel(app);
      await dropFiles(app, [png]);
      await elementCenter(app, '.qvn-crop-frame', undefined, 30000);
      // The crop step shows it as it will be stored.
      await shot(app, 'transparent-crop-dark');
      await toggleTheme(app);
      await shot(app, 'transparent-crop-light');
      await toggleTheme(app);
      await clickOn(app, '.qvn-crop-card button', 'APPLY');
      await app.waitFor(() => document.querySelector('.qvn-frames-count')?.textContent === '1 / 6', { timeoutMs: 30000 });
      await saveAndWait(app, path);

      const stored = unzipList(path).filter((n) => /\.(jpe?g|png|webp)$/i.test(n));
      expect(stored).toHaveLength(1);
      const jpeg = unzipEntry(path, stored[0]);
      expect(execFileSync('identify', ['-format', '%m %w %h', 'jpeg:-'], { input: jpeg }).toString()).toBe('JPEG 1600 900');
      const white = [255, 255, 255];
      const blue = [0x20, 0x60, 0xc0];
      // Half of the red over white.
      const pink = [Math.round((200 + 255) / 2), Math.round((40 + 255) / 2), Math.round((40 + 255) / 2)];
      near(meanColour(jpeg, 100, 100, 600), white, 3, 'the transparent half');
      near(meanColour(jpeg, 20, 800, 60), white, 3, 'its corner');
      near(meanColour(jpeg, 900, 50, 300), blue, 6, 'the opaque quarter');
      near(meanColour(jpeg, 900, 500, 300), pink, 6, 'the half-transparent quarter');

      // What the window shows: the large view and the strip's thumbnail, in both themes.
      await shot(app, 'transparent-stored-dark');
      await toggleTheme(app);
      await shot(app, 'transparent-stored-light');
      for (const theme of ['light', 'dark']) {
        await app.waitFor(() => {
          const img = document.querySelector<HTMLImageElement>('.qvn-frames-picture');
          const thumb = document.querySelector<HTMLImageElement>('[data-qvn-frame="0"] img');
          return img?.complete && img.naturalWidth > 0 && thumb?.complete && thumb.naturalWidth > 0;
        });
        const picture = await windowPicture(app);
        const view = '.qvn-frames-picture';
        const cell = '[data-qvn-frame="0"] img';
        near(meanOf(windowPixels(picture, await partOf(app, view, { x: 0.05, y: 0.1, w: 0.4, h: 0.8 }))), white, 3, `${theme}: the view's left half`);
        near(meanOf(windowPixels(picture, await partOf(app, view, { x: 0.6, y: 0.1, w: 0.3, h: 0.3 }))), blue, 6, `${theme}: the view's blue`);
        near(meanOf(windowPixels(picture, await partOf(app, view, { x: 0.6, y: 0.6, w: 0.3, h: 0.3 }))), pink, 6, `${theme}: the view's pink`);
        near(meanOf(windowPixels(picture, await partOf(app, cell, { x: 0.1, y: 0.15, w: 0.3, h: 0.3 }))), white, 4, `${theme}: the thumbnail's left half`);
        near(meanOf(windowPixels(picture, await partOf(app, cell, { x: 0.6, y: 0.15, w: 0.3, h: 0.25 }))), blue, 8, `${theme}: the thumbnail's blue`);
        if (theme === 'light') await toggleTheme(app);
      }
    } finally {
      await app.close();
    }
  }, 300000);
});

/** A show of one fixture whose first slot holds a 1920 × 1080 photo. */
async function showWithPhoto(title: string): Promise<Uint8Array> {
  const bytes = execFileSync('convert', ['-size', '1920x1080', 'gradient:#30508f-#d0a060', '-quality', '85', 'jpeg:-'], { maxBuffer: 64 << 20 });
  const photo = { base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([bytes], { type: 'image/jpeg' }) };
  const pkg = normalizePackage({ show: { title }, fixtures: [{ channel: '1', photos: [photo, null, null, null, null, null] }], presets: [], cues: [] } as never);
  return (await buildPackage(pkg, { photoSource: blobPhotoSource })).data;
}

type Box = { left: number; top: number; right: number; bottom: number; width: number };

const boxOf = (app: RunningApp, selector: string) =>
  app.run((sel: string) => {
    const r = document.querySelector(sel)!.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width };
  }, selector);

/** Every key of the row lies inside the panel's padding, the named ones among them. */
async function expectKeysInside(app: RunningApp, row: string, named: string[]): Promise<void> {
  const panel = await boxOf(app, '.qvn-frames-panel');
  const keys = await app.run(
    (sel: string) =>
      Array.from(document.querySelectorAll(`${sel} button`)).map((b) => {
        const r = b.getBoundingClientRect();
        return { text: b.textContent || (b as HTMLElement).title, left: r.left, right: r.right, bottom: r.bottom };
      }),
    row,
  );
  expect(keys.map((k) => k.text)).toEqual(expect.arrayContaining(named));
  for (const k of keys) {
    expect(k.left, k.text).toBeGreaterThanOrEqual(panel.left + 12);
    expect(k.right, k.text).toBeLessThanOrEqual(panel.right - 12);
    expect(k.bottom, k.text).toBeLessThanOrEqual(panel.bottom - 12);
  }
}

describe('the frames panel resized by its corner', () => {
  let user: ReturnType<typeof userWithDocuments>;
  beforeAll(() => {
    user = userWithDocuments();
  });
  afterAll(() => removeFolders(user));

  it('at its widest it stays inside the window; at its narrowest the draw keys wrap inside it and work', async () => {
    const path = join(user.documents, 'resize.tessary');
    writeFileSync(path, await showWithPhoto('Resize'));
    const app = await startApp({ folders: user, args: [path], windowManager: true, readySelector: null });
    try {
      await openFixturePanel(app);
      await app.waitFor(() => document.querySelector('.qvn-frames-view img'));
      const win = await app.run(() => ({ w: window.innerWidth, h: window.innerHeight }));
      expect(win).toEqual({ w: 1280, h: 800 });
      const corner = () => elementCenter(app, '.qvn-frames-resize');

      // To the window's right edge.
      let at = await corner();
      await pointerPath(app, [at, { x: at.x + 100, y: at.y }, { x: win.w - 1, y: at.y }]);
      const widest = await boxOf(app, '.qvn-frames-panel');
      expect(widest.width).toBeGreaterThan(860);
      expect(widest.bottom).toBeLessThanOrEqual(win.h - 12 + 0.5);
      for (const sel of ['.qvn-frames-resize', '.qvn-frames-row']) expect((await boxOf(app, sel)).bottom, sel).toBeLessThanOrEqual(win.h);
      await shot(app, 'frames-widest-dark');
      // Still reachable, so it narrows again: the kept size follows the pointer back.
      at = await corner();
      await pointerPath(app, [at, { x: at.x - 60, y: at.y }, { x: at.x - 200, y: at.y }]);
      expect((await boxOf(app, '.qvn-frames-panel')).width).toBeCloseTo(widest.width - 200, 0);
      await pointerPath(app, [await corner(), { x: win.w - 1, y: at.y }]);
      await clickOn(app, '.qvn-frames-panel button', 'DRAW');
      await toggleTheme(app);
      await shot(app, 'frames-widest-draw-light');
      await toggleTheme(app);
      await clickOn(app, '.qvn-frames-panel button', 'DONE');

      // To the least width.
      at = await corner();
      await pointerPath(app, [at, { x: at.x - 100, y: at.y }, { x: 20, y: at.y }]);
      const narrow = await boxOf(app, '.qvn-frames-panel');
      expect(narrow.width).toBe(360);
      await shot(app, 'frames-narrow-dark');
      await expectKeysInside(app, '.qvn-frames-row', ['+ ADD', 'REPLACE', 'DELETE', 'DRAW']);
      await clickOn(app, '.qvn-frames-panel button', 'DRAW');
      await expectKeysInside(app, '.qvn-draw-row', ['CANCEL', 'UNDO', 'CLEAR', 'DONE']);
      await shot(app, 'frames-narrow-draw-dark');
      await toggleTheme(app);
      await shot(app, 'frames-narrow-draw-light');
      await toggleTheme(app);

      // The wrapped keys work: a line, UNDO takes it back, another line, DONE, and the file has one stroke.
      const view = await boxOf(app, '.qvn-frames-view');
      const inView = (fx: number, fy: number) => ({ x: Math.round(view.left + view.width * fx), y: Math.round(view.top + (view.bottom - view.top) * fy) });
      await pointerPath(app, [inView(0.2, 0.3), inView(0.5, 0.5), inView(0.8, 0.6)]);
      await app.waitFor(() => document.querySelectorAll('.qvn-frames-view path').length === 1);
      await clickOn(app, '.qvn-draw-row button', 'UNDO');
      await app.waitFor(() => document.querySelectorAll('.qvn-frames-view path').length === 0);
      await pointerPath(app, [inView(0.3, 0.7), inView(0.6, 0.4)]);
      await app.waitFor(() => document.querySelectorAll('.qvn-frames-view path').length === 1);
      await clickOn(app, '.qvn-draw-row button', 'DONE');
      await saveAndWait(app, path);
      const fixtures = JSON.parse(unzipEntry(path, 'fixtures.json').toString()) as { photoMarks: ({ strokes: unknown[] } | null)[] }[];
      expect(fixtures[0].photoMarks[0]?.strokes).toHaveLength(1);
    } finally {
      await app.close();
    }
  }, 240000);
});
