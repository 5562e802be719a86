// A picture brought in becomes a 16:9 JPEG of at most 1920 × 1080 with a
// small thumbnail: decode, cut the chosen rectangle, scale, encode.
import type { PhotoRef } from '../../document';
import { DecodeFailed, PictureRefused, pictureDecoder, type PictureBytes, type PictureDecoder } from './decoding';
import type { PieceReader } from './pictureSource';
import { DECODE_FAILED, ENCODE_FAILED, NO_CANVAS, READ_FAILED } from './intakeTexts';

export const MAX_PHOTO_WIDTH = 1920;
export const MAX_PHOTO_HEIGHT = 1080;
export const THUMB_WIDTH = 220;
export const CROP_ASPECT = 16 / 9;
export const PHOTO_JPEG_QUALITY = 0.88;
export const THUMB_JPEG_QUALITY = 0.5;
/**
 * What a photo's transparent parts become: a JPEG keeps no alpha, and a
 * canvas encoded as one turns them black.
 */
export const PHOTO_BACKGROUND = '#ffffff';

export { DECODE_FAILED, NO_CANVAS, ENCODE_FAILED, READ_FAILED } from './intakeTexts';

export interface DecodedPicture {
  bitmap: CanvasImageSource;
  width: number;
  height: number;
}

export interface CropRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Where canvases come from; tests hand in a recording one. */
export interface CanvasMaker {
  make(width: number, height: number): HTMLCanvasElement;
}

export const pageCanvases: CanvasMaker = {
  make(width, height) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    return canvas;
  },
};

function asBlob(bytes: ArrayBuffer | Uint8Array | Blob): Blob {
  return bytes instanceof Blob ? bytes : new Blob([bytes as BlobPart]);
}

/** A picture to decode: its bytes, or its file read piece by piece. */
export type PictureInput = ArrayBuffer | Uint8Array | Blob | PieceReader;

/**
 * Decodes off the page's thread (the worker also refuses bytes cut short);
 * the bytes move there, so the caller keeps no use of them. An image element
 * is the second way when the bitmap decoder fails. The bitmap then moves
 * into a canvas, which the crop step shows and the cut draws from: one
 * decoded copy, and what is cut is what was shown.
 */
export async function decodePicture(
  input: PictureInput,
  decoder: PictureDecoder = pictureDecoder(),
  canvases: CanvasMaker = pageCanvases,
): Promise<DecodedPicture> {
  let decoded: DecodedPicture | null = null;
  let back: PictureBytes | null = typeof input === 'function' ? null : input instanceof ArrayBuffer ? new Uint8Array(input) : input;
  try {
    const bitmap = await (typeof input === 'function' ? decoder.decodePieces(input) : decoder.decode(back!));
    if (bitmap.width > 0 && bitmap.height > 0) decoded = { bitmap, width: bitmap.width, height: bitmap.height };
    else bitmap.close?.();
  } catch (e) {
    if (e instanceof PictureRefused) throw e;
    // The image element below is the second way, with the bytes the decoder gave back.
    if (e instanceof DecodeFailed) back = e.bytes;
    // A failed read of the file is the read's own message.
    else if (!back) throw e;
  }
  if (decoded) return holdInCanvas(decoded, canvases);
  if (!back) throw new Error(DECODE_FAILED);
  return holdInCanvas(await decodeViaImageElement(asBlob(back)), canvases);
}

export async function decodeViaImageElement(blob: Blob): Promise<DecodedPicture> {
  const url = URL.createObjectURL(blob);
  try {
    const img = new Image();
    img.decoding = 'async';
    img.src = url;
    await img.decode();
    if (!(img.naturalWidth > 0) || !(img.naturalHeight > 0)) throw new Error(DECODE_FAILED);
    const bitmap = await createImageBitmap(img);
    return { bitmap, width: bitmap.width, height: bitmap.height };
  } catch {
    throw new Error(DECODE_FAILED);
  } finally {
    URL.revokeObjectURL(url);
  }
}

const isBitmap = (v: unknown): v is ImageBitmap => typeof ImageBitmap !== 'undefined' && v instanceof ImageBitmap;

/** The bitmap handed to a canvas of its size, without a copy where the platform can. */
export function holdInCanvas(picture: DecodedPicture, canvases: CanvasMaker = pageCanvases): DecodedPicture {
  const bitmap = picture.bitmap;
  if (!isBitmap(bitmap)) return picture;
  const canvas = canvases.make(picture.width, picture.height);
  const renderer = canvas.getContext('bitmaprenderer') as ImageBitmapRenderingContext | null;
  if (renderer && typeof renderer.transferFromImageBitmap === 'function') {
    renderer.transferFromImageBitmap(bitmap);
  } else {
    const ctx = canvas.getContext('2d');
    if (!ctx) {
      bitmap.close();
      throw new Error(NO_CANVAS);
    }
    ctx.drawImage(bitmap, 0, 0);
    bitmap.close();
  }
  return { bitmap: canvas, width: picture.width, height: picture.height };
}

