import { describe, expect, it, vi } from 'vitest';
import { CHANGED_WHILE_READ, CUT_SHORT, DECODE_FAILED, fileTooLargeText, tooManyPixelsText } from './intakeTexts';
import type { PieceReader } from './pictureSource';
import { PICTURE_PIECE_BYTES, checkPicture, checkPictureBytes, pictureFile, type FileStretch, type StretchReader } from './pictureSource';
import { concat, samplePicture, withCameraMetadata } from './testing';

/** A file as the host serves it: its bytes, or only a size and a head for a file too large to hold here. */
function hostFile(file: { bytes?: Uint8Array; size?: number; head?: Uint8Array; changesAfterHead?: boolean }) {
  const calls: [number, number][] = [];
  let stamp = 'a:1';
  const read: StretchReader = async (_path, offset, length) => {
    calls.push([offset, length]);
    const whole = file.bytes ?? file.head!;
    const size = file.size ?? whole.length;
    const answer: FileStretch = { bytes: whole.slice(offset, Math.min(offset + length, whole.length)), size, stamp };
    if (file.changesAfterHead) stamp = 'b:2';
    return answer;
  };
  return { read: vi.fn(read), calls };
}

const GB = 1024 * 1024 * 1024;

/** Everything a reader hands its sink: the size it opened with and the bytes, in order; each piece moved away, as to the decoder. */
async function readAll(reader: PieceReader): Promise<{ size: number; bytes: Uint8Array }> {
  let size = -1;
  const pieces: Uint8Array[] = [];
  await reader((n) => {
    size = n;
    return (piece) => pieces.push(structuredClone(piece, { transfer: [piece.buffer as ArrayBuffer] }));
  });
  return { size, bytes: concat(...pieces) };
}

const readPictureFile = async (path: string, read: StretchReader) => (await readAll(pictureFile(path, read))).bytes;

function pngClaiming(width: number, height: number): Uint8Array {
  const png = samplePicture('picture.png').slice();
  new DataView(png.buffer).setUint32(16, width);
  new DataView(png.buffer).setUint32(20, height);
  return png;
}

describe('readPictureFile', () => {
  it('a picture is read as a first stretch, then piece by piece no further than its size', async () => {
    const jpeg = withCameraMetadata(samplePicture('baseline.jpg'), samplePicture('thumbnail.jpg'), 2_200_000);
    const file = hostFile({ bytes: jpeg });
    const got = await readAll(pictureFile('/home/u/Pictures/stage.JPG', file.read));
    expect(got.size).toBe(jpeg.length);
    expect(Buffer.from(got.bytes).equals(jpeg)).toBe(true);
    const head = 64 * 1024;
    expect(file.calls).toEqual([
      [0, head],
      [head, PICTURE_PIECE_BYTES],
      [head + PICTURE_PIECE_BYTES, PICTURE_PIECE_BYTES],
      [head + 2 * PICTURE_PIECE_BYTES, jpeg.length - head - 2 * PICTURE_PIECE_BYTES],
    ]);
  });

  it('a small picture is read once', async () => {
    const file = hostFile({ bytes: samplePicture('lossy.webp') });
    await readPictureFile('/p/a.webp', file.read);
    expect(file.calls).toHaveLength(1);
  });

  it.each([
    ['a sparse 2 GB .jpg', { head: samplePicture('baseline.jpg'), size: 2 * GB }, fileTooLargeText(2 * GB)],
    ['a 31 KB PNG of 16000 × 16000', { bytes: pngClaiming(16000, 16000) }, tooManyPixelsText({ width: 16000, height: 16000 })],
    ['text named .png', { bytes: new TextEncoder().encode('these are notes, not a picture') }, DECODE_FAILED],
  ])('%s is refused after its first stretch, never read whole', async (_n, f, message) => {
    const file = hostFile(f);
    await expect(readPictureFile('/p/x.png', file.read)).rejects.toThrow(message);
    expect(file.calls).toEqual([[0, 64 * 1024]]);
  });

  it.each(['/p/still.gif', '/p/notes.txt', '/p/picture'])('%s is refused by its name, unread', async (path) => {
    const file = hostFile({ bytes: samplePicture('baseline.jpg') });
    await expect(readPictureFile(path, file.read)).rejects.toThrow(DECODE_FAILED);
    expect(file.calls).toEqual([]);
  });

  it('an intake given up reads no further', async () => {
    const jpeg = withCameraMetadata(samplePicture('baseline.jpg'), samplePicture('thumbnail.jpg'), 3_000_000);
    const file = hostFile({ bytes: jpeg });
    let wanted = true;
    const reader = pictureFile('/p/a.jpg', file.read, () => wanted);
    await expect(
      reader(() => () => {
        wanted = false;
      }),
    ).rejects.toThrow();
    expect(file.calls).toEqual([[0, 64 * 1024]]);
  });

  it('a file that changes between its pieces is refused', async () => {
    const jpeg = withCameraMetadata(samplePicture('baseline.jpg'), samplePicture('thumbnail.jpg'), 150_000);
    const file = hostFile({ bytes: jpeg, changesAfterHead: true });
    await expect(readPictureFile('/p/a.jpg', file.read)).rejects.toThrow(CHANGED_WHILE_READ);
  });

  it('the size limit is 256 MB and the pixel budget 120 megapixels', async () => {
    const exactly = hostFile({ head: samplePicture('baseline.jpg'), size: 256 * 1024 * 1024 + 1 });
    await expect(readPictureFile('/p/a.jpg', exactly.read)).rejects.toThrow('The picture file is too large (256 MB). Photos up to 256 MB are taken.');
    await expect(readPictureFile('/p/a.png', hostFile({ bytes: pngClaiming(12000, 10000) }).read)).resolves.toBeInstanceOf(Uint8Array);
    await expect(readPictureFile('/p/a.png', hostFile({ bytes: pngClaiming(12000, 10001) }).read)).rejects.toThrow(
      'The picture is too large: 12000 × 10001 pixels (120 megapixels). Pictures up to 120 megapixels are taken.',
    );
  });
});

describe('checkPictureBytes', () => {
  it.each([
    ['baseline.jpg', 0.5],
    ['progressive.jpg', 0.5],
    ['progressive.jpg', 0.9],
    ['picture.png', 0.9],
    ['lossy.webp', 0.5],
  ])('%s cut to %s of its bytes is refused as cut short', (name, share) => {
    const bytes = samplePicture(name);
    expect(() => checkPictureBytes(bytes)).not.toThrow();
    expect(() => checkPictureBytes(bytes.subarray(0, Math.floor(bytes.length * share)))).toThrow(CUT_SHORT);
  });
});

describe('checkPicture', () => {
  it('a pasted picture passes the same head checks', async () => {
    await expect(checkPicture(new Blob([pngClaiming(16000, 16000) as BlobPart]))).rejects.toThrow(tooManyPixelsText({ width: 16000, height: 16000 }));
    await expect(checkPicture(samplePicture('still.gif'))).rejects.toThrow(DECODE_FAILED);
    const png = samplePicture('picture.png');
    expect(await checkPicture(png)).toBe(png);
    const file = new Blob([png as BlobPart]);
    expect(await checkPicture(file)).toBe(file);
  });
});
