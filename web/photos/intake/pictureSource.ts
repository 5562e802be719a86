// What a picture must pass before it is read whole and decoded: a name the
// photo roads take, a file size no camera exceeds, a pixel count the page can
// hold, and bytes that run to the picture's end. Every road (file dialog, drop,
// paste) goes through the same checks.
import { isPhotoPath } from '../../frame/files/paths';
import { holdsWholePicture, readPictureHeader, type HeaderReading, type PictureHeader } from './pictureHeader';
import {
  CHANGED_WHILE_READ,
  CUT_SHORT,
  DECODE_FAILED,
  MAX_PICTURE_FILE_BYTES,
  MAX_PICTURE_PIXELS,
  fileTooLargeText,
  tooManyPixelsText,
} from './intakeTexts';

/** Enough for the header of any picture whose size is not hidden behind large metadata. */
export const PICTURE_HEAD_BYTES = 64 * 1024;

/** Refuses a header whose kind is not taken or whose pixels do not fit; `more` passes until the whole file is at hand. */
function checkHeader(reading: HeaderReading, whole: boolean): PictureHeader | null {
  if (reading === 'unknown' || (reading === 'more' && whole)) throw new Error(DECODE_FAILED);
  if (reading === 'more') return null;
  if (reading.width * reading.height > MAX_PICTURE_PIXELS) throw new Error(tooManyPixelsText(reading));
  return reading;
}

/** The checks on a whole picture file's bytes (they read it all: the decoder's worker runs them); the header when they pass. */
export function checkPictureBytes(bytes: Uint8Array): PictureHeader {
  if (bytes.byteLength > MAX_PICTURE_FILE_BYTES) throw new Error(fileTooLargeText(bytes.byteLength));
  const header = checkHeader(readPictureHeader(bytes), true)!;
  if (!holdsWholePicture(bytes, header.kind)) throw new Error(CUT_SHORT);
  return header;
}

/** The checks a file's first bytes and its size allow, before the rest is read. */
export function checkPictureHead(head: Uint8Array, fileSize: number): void {
  if (fileSize > MAX_PICTURE_FILE_BYTES) throw new Error(fileTooLargeText(fileSize));
  checkHeader(readPictureHeader(head), head.byteLength >= fileSize);
}

/** One stretch of a file, with the whole file's size and a stamp that changes when the file does. */
export interface FileStretch {
  bytes: Uint8Array;
  size: number;
  stamp: string;
}

export type StretchReader = (path: string, offset: number, length: number) => Promise<FileStretch>;

/**
 * A picture file read for intake. Its size and header are learned from a
 * first stretch, so a file too large or a picture of too many pixels is
 * refused before the rest is read; the rest is read no further than that size.
 */
export async function readPictureFile(path: string, read: StretchReader): Promise<Blob> {
  if (!isPhotoPath(path)) throw new Error(DECODE_FAILED);
  const head = await read(path, 0, PICTURE_HEAD_BYTES);
  checkPictureHead(head.bytes, head.size);
  let all = head;
  if (head.bytes.byteLength < head.size) {
    all = await read(path, 0, head.size);
    if (all.stamp !== head.stamp || all.bytes.byteLength !== head.size) throw new Error(CHANGED_WHILE_READ);
  }
  return new Blob([all.bytes as BlobPart]);
}

/** A picture handed over as bytes or a byte object (a paste): the same checks on its head. */
export async function checkPicture(bytes: ArrayBuffer | Uint8Array | Blob): Promise<Blob> {
  const blob = bytes instanceof Blob ? bytes : new Blob([bytes as BlobPart]);
  if (blob.size > MAX_PICTURE_FILE_BYTES) throw new Error(fileTooLargeText(blob.size));
  checkPictureHead(new Uint8Array(await blob.slice(0, PICTURE_HEAD_BYTES).arrayBuffer()), blob.size);
  return blob;
}
