import { describe, expect, it } from 'vitest';
import { normalizePackage, type PhotoRef, type ShowPackage } from '../document';
import { jpegBytes } from './testing';
import { PRINTED_CELL_PX, printedSize, printSizedPhotos, worthScaling, type PrintResizer } from './printSize';
import { cellCrop, coverBox } from './printedSize';

describe('the printed size of a photo cell', () => {
  it('is 29 mm by 16.3 mm at 600 dpi', () => {
    expect(PRINTED_CELL_PX).toEqual({ width: 686, height: 386 });
  });

  it.each([
    ['a 1280 × 720 photo keeps its 16:9 and fills the cell', 1280, 720, { width: 687, height: 386 }],
    ['a 4:3 photo, cover-fitted, fills the width', 4000, 3000, { width: 686, height: 515 }],
    ['a tall photo fills the width too', 1080, 1920, { width: 686, height: 1220 }],
    ['a wide panorama fills the height', 6000, 1000, { width: 2316, height: 386 }],
    ['one as large as the cell is printed as it is', 686, 386, null],
    ['a small one is never enlarged', 320, 180, null],
    ['a picture with no size is left alone', 0, 0, null],
  ])('%s', (_, w, h, size) => {
    expect(printedSize(w, h)).toEqual(size);
    if (size) {
      // Never below what the cell needs, whichever way it is cut.
      expect(size.width).toBeGreaterThanOrEqual(PRINTED_CELL_PX.width);
      expect(size.height).toBeGreaterThanOrEqual(PRINTED_CELL_PX.height);
    }
  });
});

describe('where a photo lies in its printed cell', () => {
  it.each([
    ['a 16:9 photo of the printed size fills it, its rounding cut at the sides', 687, 386, { left: -0.06, top: 0, width: 100.11, height: 100 }],
    ['a panorama is as high as the cell and cut at both sides', 2316, 386, { left: -118.75, top: 0, width: 337.5, height: 100 }],
    ['a tall photo is as wide as the cell and cut above and below', 686, 1220, { left: 0, top: -108.1, width: 100, height: 316.2 }],
    ['a picture with no size fills it', 0, 0, { left: 0, top: 0, width: 100, height: 100 }],
  ])('%s', (_, w, h, box) => {
    const got = coverBox(w, h);
    for (const k of ['left', 'top', 'width', 'height'] as const) expect(got[k]).toBeCloseTo(box[k], 1);
    // Centred, and never short of the cell on either side.
    expect(got.left * 2 + got.width).toBeCloseTo(100, 6);
    expect(got.top * 2 + got.height).toBeCloseTo(100, 6);
    expect(Math.min(got.width, got.height)).toBeCloseTo(100, 6);
  });
});

describe('what the cell shows of a photo', () => {
  it.each([
    ['a 4:3 photo: its middle band, cut above and below', 4000, 3000, { x: 0, y: 375, width: 4000, height: 2250 }],
    ['a panorama: its middle, cut at both sides', 6000, 1000, { x: 2111.1, y: 0, width: 1777.8, height: 1000 }],
    ['an upright photo: a band across it', 1080, 1920, { x: 0, y: 656.25, width: 1080, height: 607.5 }],
    ['a 16:9 photo: the whole of it', 1920, 1080, { x: 0, y: 0, width: 1920, height: 1080 }],
  ])('%s', (_, w, h, crop) => {
    const got = cellCrop(w, h);
    for (const k of ['x', 'y', 'width', 'height'] as const) expect(got[k]).toBeCloseTo(crop[k], 0);
    // Within the picture, and of the cell's shape.
    expect(got.x + got.width).toBeLessThanOrEqual(w + 1e-6);
    expect(got.y + got.height).toBeLessThanOrEqual(h + 1e-6);
    expect(got.width / got.height).toBeCloseTo(16 / 9, 6);
  });
});

describe('whether scaling pays', () => {
  it.each([
    ['a 1280 × 720 camera photo', 1280, 720, true],
    ['an upright one: the cell shows a third of it', 720, 1280, true],
    ['a 4000 × 3000 photo', 4000, 3000, true],
    ['960 × 540: half its pixels would stay', 960, 540, false],
    ['one as small as the cell', 686, 386, false],
  ])('%s: %s', (_, w, h, worth) => {
    expect(worthScaling(w, h)).toBe(worth);
  });
});

const HEADER = 21;
const bytesPhoto = (...mark: number[]): PhotoRef => ({ base64: '', mime: 'image/jpeg', ext: 'jpg', bytes: jpegBytes(1280, 720, ...mark) });
const six = (byIndex: Record<number, PhotoRef>) => [0, 1, 2, 3, 4, 5].map((i) => byIndex[i] ?? null);

