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

/** Where a file's pieces go as they are read: opened with the file's size, then given each piece in order. */
export type PieceSink = (piece: Uint8Array) => void;

/** Reads a picture's file piece by piece into the sink it opens; fails with the read's or the checks' message. */
export type PieceReader = (open: (size: number) => PieceSink) => Promise<void>;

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

const GIVEN_UP = 'The picture is no longer wanted.';

/** How much of a file is read at a time: small enough that no read holds the page for long. */
export const PICTURE_PIECE_BYTES = 1024 * 1024;

/**
 * A picture file, read for intake piece by piece. Its size and header are
 * learned from the first piece, so a file too large or a picture of too many
 * pixels is refused before the rest is read; the rest is read no further
 * than that size, every piece of the same version of the file, and no
 * further than while `wanted` says yes.
 */
export function pictureFile(path: string, read: StretchReader, wanted: () => boolean = () => true): PieceReader {
  return async (open) => {
    if (!isPhotoPath(path)) throw new Error(DECODE_FAILED);
    const head = await read(path, 0, PICTURE_HEAD_BYTES);
    checkPictureHead(head.bytes, head.size);
    const sink = open(head.size);
    // Counted first: the sink may move the bytes away (to the decoder), leaving the view empty.
    const first = head.bytes.byteLength;
    sink(head.bytes);
    for (let at = first; at < head.size; ) {
      // An intake given up (another began, the panel closed) reads no further.
      if (!wanted()) throw new Error(GIVEN_UP);
      const want = Math.min(PICTURE_PIECE_BYTES, head.size - at);
      const piece = await read(path, at, want);
      if (piece.stamp !== head.stamp || piece.size !== head.size || piece.bytes.byteLength !== want) throw new Error(CHANGED_WHILE_READ);
      sink(piece.bytes);
      at += want;
    }
  };
}

/** A picture handed over as bytes or a byte object (a paste): the same checks on its head; the same bytes back, uncopied. */
export async function checkPicture(bytes: ArrayBuffer | Uint8Array | Blob): Promise<Uint8Array | Blob> {
  if (bytes instanceof Blob) {
    if (bytes.size > MAX_PICTURE_FILE_BYTES) throw new Error(fileTooLargeText(bytes.size));
    checkPictureHead(new Uint8Array(await bytes.slice(0, PICTURE_HEAD_BYTES).arrayBuffer()), bytes.size);
    return bytes;
  }
  const view = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  checkPictureHead(view.subarray(0, PICTURE_HEAD_BYTES), view.byteLength);
  return view;
}
