// The sheet's pieces as UTF-8 bytes, written straight into buffers of a
// fixed size: no text of the whole sheet, no run of it encoded apart and
// copied again, and each photo's Base64 made only as its buffer is filled.
// A sheet of hundreds of photos is tens of megabytes, and every extra copy
// of it, even one the engine collects later, costs more than the write.
import type { Base64Data } from './renderSheet';

/**
 * The size of a chunk: a call to the host each, the calls' own cost small
 * beside the bytes', and two chunks in the page and one in the shell at a
 * time little beside a show's photos.
 */
export const SHEET_CHUNK_BYTES = 4 * 1024 * 1024;

/** The fewest bytes a chunk holds: a character's UTF-8, or four letters of Base64. */
const LEAST_CHUNK = 4;

/** Base64 is ASCII: a byte per letter, put at `at` of `out`. */
function putBase64(out: Uint8Array, at: number, text: string, encoder: TextEncoder): void {
  const { read, written } = encoder.encodeInto(text, out.subarray(at, at + text.length));
  if (read !== text.length || written !== text.length) throw new Error('photo data is not Base64');
}

const LETTERS = new TextEncoder().encode('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/');
const PAD = 61; // "="

/** The Base64 of `bytes` as its ASCII letters, put at `at` of `out` (no text made on the way); the letters' count. */
export function encodeBase64Into(bytes: Uint8Array, out: Uint8Array, at: number): number {
  const n = bytes.length;
  const whole = n - (n % 3);
  let o = at;
  for (let i = 0; i < whole; i += 3) {
    const v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out[o] = LETTERS[v >>> 18];
    out[o + 1] = LETTERS[(v >>> 12) & 63];
    out[o + 2] = LETTERS[(v >>> 6) & 63];
    out[o + 3] = LETTERS[v & 63];
    o += 4;
  }
  if (n - whole === 1) {
    const v = bytes[whole] << 16;
    out[o] = LETTERS[v >>> 18];
    out[o + 1] = LETTERS[(v >>> 12) & 63];
    out[o + 2] = PAD;
    out[o + 3] = PAD;
    o += 4;
  } else if (n - whole === 2) {
    const v = (bytes[whole] << 16) | (bytes[whole + 1] << 8);
    out[o] = LETTERS[v >>> 18];
    out[o + 1] = LETTERS[(v >>> 12) & 63];
    out[o + 2] = LETTERS[(v >>> 6) & 63];
    out[o + 3] = PAD;
    o += 4;
  }
  return o - at;
}

/** Buffers nobody writes from any more, for the next sheet, until the engine collects them. */
const spare: WeakRef<Uint8Array>[] = [];

function spareOf(size: number): Uint8Array | undefined {
  for (let i = spare.length - 1; i >= 0; i--) {
    const b = spare[i].deref();
    if (b && b.length !== size) continue;
    spare.splice(i, 1);
    if (b) return b;
  }
  return undefined;
}

/**
 * Two buffers of one size, taken in turn: a chunk is made while the one
 * before it is written, and the one before that, written by then, gives its
 * memory to the next. Fresh memory for every chunk, or for every sheet,
 * would pile up garbage of the sheet's size before the engine collects it.
 */
export class ChunkBuffers {
  private held: Uint8Array[] = [];
  private turn = 0;
  readonly size: number;

  constructor(size = SHEET_CHUNK_BYTES) {
    this.size = Math.max(LEAST_CHUNK, size);
  }

  /** A buffer of `size` bytes; the memory of the one taken two turns before is in it. */
  take(): Uint8Array {
    const i = this.turn;
    this.turn = 1 - i;
    return (this.held[i] ??= spareOf(this.size) ?? new Uint8Array(this.size));
  }

  /** Nothing is written from them any more: the next sheet may take them, unless the engine collects them first. */
  release(): void {
    for (const b of this.held) spare.push(new WeakRef(b));
    // Two sheets at once leave four; more would only be older ones.
    spare.splice(0, Math.max(0, spare.length - 4));
    this.held = [];
  }
}