function show(extra: Record<string, unknown>): ShowPackage {
  return normalizePackage({ show: { title: 'T' }, fixtures: [], presets: [], cues: [], ...extra } as never);
}

/** Scales every picture to its mark reversed, and notes the marks it was given. */
function fakeResizer(refuse: (b: Uint8Array) => boolean = () => false): PrintResizer & { seen: number[][] } {
  const seen: number[][] = [];
  const resize = async (b: Uint8Array) => {
    seen.push([...b.subarray(HEADER)]);
    return refuse(b) ? null : new Uint8Array([...b.subarray(HEADER)].reverse());
  };
  return Object.assign(resize, { seen });
}

describe('photos of the print sheet', () => {
  it('scales the sheet slots of every list, leaves spares, the poster and the given package alone', async () => {
    const poster = bytesPhoto(9, 9);
    const spare = bytesPhoto(7, 7);
    const shared = bytesPhoto(1, 2);
    const p = show({
      show: { title: 'T', photos: six({ 0: poster }) },
      fixtures: [{ id: 'f1', photos: six({ 0: shared, 2: { base64: Buffer.from(jpegBytes(1280, 720, 3, 4)).toString('base64'), mime: 'image/jpeg', ext: 'jpg' }, 3: spare }) }],
      presets: [{ id: 'p1', photos: six({ 1: shared }) }],
      cues: [{ id: 'c1', photos: six({ 0: bytesPhoto(5, 6) }) }],
      groups: [{ id: 'g1', photos: six({ 0: bytesPhoto(8) }) }],
    });
    const resize = fakeResizer();
    const out = await printSizedPhotos(p, resize);
    const f = out.fixtures[0].photos;
    expect([...f[0]!.bytes!]).toEqual([2, 1]);
    expect(f[0]).toMatchObject({ base64: '', mime: 'image/jpeg', ext: 'jpg' });
    // Base64 photos are scaled from their bytes.
    expect([...f[2]!.bytes!]).toEqual([4, 3]);
    expect(f[3]).toBe(spare);
    expect(out.presets[0].photos[1]).toBe(f[0]);
    expect([...out.cues[0].photos[0]!.bytes!]).toEqual([6, 5]);
    expect([...out.groups![0].photos[0]!.bytes!]).toEqual([8]);
    expect(out.show).toBe(p.show);
    // The shared photo once; nothing of the spare or the poster.
    expect(resize.seen.sort()).toEqual([[1, 2], [3, 4], [5, 6], [8]].sort());
    expect(p.fixtures[0].photos[0]).toBe(shared);
    expect([...shared.bytes!]).toEqual([...jpegBytes(1280, 720, 1, 2)]);
  });

  it('a photo the resizer leaves (small, or not a picture) is printed as it was', async () => {
    const keep = bytesPhoto(1);
    const broken = bytesPhoto(0xde, 0xad);
    const p = show({ fixtures: [{ id: 'f1', photos: six({ 0: keep, 1: broken }) }] });
    const resize = fakeResizer(() => true);
    const out = await printSizedPhotos(p, resize);
    expect(out.fixtures[0].photos[0]).toBe(keep);
    expect(out.fixtures[0].photos[1]).toBe(broken);
    expect(resize.seen).toHaveLength(2);
  });

  it('only JPEGs that name a size worth scaling are scaled: a PNG may be transparent', async () => {
    const png: PhotoRef = { base64: '', mime: 'image/png', ext: 'png', bytes: new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1]) };
    const empty: PhotoRef = { base64: '', mime: 'image/jpeg', ext: 'jpg' };
    const junk: PhotoRef = { base64: '!!!', mime: 'image/jpeg', ext: 'jpg' };
    const nameless: PhotoRef = { base64: '', mime: 'image/jpeg', ext: 'jpg', bytes: new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xda, 0, 0, 0]) };
    const near: PhotoRef = { base64: '', mime: 'image/jpeg', ext: 'jpg', bytes: jpegBytes(960, 540) };
    const p = show({ fixtures: [{ id: 'f1', photos: six({ 0: png, 1: empty, 2: junk }) }, { id: 'f2', photos: six({ 0: nameless, 1: near }) }] });
    const resize = fakeResizer();
    const out = await printSizedPhotos(p, resize);
    expect(out.fixtures[0].photos.slice(0, 3)).toEqual([png, empty, junk]);
    expect(out.fixtures[1].photos.slice(0, 2)).toEqual([nameless, near]);
    expect(resize.seen).toEqual([]);
  });
});
