// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  DECODE_FAILED,
  ENCODE_FAILED,
  NO_CANVAS,
  decodePicture,
  encodeCroppedPicture,
  holdInCanvas,
  releasePicture,
  type CanvasMaker,
  type DecodedPicture,
} from './pictureIntake';
import { samplePicture } from './testing';

interface Drawn {
  canvas: { width: number; height: number };
  obj?: unknown;
  args: unknown[];
  quality?: number;
  /** What was painted, in order. */
  paint: string[];
}

function recordingCanvases(opts: { noContext?: boolean; noBlob?: boolean } = {}) {
  const drawn: Drawn[] = [];
  const maker: CanvasMaker = {
    make(width, height) {
      const entry: Drawn = { canvas: { width, height }, args: [], paint: [] };
      drawn.push(entry);
      const canvas = {
        width,
        height,
        getContext: () =>
          opts.noContext
            ? null
            : {
                imageSmoothingEnabled: false,
                imageSmoothingQuality: 'low',
                fillStyle: '#000000',
                fillRect(...args: number[]) {
                  entry.paint.push(`fill ${this.fillStyle} ${args.join(' ')}`);
                },
                drawImage: (...args: unknown[]) => {
                  entry.args = args;
                  entry.paint.push('picture');
                },
              },
        toBlob: (cb: (b: Blob | null) => void, _type: string, q: number) => {
          entry.quality = q;
          cb(opts.noBlob ? null : new Blob([`${width}x${height}`]));
        },
      };
      entry.obj = canvas;
      return canvas as unknown as HTMLCanvasElement;
    },
  };
  return { drawn, maker };
}

const picture = (width: number, height: number): DecodedPicture => ({ bitmap: { tag: 'bitmap' } as unknown as CanvasImageSource, width, height });
const b64 = (text: string) => btoa(text);

afterEach(() => vi.unstubAllGlobals());

describe('encodeCroppedPicture', () => {
  it.each([
    ['1000 wide', 1000, 0, [1000, 563], [220, 124]],
    ['4000 wide', 4000, 0, [1920, 1080], [220, 124]],
    ['1921 wide', 1921, 0, [1920, 1080], [220, 124]],
    ['150 wide', 150, 0, [150, 84], [150, 84]],
    ['0.4 wide', 0.4, 0, [1, 1], [1, 1]],
    ['1600 × 2000', 1600, 2000, [1600, 900], [220, 124]],
  ])('a crop %s', async (_n, width, height, photoSize, thumbSize) => {
    const { drawn, maker } = recordingCanvases();
    const photo = await encodeCroppedPicture(picture(6000, 6000), { x: 10, y: 20, width, height }, maker);
    expect([drawn[0].canvas.width, drawn[0].canvas.height]).toEqual(photoSize);
    expect([drawn[1].canvas.width, drawn[1].canvas.height]).toEqual(thumbSize);
    expect(photo).toEqual({ base64: b64(photoSize.join('x')), mime: 'image/jpeg', ext: 'jpg', thumb: b64(thumbSize.join('x')) });
    expect(drawn[0].quality).toBe(0.88);
    expect(drawn[1].quality).toBe(0.5);
  });

  it('cuts exactly 16:9 from the corner, and the thumbnail from the reduced photo', async () => {
    const { drawn, maker } = recordingCanvases();
    const pic = picture(6000, 4000);
    await encodeCroppedPicture(pic, { x: 100.25, y: 50.5, width: 3000, height: 7 }, maker);
    expect(drawn[0].args).toEqual([pic.bitmap, 100.25, 50.5, 3000, 1688, 0, 0, 1920, 1080]);
    expect(drawn[1].args[0]).toBe(drawn[0].obj);
    expect(drawn[1].args.slice(1)).toEqual([0, 0, 1920, 1080, 0, 0, 220, 124]);
  });

  it('lays the cut on white before drawing it: a JPEG keeps no transparency', async () => {
    const { drawn, maker } = recordingCanvases();
    await encodeCroppedPicture(picture(1600, 900), { x: 0, y: 0, width: 1600, height: 900 }, maker);
    expect(drawn[0].paint).toEqual(['fill #ffffff 0 0 1600 900', 'picture']);
    expect(drawn[1].paint).toEqual(['fill #ffffff 0 0 220 124', 'picture']);
  });

  it('moves a rounded cut back inside the picture', async () => {
    const { drawn, maker } = recordingCanvases();
    // 1000.4 × 562.7 of a 1000 × 563 picture: the cut rounds to 1000 × 563 and
    // must start at 0, 0, not at 0.3, 0.2 where its last column would be empty.
    await encodeCroppedPicture(picture(1000, 563), { x: 0.3, y: 0.2, width: 999.6, height: 562.3 }, maker);
    expect(drawn[0].args.slice(1, 5)).toEqual([0, 0, 1000, 563]);
    const more = recordingCanvases();
    await encodeCroppedPicture(picture(4000, 3000), { x: 2000.7, y: 1875.5, width: 2000, height: 1125 }, more.maker);
    expect(more.drawn[0].args.slice(1, 5)).toEqual([2000, 1875, 2000, 1125]);
  });

  it.each([
    ['no drawing context', { noContext: true }, NO_CANVAS],
    ['an encoder that yields nothing', { noBlob: true }, ENCODE_FAILED],
  ])('%s fails with its message', async (_n, opts, message) => {
    const { maker } = recordingCanvases(opts);
    await expect(encodeCroppedPicture(picture(800, 600), { x: 0, y: 0, width: 800, height: 450 }, maker)).rejects.toThrow(message);
  });
});

