// Helpers of the print folder's tests.

/** The start of a JPEG file that names its size (its frame header, 21 bytes), then a mark of its own. */
export const jpegBytes = (width: number, height: number, ...mark: number[]) =>
  new Uint8Array([0xff, 0xd8, 0xff, 0xc0, 0, 17, 8, height >> 8, height & 255, width >> 8, width & 255, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1, ...mark]);
