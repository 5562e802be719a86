// File access. Bytes travel raw through the binary path of the channel,
// never as JSON arrays.
import { call, callBinary, hostBridge } from './bridge';
import { HOST_COMMANDS as C } from './commands';

/** The file's bytes. */
export function fileRead(path: string): Promise<ArrayBuffer> {
  return callBinary(C.fileRead, { path });
}

/** Bytes per block of the checksums `fileBlockCrcs` gives. */
export const BLOCK_CRC_BYTES = 4096;

/**
 * The CRC-32 of each block of `BLOCK_CRC_BYTES` of the bytes `fileRead`
 * answered with (block k from byte k × BLOCK_CRC_BYTES, the last one to the
 * end), where the shell computed them while it read; else undefined. Asked
 * before the bytes are moved elsewhere.
 */
export function fileBlockCrcs(bytes: ArrayBuffer): Uint32Array | undefined {
  let crcs: unknown;
  try {
    crcs = hostBridge()?.blockCrcs?.(bytes);
  } catch {
    return undefined;
  }
  if (!(crcs instanceof ArrayBuffer) || crcs.byteLength !== 4 * Math.ceil(bytes.byteLength / BLOCK_CRC_BYTES)) return undefined;
  return new Uint32Array(crcs);
}

/** A stretch of a file, with the whole file's size and a stamp that changes whenever the file's content may have. */
export interface FileStretch {
  bytes: Uint8Array;
  size: number;
  /** Changes when the file is written, resized or replaced. */
  stamp: string;
  /** Changes with `stamp` and also with the file's status alone (its mode, an extended attribute). */
  changeStamp: string;
}

/** The head of a stretch's answer: the size, the stamp and the change stamp, 8 little-endian bytes each. */
const STRETCH_HEAD_BYTES = 24;

/**
 * Up to `length` bytes from `offset` (fewer at the end), with the same checks as `fileRead`; a
 * large file read stretch by stretch is whole only when every stretch carries the same stamp.
 */
export async function fileReadRange(path: string, offset: number, length: number): Promise<FileStretch> {
  const answer = await callBinary(C.fileRead, { path, offset, length });
  if (answer.byteLength < STRETCH_HEAD_BYTES) throw `unexpected answer of ${C.fileRead}: no stretch`;
  const head = new DataView(answer, 0, STRETCH_HEAD_BYTES);
  const word = (at: number) => head.getUint32(at, true);
  const stampAt = (at: number) => `${word(at + 4).toString(16)}:${word(at).toString(16)}`;
  return {
    bytes: new Uint8Array(answer, STRETCH_HEAD_BYTES),
    size: word(4) * 2 ** 32 + word(0),
    stamp: stampAt(8),
    changeStamp: stampAt(16),
  };
}

/** The file's content decoded as UTF-8. */
export function fileReadText(path: string): Promise<string> {
  return call<string>(C.fileReadText, { path });
}

/**
 * A file written in several calls: `at` (the number of bytes earlier calls
 * wrote; the file must be exactly that long) goes on after them, and `more`
 * says that another call follows, so the bytes need not be flushed to disk
 * yet. The first call gives no `at` and creates the file.
 */
export interface WriteSequel {
  at?: number;
  more?: boolean;
}

function sequelArgs(sequel: WriteSequel | undefined): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  if (sequel?.at !== undefined) out.at = sequel.at;
  if (sequel?.more) out.more = true;
  return out;
}

/** Bytes of a call's body: one buffer or view, or runs of bytes written one after another. */
export type WriteBody = ArrayBuffer | ArrayBufferView | readonly Uint8Array[];

function isWriteBody(bytes: unknown): bytes is WriteBody {
  if (bytes instanceof ArrayBuffer || ArrayBuffer.isView(bytes)) return true;
  return Array.isArray(bytes) && bytes.every((b) => b instanceof Uint8Array);
}

/**
 * Creates or replaces the file with exactly these bytes (a view sends only
 * its own bytes), or goes on with it (`sequel`). Runs of bytes reach the
 * host as they are, never joined into one buffer in the page.
 */
export async function fileWrite(path: string, bytes: WriteBody, sequel?: WriteSequel): Promise<void> {
  if (!isWriteBody(bytes)) {
    throw 'file_write needs an ArrayBuffer or a typed array';
  }
  await callBinary(C.fileWrite, { path, ...sequelArgs(sequel) }, bytes);
}

/** A piece of a file put together by `fileWriteFrom`: the next `length` bytes of the body, or a range of the source with its CRC-32. */
export type FilePiece = [length: number] | [at: number, length: number, crc: number];

/** The end of the failure text when a source range no longer holds the bytes it was said to hold. */
const CHANGED_SOURCE = 'are not the ones expected';
/** What the failure text says when the source cannot be opened or read at all (gone, moved, its disk unmounted). */
const UNREADABLE_SOURCE = / cannot be copied: /;

/**
 * Creates or replaces the file with its pieces in order: bytes of `body`
 * (which the pieces use up exactly) and ranges of the file `from`, each
 * checked against its CRC-32 as the host copies it, so those bytes never
 * travel through the page. A range that no longer holds them fails the
 * write, as does a source that cannot be read at all (`isSourceFailure`);
 * the file is then left as it was.
 */
export async function fileWriteFrom(
  path: string,
  from: string,
  pieces: FilePiece[],
  body: WriteBody,
  sequel?: WriteSequel,
): Promise<void> {
  await callBinary(C.fileWrite, { path, from, pieces, ...sequelArgs(sequel) }, body);
}

/** True for the failure of `fileWriteFrom` whose source no longer holds the bytes expected, or cannot be read. */
export function isSourceFailure(e: unknown): boolean {
  const text = e instanceof Error ? e.message : String(e);
  if (!text.startsWith('cannot write ')) return false;
  return text.endsWith(CHANGED_SOURCE) || UNREADABLE_SOURCE.test(text);
}

/** True when a file or folder exists there. */
export async function fileExists(path: string): Promise<boolean> {
  return (await call<unknown>(C.fileExists, { path })) === true;
}

/** Creates a folder; with `recursive`, its missing parents too. */
export async function dirCreate(path: string, recursive = true): Promise<void> {
  await call(C.dirCreate, { path, recursive });
}

/**
 * Copies a file, replacing an existing target. With `link`, the target may
 * instead become another name of the same file (a hard link), where the
 * file system has them: for a source that is only ever replaced whole, by
 * a rename, never written into.
 */
export async function fileCopy(from: string, to: string, options?: { link?: boolean }): Promise<void> {
  await call(C.fileCopy, options?.link ? { from, to, link: true } : { from, to });
}

/** Moves a file, replacing an existing target. */
export async function fileRename(from: string, to: string): Promise<void> {
  await call(C.fileRename, { from, to });
}

/** Deletes a file. */
export async function fileRemove(path: string): Promise<void> {
  await call(C.fileRemove, { path });
}

/**
 * Renames a damaged file beside itself ("<file>.damaged-<ms>"), never over
 * another file, as the host sets aside a damaged settings file; the new path.
 */
export async function fileSetAside(path: string): Promise<string> {
  return String(await call<unknown>(C.fileSetAside, { path }));
}
