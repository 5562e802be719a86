// Writing a built package from its pieces: its own bytes, ranges of the file
// its photos lie in (the host copies those) and photo bytes the page holds,
// handed to the host a few MiB at a time, each call going on where the last
// one ended. No buffer of the whole file is made: a show's file is hundreds
// of megabytes, and filling fresh memory of that size costs more than the
// write itself.
import * as host from '../../host';
import type { FilePiece } from '../../host';
import type { ArchivePiece, PhotoBytes } from '../deps/packing';

/** Bytes handed to the host per call, at most (ranges the host copies itself do not count). */
export const WRITE_CALL_BYTES = 4 * 1024 * 1024;

export interface PackagePieces {
  /** The package's own bytes, which the body pieces use up in order. */
  body: Uint8Array;
  pieces: readonly ArchivePiece[];
  /** The file the ranges are copied from. */
  from?: string;
  /** The document's photo byte objects, numbered as the photo pieces name them. */
  photos: readonly PhotoBytes[];
}

// Parts joined into `memory` when it is large enough: each call has ended
// before the next is joined, so one buffer serves every call, and no fresh
// memory piles up for the engine to collect.
function joined(parts: Uint8Array[], length: number, memory: { buffer: Uint8Array | null }): Uint8Array {
  if (parts.length === 1) return parts[0];
  if (!memory.buffer || memory.buffer.length < length) memory.buffer = new Uint8Array(length);
  const out = memory.buffer.subarray(0, length);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

/**
 * Writes the file at `path` from `p`, in calls of at most `callBytes` bytes
 * each (`Infinity`: in one call). `onHandedOver` hears when the first call
 * goes to the host. A failure leaves whatever the calls before it wrote:
 * the caller writes a temporary file, which it removes then.
 */
export async function writeInPieces(path: string, p: PackagePieces, onHandedOver?: () => void, callBytes = WRITE_CALL_BYTES): Promise<void> {
  let written = 0;
  let first = true;
  let parts: Uint8Array[] = [];
  let partBytes = 0;
  let hostPieces: FilePiece[] = [];
  let copies = false;
  let span = 0;
  let bodyAt = 0;
  const memory: { buffer: Uint8Array | null } = { buffer: null };

  const send = async (last: boolean) => {
    const body = joined(parts, partBytes, memory);
    const sequel: host.WriteSequel = {};
    if (!first) sequel.at = written;
    if (!last) sequel.more = true;
    const call = copies ? host.fileWriteFrom(path, p.from!, hostPieces, body, sequel) : host.fileWrite(path, body, sequel);
    if (first) onHandedOver?.();
    first = false;
    await call;
    written += span;
    parts = [];
    partBytes = 0;
    hostPieces = [];
    copies = false;
    span = 0;
  };
  const add = (bytes: Uint8Array) => {
    parts.push(bytes);
    partBytes += bytes.length;
    span += bytes.length;
    const last = hostPieces[hostPieces.length - 1];
    if (last && last.length === 1) last[0] += bytes.length;
    else hostPieces.push([bytes.length]);
  };

  for (const piece of p.pieces) {
    if (piece.length === 1) {
      add(p.body.subarray(bodyAt, bodyAt + piece[0]));
      bodyAt += piece[0];
    } else if (piece.length === 3) {
      if (!p.from) throw new Error('The package names ranges of a file but not the file.');
      hostPieces.push([piece[0], piece[1], piece[2]]);
      copies = true;
      span += piece[1];
    } else {
      const held = p.photos[piece[0]];
      if (!(held instanceof Uint8Array) || held.byteLength !== piece[1]) throw new Error('The package names a photo the page does not hold.');
      add(held);
    }
    if (partBytes >= callBytes) await send(false);
  }
  if (bodyAt !== p.body.length) throw new Error('The package leaves bytes of its own unwritten.');
  await send(true);
}