/**
 * A part of a sheet on its way to bytes: a text, a photo's Base64 (or the
 * bytes it is the Base64 of), or texts already encoded.
 */
export type SheetPart = string | Base64Data | Uint8Array;

const REPLACEMENT = 0xfffd;

/** The bytes of the code point's UTF-8. */
const utf8Length = (cp: number) => (cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4);

/** The code point's UTF-8 put at `at` of `out` (room checked by the caller); where it ends. */
function putCodePoint(out: Uint8Array, at: number, cp: number): number {
  if (cp < 0x80) {
    out[at] = cp;
    return at + 1;
  }
  if (cp < 0x800) {
    out[at] = 0xc0 | (cp >> 6);
    out[at + 1] = 0x80 | (cp & 63);
    return at + 2;
  }
  if (cp < 0x10000) {
    out[at] = 0xe0 | (cp >> 12);
    out[at + 1] = 0x80 | ((cp >> 6) & 63);
    out[at + 2] = 0x80 | (cp & 63);
    return at + 3;
  }
  out[at] = 0xf0 | (cp >> 18);
  out[at + 1] = 0x80 | ((cp >> 12) & 63);
  out[at + 2] = 0x80 | ((cp >> 6) & 63);
  out[at + 3] = 0x80 | (cp & 63);
  return at + 4;
}

/**
 * Exactly the bytes of `new TextEncoder().encode(pieces joined)` (texts
 * already encoded as their bytes), filling
 * each buffer `next` gives as far as it goes before the next is asked for (a
 * text or a photo's Base64 may go on in the next one); each buffer given back
 * as the view of what it holds. Texts are encoded here a character at a
 * time, as the encoder would the joined text (lone surrogates replaced), so
 * that no piece makes a view, an answer or a copy of its own on the way.
 */
function* filled(pieces: Iterable<SheetPart>, next: () => Uint8Array): Generator<Uint8Array> {
  const encoder = new TextEncoder();
  let out: Uint8Array | null = null;
  let at = 0;
  // A high surrogate at the end of a text waits for the text after it, as in the joined text.
  let high = -1;
  for (const piece of pieces) {
    if (typeof piece === 'string') {
      for (let i = 0; i < piece.length; i++) {
        const c = piece.charCodeAt(i);
        let cp = c;
        if (high >= 0) {
          if (c >= 0xdc00 && c <= 0xdfff) cp = 0x10000 + ((high - 0xd800) << 10) + (c - 0xdc00);
          else {
            // The one waiting had no pair: replaced, and this unit is looked at again.
            cp = REPLACEMENT;
            i--;
          }
          high = -1;
        } else if (c >= 0xd800 && c <= 0xdbff) {
          high = c;
          continue;
        } else if (c >= 0xdc00 && c <= 0xdfff) cp = REPLACEMENT;
        if (out === null || out.length - at < utf8Length(cp)) {
          if (out !== null) yield out.subarray(0, at);
          out = next();
          at = 0;
        }
        at = putCodePoint(out, at, cp);
      }
      continue;
    }
    if (high >= 0) {
      high = -1;
      if (out === null || out.length - at < 3) {
        if (out !== null) yield out.subarray(0, at);
        out = next();
        at = 0;
      }
      at = putCodePoint(out, at, REPLACEMENT);
    }
    if (ArrayBuffer.isView(piece)) {
      // Texts encoded before: their bytes as they are.
      for (let from = 0; from < piece.length; ) {
        if (out === null || at === out.length) {
          if (out !== null) yield out.subarray(0, at);
          out = next();
          at = 0;
        }
        const part = Math.min(out.length - at, piece.length - from);
        out.set(from === 0 && part === piece.length ? piece : piece.subarray(from, from + part), at);
        at += part;
        from += part;
      }
      continue;
    }
    const raw = piece.raw;
    // Cut at whole groups of letters: three bytes of the photo, four letters.
    for (let from = 0; from < raw.length; ) {
      if (out === null || out.length - at < LEAST_CHUNK) {
        if (out !== null) yield out.subarray(0, at);
        out = next();
        at = 0;
      }
      const room = out.length - at;
      if (typeof raw === 'string') {
        const part = Math.min(room, raw.length - from);
        putBase64(out, at, from === 0 && part === raw.length ? raw : raw.slice(from, from + part), encoder);
        at += part;
        from += part;
      } else {
        const part = Math.min(Math.floor(room / 4) * 3, raw.length - from);
        at += encodeBase64Into(from === 0 && part === raw.length ? raw : raw.subarray(from, from + part), out, at);
        from += part;
      }
    }
  }
  if (high >= 0) {
    if (out === null || out.length - at < 3) {
      if (out !== null) yield out.subarray(0, at);
      out = next();
      at = 0;
    }
    at = putCodePoint(out, at, REPLACEMENT);
  }
  if (out !== null && at > 0) yield (out as Uint8Array).subarray(0, at);
}

