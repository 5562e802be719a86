import { describe, expect, it } from 'vitest';
import { holdsWholePicture, readPictureHeader, type PictureKind } from './pictureHeader';
import { concat, jpegSegment, samplePicture, withCameraMetadata } from './testing';

const SAMPLES: [string, PictureKind][] = [
  ['baseline.jpg', 'jpeg'],
  ['progressive.jpg', 'jpeg'],
  ['picture.png', 'png'],
  ['lossy.webp', 'webp'],
  ['lossless.webp', 'webp'],
  ['alpha.webp', 'webp'],
];

/** The first place of the ASCII word in the bytes. */
const find = (b: Uint8Array, word: string) => Buffer.from(b).indexOf(word, 0, 'latin1');

describe('readPictureHeader', () => {
  it.each(SAMPLES)('%s names its kind and 96 × 54 pixels', (name, kind) => {
    expect(readPictureHeader(samplePicture(name))).toEqual({ kind, width: 96, height: 54 });
  });

  it('a camera JPEG: the size after 150 KB of metadata holding a thumbnail of another size', () => {
    const jpeg = withCameraMetadata(samplePicture('baseline.jpg'), samplePicture('thumbnail.jpg'), 150_000);
    expect(readPictureHeader(jpeg.subarray(0, 64 * 1024))).toBe('more');
    expect(readPictureHeader(jpeg)).toEqual({ kind: 'jpeg', width: 96, height: 54 });
  });

  it.each([
    ['a GIF', samplePicture('still.gif')],
    ['a HEIC, which does not decode here', samplePicture('photo.heic')],
    ['an AVIF', samplePicture('photo.avif')],
    ['text', new TextEncoder().encode('these are notes, not a picture')],
    ['a JPEG whose scan comes before any frame header', concat(new Uint8Array([0xff, 0xd8]), jpegSegment(0xda, new Uint8Array(10)))],
  ])('%s is no kind taken', (_n, bytes) => {
    expect(readPictureHeader(bytes)).toBe('unknown');
  });

  it.each(SAMPLES)('%s cut before its size is named asks for more', (name) => {
    expect(readPictureHeader(samplePicture(name).subarray(0, 11))).toBe('more');
  });

  it('reads the size a crafted header claims, whatever the bytes after it', () => {
    const png = samplePicture('picture.png').slice(0, 33);
    new DataView(png.buffer).setUint32(16, 16000);
    new DataView(png.buffer).setUint32(20, 16000);
    expect(readPictureHeader(png)).toEqual({ kind: 'png', width: 16000, height: 16000 });
  });
});

describe('holdsWholePicture', () => {
  it.each(SAMPLES)('%s whole holds it; cut anywhere, it does not', (name, kind) => {
    const bytes = samplePicture(name);
    expect(holdsWholePicture(bytes, kind)).toBe(true);
    for (const share of [0.5, 0.9, 0.99]) expect(holdsWholePicture(bytes.subarray(0, Math.floor(bytes.length * share)), kind), `${share}`).toBe(false);
    expect(holdsWholePicture(bytes.subarray(0, bytes.length - 1), kind)).toBe(false);
  });

  it('a JPEG is whole with data after its end (a phone appends previews there), and with camera metadata', () => {
    const jpeg = samplePicture('progressive.jpg');
    expect(holdsWholePicture(concat(jpeg, samplePicture('thumbnail.jpg'), new Uint8Array(300)), 'jpeg')).toBe(true);
    const camera = withCameraMetadata(jpeg, samplePicture('thumbnail.jpg'), 150_000);
    expect(holdsWholePicture(camera, 'jpeg')).toBe(true);
    // Cut inside its picture data, the thumbnail's end in the metadata does not make it whole.
    expect(holdsWholePicture(camera.subarray(0, camera.length - 200), 'jpeg')).toBe(false);
  });

  it('a JPEG header without picture data is not whole, even closed by an end marker', () => {
    const jpeg = samplePicture('baseline.jpg');
    const scan = Buffer.from(jpeg).indexOf(Buffer.from([0xff, 0xda]));
    const bare = jpeg.subarray(0, scan);
    expect(readPictureHeader(bare)).toEqual({ kind: 'jpeg', width: 96, height: 54 });
    expect(holdsWholePicture(bare, 'jpeg')).toBe(false);
    expect(holdsWholePicture(concat(bare, new Uint8Array([0xff, 0xd9])), 'jpeg')).toBe(false);
    // The scan's own header and nothing more.
    const sosEnd = scan + 2 + ((jpeg[scan + 2] << 8) | jpeg[scan + 3]);
    expect(holdsWholePicture(jpeg.subarray(0, sosEnd), 'jpeg')).toBe(false);
  });

  it('scan data runs past stuffed bytes and restart markers to the end marker', () => {
    const head = samplePicture('baseline.jpg');
    const scan = Buffer.from(head).indexOf(Buffer.from([0xff, 0xda]));
    const sosEnd = scan + 2 + ((head[scan + 2] << 8) | head[scan + 3]);
    const data = new Uint8Array([0x12, 0xff, 0x00, 0x34, 0xff, 0xd0, 0x56, 0xff, 0xff, 0xd1, 0x78, 0xff, 0x00]);
    const jpeg = concat(head.subarray(0, sosEnd), data, new Uint8Array([0xff, 0xd9]));
    expect(holdsWholePicture(jpeg, 'jpeg')).toBe(true);
    expect(holdsWholePicture(jpeg.subarray(0, jpeg.length - 2), 'jpeg')).toBe(false);
  });

  it('a PNG that ends without picture data is not whole', () => {
    const png = samplePicture('picture.png');
    const iend = find(png, 'IEND') - 4;
    const idat = find(png, 'IDAT') - 4;
    expect(holdsWholePicture(concat(png.subarray(0, idat), png.subarray(iend)), 'png')).toBe(false);
  });
});
