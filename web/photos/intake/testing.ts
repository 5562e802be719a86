import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { concatBytes } from '../../../tools/bytes';

/** The sample pictures folder, from the repository root where the tests run. */
const FIXTURES_DIR = join(process.cwd(), 'web/photos/intake/fixtures');

/** The bytes of a sample picture (each 96 × 54 pixels). */
export function samplePicture(name: string): Uint8Array {
  return new Uint8Array(readFileSync(join(FIXTURES_DIR, name)));
}

/** A JPEG segment: its marker, its length and its body. */
export function jpegSegment(marker: number, body: Uint8Array): Uint8Array {
  return concatBytes(new Uint8Array([0xff, marker, (body.length + 2) >> 8, (body.length + 2) & 0xff]), body);
}

/**
 * The JPEG as a camera writes it: an EXIF block right after its start that
 * holds a thumbnail (a whole JPEG of its own), then colour-profile blocks
 * until `metadataBytes` of metadata lie before the picture's own header.
 */
export function withCameraMetadata(jpeg: Uint8Array, thumbnail: Uint8Array, metadataBytes: number): Uint8Array {
  const most = 65533;
  const exif = new Uint8Array(Math.min(most, Math.max(metadataBytes, thumbnail.length + 40)));
  exif.set(new TextEncoder().encode('Exif\0\0II*\0'), 0);
  exif.set(thumbnail, 32);
  const parts = [jpeg.subarray(0, 2), jpegSegment(0xe1, exif)];
  for (let left = metadataBytes - exif.length; left > 0; left -= most) {
    const icc = new Uint8Array(Math.min(most, Math.max(left, 14)));
    icc.set(new TextEncoder().encode('ICC_PROFILE\0'), 0);
    parts.push(jpegSegment(0xe2, icc));
  }
  return concatBytes(...parts, jpeg.subarray(2));
}

export { concatBytes as concat };
