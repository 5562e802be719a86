import { describe, expect, it, vi } from 'vitest';
import { halvings, makeSmall, type MakerScope } from './making';

function scope(picture: { width: number; height: number }, canDraw = true, canRound = false) {
  const closed = vi.fn();
  const drawn: number[][] = [];
  const cut: string[] = [];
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
            const g = {
              imageSmoothingEnabled: false,
              imageSmoothingQuality: 'low',
              drawImage: (_i: ImageBitmap, ...at: number[]) => {
                drawn.push(at);
                cut.push('draw');
              },
            };
            if (!canRound) return g;
            return { ...g, beginPath: () => cut.push('path'), roundRect: (...at: number[]) => cut.push(`round ${at.join(' ')}`), clip: () => cut.push('clip') };
          }
          async convertToBlob(o: { type: string }) {
            return new Blob([new Uint8Array(7)], { type: o.type });
          }
        }
      : undefined,
  };
  return { s, closed, drawn, options, cut };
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

  it("for a rounded cell: the middle of the cover at the cell's size, drawn through the cell's rounded clip", async () => {
    // 1000 × 750 covers 110 × 62 at 110 × 83: 10.5 rows above and below fall outside.
    const { s, drawn, cut } = scope({ width: 1000, height: 750 }, true, true);
    const reply = await makeSmall(s, { id: 4, bytes: new Uint8Array([1]), mime: 'image/jpeg', box: { w: 110, h: 62, r: 6 } });
    expect(reply).toMatchObject({ id: 4, size: { w: 110, h: 62 }, rounded: true });
    expect(drawn.at(-2)).toEqual([0, 0, 110, 83]);
    expect(drawn.at(-1)).toEqual([0, 10.5, 110, 62, 0, 0, 110, 62]);
    expect(cut.slice(-4)).toEqual(['path', 'round 0 0 110 62 6', 'clip', 'draw']);
  });

  it('for a rounded cell where the worker cannot cut corners: the cover as before, not said to be rounded', async () => {
    const { s, drawn } = scope({ width: 1280, height: 720 });
    const reply = await makeSmall(s, { id: 5, bytes: new Uint8Array([1]), mime: 'image/jpeg', box: { w: 110, h: 62, r: 6 } });
    expect(reply).toMatchObject({ id: 5, size: { w: 110, h: 62 } });
    expect('rounded' in reply).toBe(false);
    expect(drawn.at(-1)).toEqual([0, 0, 110, 62]);
  });

  it.each([
    ['a photo no larger than the cell', { width: 100, height: 56 }, true],
    ['a worker that cannot draw', { width: 1280, height: 720 }, false],
  ])('answers whole for %s', async (_n, picture, canDraw) => {
    const { s } = scope(picture, canDraw);
    expect(await makeSmall(s, { id: 1, bytes: new Blob([]), mime: 'image/jpeg', box: { w: 110, h: 62 } })).toEqual({ id: 1, whole: true });
  });
});
