// The sheet's pieces as UTF-8 bytes, without first joining them into one
// text: a sheet of hundreds of photos is tens of megabytes, and every extra
// copy of it costs more than the write. The bytes come in chunks of a few
// MiB, each photo's Base64 made only when its chunk is, so a sheet can be
// written without ever being whole in memory; or in one buffer of the exact
// size.
import type { Base64Data } from './renderSheet';

// Texts are joined into runs of about this many characters before encoding.
const RUN_CHARS = 64 * 1024;

/**
 * The size of a chunk: a call to the host each, the calls' own cost small
 * beside the bytes', and two chunks in the page and one in the shell at a
 * time little beside a show's photos.
 */
export const SHEET_CHUNK_BYTES = 4 * 1024 * 1024;

const endsInHighSurrogate = (s: string) => {
  const c = s.charCodeAt(s.length - 1);
  return c >= 0xd800 && c <= 0xdbff;
};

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

/**
 * Buffers for chunks of about one size, taken in turn from two: a chunk is
 * made while the one before it is written, and the one before that, written
 * by then, gives its memory to the next. Fresh memory for every chunk would
 * pile up garbage of the sheet's size before the engine collects it.
 */
export class ChunkBuffers {
  private readonly held: (Uint8Array | null)[] = [null, null];
  private turn = 0;

  /** A view of `size` bytes; the memory of the one taken two turns before may be in it. */
  take(size: number): Uint8Array {
    const i = this.turn;
    this.turn = 1 - this.turn;
    let b = this.held[i];
    if (!b || b.length < size) this.held[i] = b = new Uint8Array(Math.max(size, b ? b.length : 0));
    return b.subarray(0, size);
  }
}

/**
 * Exactly the bytes of `new TextEncoder().encode(pieces joined)`, in chunks
 * of about `chunkBytes` (a photo's data never split, so a chunk may be a
 * photo larger). With `buffers`, a chunk is valid only until the second one
 * after it is made.
 */
export function* sheetChunks(pieces: readonly (string | Base64Data)[], chunkBytes = SHEET_CHUNK_BYTES, buffers?: ChunkBuffers): Generator<Uint8Array> {
  const encoder = new TextEncoder();
  let chunk: (Uint8Array | Base64Data)[] = [];
  let chunkSize = 0;
  let run: string[] = [];
  let runChars = 0;
  const flushRun = () => {
    if (run.length === 0) return;
    const bytes = encoder.encode(run.join(''));
    chunk.push(bytes);
    chunkSize += bytes.length;
    run = [];
    runChars = 0;
  };
  const made = (): Uint8Array => {
    const parts = chunk;
    const size = chunkSize;
    chunk = [];
    chunkSize = 0;
    // (ArrayBuffer.isView, not instanceof: the encoder's arrays may come from another realm.)
    if (parts.length === 1 && ArrayBuffer.isView(parts[0])) return parts[0] as Uint8Array;
    const out = buffers ? buffers.take(size) : new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      if (ArrayBuffer.isView(part)) {
        out.set(part as Uint8Array, at);
        at += part.length;
      } else {
        const raw = part.raw;
        if (typeof raw === 'string') {
          putBase64(out, at, raw, encoder);
          at += raw.length;
        } else {
          at += encodeBase64Into(raw, out, at);
        }
      }
    }
    return out;
  };
  for (const piece of pieces) {
    if (typeof piece === 'string') {
      run.push(piece);
      runChars += piece.length;
      // A run never ends between the halves of a surrogate pair.
      if (runChars >= RUN_CHARS && !endsInHighSurrogate(piece)) flushRun();
    } else {
      flushRun();
      chunk.push(piece);
      chunkSize += piece.length;
    }
    if (chunkSize + runChars >= chunkBytes && !(typeof piece === 'string' && endsInHighSurrogate(piece))) {
      flushRun();
      yield made();
    }
  }
  flushRun();
  if (chunkSize > 0) yield made();
}

/** Exactly the bytes of `new TextEncoder().encode(pieces joined)`, in one buffer. */
export function sheetBytes(pieces: readonly (string | Base64Data)[]): Uint8Array {
  for (const whole of sheetChunks(pieces, Infinity)) return whole;
  return new Uint8Array(0);
}