/** Gives a decoded picture's memory back: a bitmap closed, a canvas emptied. */
export function releasePicture(picture: DecodedPicture | null | undefined): void {
  const source = picture?.bitmap as (Partial<HTMLCanvasElement> & { close?: () => void }) | undefined;
  if (!source) return;
  if (typeof source.close === 'function') {
    source.close();
    return;
  }
  if (typeof source.getContext === 'function' && 'width' in source) {
    const renderer = source.getContext('bitmaprenderer') as ImageBitmapRenderingContext | null;
    if (renderer && typeof renderer.transferFromImageBitmap === 'function') renderer.transferFromImageBitmap(null);
    source.width = 0;
    source.height = 0;
  }
}

export function drawToCanvas(
  source: CanvasImageSource,
  sx: number,
  sy: number,
  sw: number,
  sh: number,
  tw: number,
  th: number,
  canvases: CanvasMaker = pageCanvases,
): HTMLCanvasElement {
  const canvas = canvases.make(tw, th);
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error(NO_CANVAS);
  // On white first: transparent parts stay white and half-transparent ones blend with it.
  ctx.fillStyle = PHOTO_BACKGROUND;
  ctx.fillRect(0, 0, tw, th);
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(source, sx, sy, sw, sh, 0, 0, tw, th);
  return canvas;
}

export function canvasToJpegBase64(canvas: HTMLCanvasElement, quality: number): Promise<string> {
  return new Promise((resolve, reject) => {
    canvas.toBlob(
      (blob) => {
        if (!blob) {
          reject(new Error(ENCODE_FAILED));
          return;
        }
        const reader = new FileReader();
        reader.onload = () => {
          const text = typeof reader.result === 'string' ? reader.result : '';
          resolve(text.slice(text.indexOf(',') + 1));
        };
        reader.onerror = () => reject(new Error(READ_FAILED));
        reader.readAsDataURL(blob);
      },
      'image/jpeg',
      quality,
    );
  });
}

const roundUp = (v: number) => Math.floor(v + 0.5);

/** The sizes of a cut: source, photo and thumbnail, all exactly 16:9 by rounding. */
export function cropSizes(width: number) {
  const sw = Math.max(1, roundUp(width));
  const sh = Math.max(1, roundUp(sw / CROP_ASPECT));
  const pw = Math.min(MAX_PHOTO_WIDTH, sw);
  const ph = Math.min(MAX_PHOTO_HEIGHT, roundUp(pw / CROP_ASPECT));
  const tw = Math.min(THUMB_WIDTH, pw);
  const th = Math.max(1, roundUp(tw / CROP_ASPECT));
  return { sw, sh, pw, ph, tw, th };
}

/**
 * The source corner, moved inside the picture: rounding the width up can push
 * the cut past the right or bottom edge, which would draw a dark line there.
 */
export function cropOrigin(picture: Pick<DecodedPicture, 'width' | 'height'>, rect: CropRect, sw: number, sh: number) {
  const inside = (v: number, room: number) => Math.max(0, Math.min(v, room));
  const x = Number.isFinite(rect.x) ? rect.x : 0;
  const y = Number.isFinite(rect.y) ? rect.y : 0;
  return { sx: inside(x, picture.width - sw), sy: inside(y, picture.height - sh) };
}

export async function encodeCroppedPicture(picture: DecodedPicture, rect: CropRect, canvases: CanvasMaker = pageCanvases): Promise<PhotoRef> {
  const { sw, sh, pw, ph, tw, th } = cropSizes(rect.width);
  const { sx, sy } = cropOrigin(picture, rect, sw, sh);
  const photoCanvas = drawToCanvas(picture.bitmap, sx, sy, sw, sh, pw, ph, canvases);
  const base64 = await canvasToJpegBase64(photoCanvas, PHOTO_JPEG_QUALITY);
  const thumbCanvas = drawToCanvas(photoCanvas, 0, 0, pw, ph, tw, th, canvases);
  const thumb = await canvasToJpegBase64(thumbCanvas, THUMB_JPEG_QUALITY);
  return { base64, mime: 'image/jpeg', ext: 'jpg', thumb };
}
