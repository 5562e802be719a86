// What the user is told when a picture is not taken in.

export const DECODE_FAILED = 'Could not decode the image. Supported: JPEG / PNG / WebP (HEIC — macOS only).';
export const CUT_SHORT = 'Could not decode the image: the file ends before the picture does (it may be cut short or still being copied).';
export const CHANGED_WHILE_READ = 'The picture file changed while it was read. Try again.';
export const DECODER_STOPPED = 'The picture decoder stopped (the picture may need more memory than there is).';
export const NO_CANVAS = 'Canvas 2D is unavailable';
export const ENCODE_FAILED = 'Could not encode JPEG';
export const READ_FAILED = 'FileReader error';

/** No camera writes a larger file; the clipboard road refuses the same. */
export const MAX_PICTURE_FILE_BYTES = 256 * 1024 * 1024;
/** A decoded picture holds four bytes a pixel: 120 megapixels are 480 MB of memory. */
export const MAX_PICTURE_PIXELS = 120_000_000;

const megabytes = (bytes: number) => `${Math.round(bytes / (1024 * 1024)).toLocaleString('en-US')} MB`;

export function fileTooLargeText(bytes: number): string {
  return `The picture file is too large (${megabytes(bytes)}). Photos up to ${megabytes(MAX_PICTURE_FILE_BYTES)} are taken.`;
}

export function tooManyPixelsText(size: { width: number; height: number }): string {
  const mp = Math.round((size.width * size.height) / 1e6);
  return `The picture is too large: ${size.width} × ${size.height} pixels (${mp} megapixels). Pictures up to ${MAX_PICTURE_PIXELS / 1e6} megapixels are taken.`;
}