/**
 * Exactly the bytes of `new TextEncoder().encode(pieces joined)`, in chunks
 * of `chunkBytes` (the last one shorter). With `buffers`, the chunks are
 * theirs (of their size), each valid only until the second one after it is
 * made; a chunk size that is not finite gives the whole sheet in one.
 */
export function* sheetChunks(pieces: Iterable<SheetPart>, chunkBytes = SHEET_CHUNK_BYTES, buffers?: ChunkBuffers): Generator<Uint8Array> {
  if (buffers) {
    yield* filled(pieces, () => buffers.take());
  } else if (!Number.isFinite(chunkBytes)) {
    const whole = sheetBytes(pieces);
    if (whole.length > 0) yield whole;
  } else {
    const size = Math.max(LEAST_CHUNK, Math.floor(chunkBytes));
    yield* filled(pieces, () => new Uint8Array(size));
  }
}

/** Exactly the bytes of `new TextEncoder().encode(pieces joined)`, in one buffer of their size. */
export function sheetBytes(pieces: Iterable<SheetPart>): Uint8Array {
  const list = Array.isArray(pieces) ? (pieces as readonly SheetPart[]) : Array.from(pieces);
  // Measured first through one small buffer, then made once.
  const scratch = new Uint8Array(64 * 1024);
  let size = 0;
  for (const c of filled(list, () => scratch)) size += c.length;
  const whole = new Uint8Array(size);
  let given = false;
  for (const c of filled(list, () => {
    if (given) throw new Error('the sheet grew while it was made');
    given = true;
    return whole;
  }))
    void c;
  return whole;
}

/** Blocks the texts of a sheet made ready are encoded into. */
const TEXT_BLOCK_BYTES = 256 * 1024;

/**
 * The pieces with their texts encoded, as in the joined text (lone
 * surrogates replaced), and the photos left to be encoded as they are
 * written: a sheet ready to be written whenever, a few bytes a character
 * instead of the texts and their tree, and no text left to make on the way.
 */
export function encodeSheetTexts(pieces: Iterable<string | Base64Data>): SheetPart[] {
  const parts: SheetPart[] = [];
  let block: Uint8Array | null = null;
  let from = 0;
  const texts: string[] = [];
  // The texts between two photos, encoded into blocks; a text cut where its block ends.
  const flush = () => {
    for (const bytes of filled(texts, () => {
      // Any character fits in what is left of a block, or a new one is begun.
      if (block !== null && block.length - from >= LEAST_CHUNK) return block.subarray(from);
      block = new Uint8Array(TEXT_BLOCK_BYTES);
      from = 0;
      return block;
    })) {
      parts.push(bytes);
      from += bytes.length;
    }
    texts.length = 0;
  };
  for (const piece of pieces) {
    if (typeof piece === 'string') texts.push(piece);
    else {
      flush();
      parts.push(piece);
    }
  }
  flush();
  return parts;
}
