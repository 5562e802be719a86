import { describe, expect, it, vi } from 'vitest';
import { halvings, makeSmall, type MakerScope } from './making';

function scope(picture: { width: number; height: number }, canDraw = true) {
  const closed = vi.fn();
  const drawn: number[][] = [];
  const options: ImageBitmapOptions[] = [];
  const s: MakerScope = {
    onmessage: null,
    postMessage: vi.fn(),
    createImageBitmap: async (_b, o) => {
      options.push(o);
      return { ...picture, close: closed } as unknown as ImageBitmap;
    },
    OffscreenCanvas: canDraw
      ? class {
          constructor(
            readonly width: number,
            readonly height: number,
          ) {}
          getContext() {
            return { imageSmoothingEnabled: false, imageSmoothingQuality: 'low', drawImage: (_i: ImageBitmap, ...at: number[]) => drawn.push(at) };
          }
          async convertToBlob(o: { type: string }) {
            return new Blob([new Uint8Array(7)], { type: o.type });
          }
        }
      : undefined,
  };
  return { s, closed, drawn, options };
}

describe('halvings', () => {
  it.each([
    [{ w: 1280, h: 720 }, { w: 110, h: 62 }, [[640, 360], [320, 180], [160, 90]]],
    [{ w: 1920, h: 1080 }, { w: 276, h: 155 }, [[960, 540], [480, 270]]],
    [{ w: 200, h: 113 }, { w: 110, h: 62 }, []],
    [{ w: 2000, h: 500 }, { w: 248, h: 62 }, [[1000, 250], [500, 125], [250, 63]]],
  ])('%o to %o', (from, to, want) => {
    expect(halvings(from, to).map((s) => [s.w, s.h])).toEqual(want);
  });
});

describe('making a cell picture', () => {
  it('draws the photo, oriented as shown, at the size that covers the cell, and lets the full bitmap go', async () => {
    const { s, closed, drawn, options } = scope({ width: 1280, height: 720 });
    const reply = await makeSmall(s, { id: 3, bytes: new Uint8Array([1, 2]), mime: 'image/jpeg', box: { w: 110, h: 62 } });
    expect(reply).toMatchObject({ id: 3, size: { w: 110, h: 62 } });
    expect('picture' in reply && reply.picture.type).toBe('image/png');
    // Halved three times, then to the cell.
    expect(drawn).toEqual([
      [0, 0, 640, 360],
      [0, 0, 320, 180],
      [0, 0, 160, 90],
      [0, 0, 110, 62],
    ]);
    expect(options).toEqual([{ imageOrientation: 'from-image' }]);
    expect(closed).toHaveBeenCalledOnce();
  });

  it.each([
    ['a photo no larger than the cell', { width: 100, height: 56 }, true],
    ['a worker that cannot draw', { width: 1280, height: 720 }, false],
  ])('answers whole for %s', async (_n, picture, canDraw) => {
    const { s } = scope(picture, canDraw);
    expect(await makeSmall(s, { id: 1, bytes: new Blob([]), mime: 'image/jpeg', box: { w: 110, h: 62 } })).toEqual({ id: 1, whole: true });
  });
});
