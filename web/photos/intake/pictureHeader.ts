// What a picture file says about itself before anything decodes it: its kind,
// its size in pixels, and whether the file runs to the picture's end. Decoders
// answer a cut file with a full-size bitmap that is black where bytes are
// missing, and a bare header with a picture of nothing, so both are told
// apart here, from the file's own structure.

// The kinds the photo roads take. HEIC does not decode on this platform (the
// refusal says so), and GIF, AVIF and the rest are no photo kinds here.
export type PictureKind = 'jpeg' | 'png' | 'webp';

export interface PictureHeader {
  kind: PictureKind;
  width: number;
  height: number;
}

/** What the first bytes tell: the header, `more` when they end before the size is named, or `unknown` for no kind taken. */
export type HeaderReading = PictureHeader | 'more' | 'unknown';

const be16 = (b: Uint8Array, i: number) => (b[i] << 8) | b[i + 1];
const be32 = (b: Uint8Array, i: number) => ((b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]) >>> 0;
const le16 = (b: Uint8Array, i: number) => b[i] | (b[i + 1] << 8);
const le24 = (b: Uint8Array, i: number) => b[i] | (b[i + 1] << 8) | (b[i + 2] << 16);
const le32 = (b: Uint8Array, i: number) => (b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (b[i + 3] << 24)) >>> 0;
const ascii = (b: Uint8Array, i: number, n: number) => String.fromCharCode(...b.subarray(i, i + n));

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

function kindOf(b: Uint8Array): PictureKind | 'more' | 'unknown' {
  if (b.length < 12) return 'more';
  if (b[0] === 0xff && b[1] === 0xd8 && b[2] === 0xff) return 'jpeg';
  if (PNG_SIGNATURE.every((v, i) => b[i] === v)) return 'png';
  if (ascii(b, 0, 4) === 'RIFF' && ascii(b, 8, 4) === 'WEBP') return 'webp';
  return 'unknown';
}

// Start-of-frame markers: every coding process names the frame's size there.
const isSof = (m: number) => m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc;
// Markers that stand alone, without a length.
const isBare = (m: number) => m === 0x01 || m === 0xd8 || (m >= 0xd0 && m <= 0xd7);

/** The position of the next marker's code byte at or after `i` (fill bytes skipped), or -1. */
function nextMarker(b: Uint8Array, i: number): number {
  let k = b.indexOf(0xff, i);
  while (k >= 0 && k + 1 < b.length && b[k + 1] === 0xff) k++;
  return k >= 0 && k + 1 < b.length ? k + 1 : -1;
}

function jpegSize(b: Uint8Array): HeaderReading {
  for (let i = 2; ; ) {
    const m = nextMarker(b, i);
    if (m < 0) return 'more';
    const code = b[m];
    if (isBare(code)) {
      i = m + 1;
      continue;
    }
    // A scan or the end before any frame: no size will come.
    if (code === 0xda || code === 0xd9) return 'unknown';
    if (m + 3 > b.length) return 'more';
    if (isSof(code)) {
      if (m + 7 > b.length) return 'more';
      const height = be16(b, m + 4);
      const width = be16(b, m + 6);
      return width > 0 && height > 0 ? { kind: 'jpeg', width, height } : 'unknown';
    }
    i = m + 1 + be16(b, m + 1);
  }
}

function pngSize(b: Uint8Array): HeaderReading {
  if (b.length < 24) return 'more';
  if (ascii(b, 12, 4) !== 'IHDR') return 'unknown';
  const width = be32(b, 16);
  const height = be32(b, 20);
  return width > 0 && height > 0 ? { kind: 'png', width, height } : 'unknown';
}

function webpSize(b: Uint8Array): HeaderReading {
  if (b.length < 30) return 'more';
  const chunk = ascii(b, 12, 4);
  let width = 0;
  let height = 0;
  if (chunk === 'VP8X') {
    width = le24(b, 24) + 1;
    height = le24(b, 27) + 1;
  } else if (chunk === 'VP8L') {
    if (b[20] !== 0x2f) return 'unknown';
    const bits = le32(b, 21);
    width = (bits & 0x3fff) + 1;
    height = ((bits >>> 14) & 0x3fff) + 1;
  } else if (chunk === 'VP8 ') {
    if (b[23] !== 0x9d || b[24] !== 0x01 || b[25] !== 0x2a) return 'unknown';
    width = le16(b, 26) & 0x3fff;
    height = le16(b, 28) & 0x3fff;
  } else {
    return 'unknown';
  }
  return width > 0 && height > 0 ? { kind: 'webp', width, height } : 'unknown';
}

/** The kind and pixel size a picture file names in its first bytes. */
export function readPictureHeader(bytes: Uint8Array): HeaderReading {
  const kind = kindOf(bytes);
  if (kind === 'more' || kind === 'unknown') return kind;
  if (kind === 'jpeg') return jpegSize(bytes);
  if (kind === 'png') return pngSize(bytes);
  return webpSize(bytes);
}

function jpegWhole(b: Uint8Array): boolean {
  let scanned = false;
  for (let i = 2; ; ) {
    const m = nextMarker(b, i);
    if (m < 0) return false;
    const code = b[m];
    if (code === 0xd9) return scanned;
    if (isBare(code)) {
      i = m + 1;
      continue;
    }
    if (m + 3 > b.length) return false;
    const end = m + 1 + be16(b, m + 1);
    if (end > b.length) return false;
    i = end;
    if (code !== 0xda) continue;
    scanned = true;
    // Entropy-coded data: runs to the next marker that is neither a stuffed zero nor a restart.
    for (;;) {
      const k = nextMarker(b, i);
      if (k < 0) return false;
      if (b[k] === 0x00 || (b[k] >= 0xd0 && b[k] <= 0xd7)) {
        i = k + 1;
        continue;
      }
      i = k - 1;
      break;
    }
  }
}

function pngWhole(b: Uint8Array): boolean {
  let data = false;
  for (let i = 8; i + 12 <= b.length; ) {
    const type = ascii(b, i + 4, 4);
    const end = i + 12 + be32(b, i);
    if (end > b.length) return false;
    if (type === 'IDAT') data = true;
    if (type === 'IEND') return data;
    i = end;
  }
  return false;
}

function webpWhole(b: Uint8Array): boolean {
  return b.length >= 8 + le32(b, 4);
}

/** Whether the bytes run to the end of the picture they begin: false for a file cut short or a bare header. */
export function holdsWholePicture(bytes: Uint8Array, kind: PictureKind): boolean {
  if (kind === 'jpeg') return jpegWhole(bytes);
  if (kind === 'png') return pngWhole(bytes);
  return webpWhole(bytes);
}
