import { describe, expect, it } from 'vitest';
import { coverSize, deviceBox } from './coverSize';

describe('coverSize', () => {
  it.each([
    // A 16:9 photo in the table's 110 × 62 cell: the height decides, the width overhangs a little.
    ['16:9 in a table cell', { w: 1280, h: 720 }, { w: 110, h: 62 }, { w: 110, h: 62 }],
    ['16:9 at 150 %', { w: 1280, h: 720 }, { w: 165, h: 93 }, { w: 165, h: 93 }],
    ['16:9 at 250 %', { w: 1920, h: 1080 }, { w: 275, h: 155 }, { w: 276, h: 155 }],
    ['a tall photo is cut top and bottom', { w: 600, h: 1200 }, { w: 110, h: 62 }, { w: 110, h: 220 }],
    ['a wide photo is cut at the sides', { w: 2000, h: 500 }, { w: 110, h: 62 }, { w: 248, h: 62 }],
    ['a photo as large as the box is shown itself', { w: 110, h: 62 }, { w: 110, h: 62 }, null],
    ['a smaller photo is shown itself', { w: 80, h: 45 }, { w: 110, h: 62 }, null],
    ['a photo that would only shrink on one side is shown itself', { w: 2000, h: 62 }, { w: 110, h: 62 }, null],
    ['no size', { w: 0, h: 0 }, { w: 110, h: 62 }, null],
    ['no box', { w: 1280, h: 720 }, { w: 0, h: 62 }, null],
  ])('%s', (_name, picture, box, want) => {
    const got = coverSize(picture, box);
    expect(got).toEqual(want);
    if (got) {
      expect(got.w).toBeGreaterThanOrEqual(box.w);
      expect(got.h).toBeGreaterThanOrEqual(box.h);
      // The aspect stays within a pixel's rounding.
      expect(Math.abs(got.w / got.h - picture.w / picture.h)).toBeLessThan(picture.w / picture.h / Math.min(got.w, got.h) + 1e-9);
    }
  });
});

describe('deviceBox', () => {
  it.each([
    [110, 62, 1, 1, { w: 110, h: 62 }],
    [110, 62, 1.5, 1, { w: 165, h: 93 }],
    [110, 62, 1.1, 1, { w: 121, h: 69 }],
    [110, 62, 1, 2, { w: 220, h: 124 }],
    [110, 62, 0, 0, { w: 110, h: 62 }],
  ])('%d × %d at zoom %d, ratio %d', (w, h, zoom, ratio, want) => {
    expect(deviceBox(w, h, zoom, ratio)).toEqual(want);
  });
});