describe('decodePicture', () => {
  it('takes the bitmap decoder, oriented from the image', async () => {
    const decoder = vi.fn(async (_blob: Blob, _opts: unknown) => ({ width: 30, height: 20 }));
    vi.stubGlobal('createImageBitmap', decoder);
    const pic = await decodePicture(samplePicture('baseline.jpg'));
    expect(pic.width).toBe(30);
    expect(decoder.mock.calls[0][1]).toEqual({ imageOrientation: 'from-image' });
    expect(decoder.mock.calls[0][0]).toBeInstanceOf(Blob);
  });

  it('falls back to an image element and releases its address, success or failure', async () => {
    const revoke = vi.fn();
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: () => 'blob:one', revokeObjectURL: revoke }));
    let natural = 40;
    class FakeImage {
      decoding = '';
      src = '';
      get naturalWidth() {
        return natural;
      }
      naturalHeight = 10;
      decode = async () => undefined;
    }
    vi.stubGlobal('Image', FakeImage);
    vi.stubGlobal('createImageBitmap', async (src: unknown) => {
      if (src instanceof Blob) throw new Error('no');
      return { width: 40, height: 10 };
    });
    expect((await decodePicture(samplePicture('picture.png'))).width).toBe(40);
    expect(revoke).toHaveBeenCalledWith('blob:one');
    natural = 0;
    await expect(decodePicture(new Blob([samplePicture('lossy.webp') as BlobPart]))).rejects.toThrow(DECODE_FAILED);
    expect(revoke).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['bytes that are no picture', new TextEncoder().encode('not a picture')],
    ['a GIF', samplePicture('still.gif')],
  ])('%s fail with the decode message, never decoded', async (_n, bytes) => {
    const decoder = vi.fn();
    vi.stubGlobal('createImageBitmap', decoder);
    await expect(decodePicture(bytes)).rejects.toThrow(DECODE_FAILED);
    expect(decoder).not.toHaveBeenCalled();
  });
});

describe('holdInCanvas', () => {
  it('moves a bitmap into a canvas of its size without a copy, and releasing empties it', () => {
    class FakeBitmap {
      width = 8;
      height = 6;
      close = vi.fn();
    }
    vi.stubGlobal('ImageBitmap', FakeBitmap);
    const transfer = vi.fn();
    const made: { width: number; height: number; getContext: (k: string) => unknown }[] = [];
    const maker = {
      make(width: number, height: number) {
        const c = { width, height, getContext: (k: string) => (k === 'bitmaprenderer' ? { transferFromImageBitmap: transfer } : null) };
        made.push(c);
        return c as unknown as HTMLCanvasElement;
      },
    };
    const bitmap = new FakeBitmap();
    const held = holdInCanvas({ bitmap: bitmap as unknown as ImageBitmap, width: 8, height: 6 }, maker);
    expect(held.bitmap).toBe(made[0]);
    expect([made[0].width, made[0].height]).toEqual([8, 6]);
    expect(transfer).toHaveBeenCalledWith(bitmap);
    releasePicture(held);
    expect(transfer).toHaveBeenLastCalledWith(null);
    expect([made[0].width, made[0].height]).toEqual([0, 0]);
  });
});
