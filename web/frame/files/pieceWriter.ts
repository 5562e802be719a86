// Writing a built package from its pieces: its own bytes, ranges of the file
// its photos lie in (the host copies those) and photo bytes the page holds,
// handed to the host as runs of bytes, tens of MiB per call, each call going
// on where the last one ended. The runs are never joined into a buffer of
// the page's: a show's file is hundreds of megabytes, and filling fresh
// memory costs more than the write itself; and each call costs a few
// milliseconds of its own, so a photo-bound save makes few of them.
import * as host from '../../host';
import type { FilePiece } from '../../host';
import type { ArchivePiece, PhotoBytes } from '../deps/packing';

/** Bytes handed to the host per call, about (ranges the host copies itself do not count). */
export const WRITE_CALL_BYTES = 64 * 1024 * 1024;

export interface PackagePieces {
  /** The package's own bytes, which the body pieces use up in order. */
  body: Uint8Array;
  pieces: readonly ArchivePiece[];
  /** The file the ranges are copied from. */
  from?: string;
  /** The document's photo byte objects, numbered as the photo pieces name them. */
  photos: readonly PhotoBytes[];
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

  const send = async (last: boolean) => {
    // Views of the page's bytes as they are (the host's channel pins the buffers they lie in; none of them is moved later).
    const body = parts;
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
