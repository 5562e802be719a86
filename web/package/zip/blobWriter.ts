import { LOCAL_HEADER_SIZE, END_SIZE, METHOD_STORE, type ZipMethod } from './format';
import {
  checkCount,
  checkSize,
  directorySize,
  dosDateTime,
  entryNameBytes,
  flagsOf,
  foldersOf,
  putDirectory,
  putLocalHeader,
  type DirectoryRecord,
  type DosStamp,
  type PreparedEntry,
} from './writer';

/** Stored data that lies in another file (the host copies it from there): `length` bytes at `at`. */
export class SourceRange {
  constructor(
    readonly at: number,
    readonly length: number,
  ) {}
}

/** Stored data that the page holds and writes itself: the `length` bytes of its photo number `index` (in document order). */
export class HeldBytes {
  constructor(
    readonly index: number,
    readonly length: number,
  ) {}
}

/** An entry whose data, as stored, is a byte object (read only once, with the whole archive), a range of another file or bytes the page holds. */
export interface BlobEntry {
  readonly name: string;
  readonly method: ZipMethod;
  readonly crc: number;
  readonly size: number;
  readonly stored: Blob | Uint8Array | SourceRange | HeldBytes;
}

/** Bytes of the engine's own at least this large go into a finished archive directly, not through a byte object. */
const OWN_BYTES_AT_LEAST = 64 * 1024;

function joinBytes(parts: readonly Uint8Array[], length: number): Uint8Array {
  const out = new Uint8Array(length);
  let at = 0;
  for (const p of parts) {
    if (at + p.length <= length) out.set(p, at);
    at += p.length;
  }
  if (at !== length) throw new Error(`The archive came out at ${at} bytes instead of ${length}.`);
  return out;
}

/**
 * A piece of an archive as `finishPieces` gives it: the next `length` bytes
 * of the body, a range of the source with its CRC-32, or the bytes of the
 * page's photo number `photo`.
 */
export type ArchivePiece = [length: number] | [at: number, length: number, crc: number] | [photo: number, length: number];

/**
 * Writes the same archive as `ZipWriter`, but as the parts of one byte
 * object: headers and small entries as bytes, large entries as the byte
 * objects that hold them, read once, together, by `finish`. Reading photos
 * one by one and copying them into the archive fills two fresh buffers of
 * the archive's size; this fills one.
 */
export class ZipBlobWriter {
  private readonly parts: (Uint8Array | Blob | SourceRange | HeldBytes)[] = [];
  private readonly dataAt = new Map<string, number>();
  private readonly rangeCrcs = new Map<SourceRange, number>();
  private used = 0;
  private readonly records: DirectoryRecord[] = [];
  private readonly names = new Set<string>();
  private readonly stamp: DosStamp;
  private done = false;

  constructor(options: { date?: Date } = {}) {
    this.stamp = dosDateTime(options.date ?? new Date());
  }

  /** Adds an entry prepared by `prepareEntry`, or one whose stored data is a byte object. */
  addPrepared(entry: PreparedEntry | BlobEntry): void {
    if (this.done) throw new Error('The archive is already finished.');
    if (entry.name === '' || entry.name.endsWith('/')) throw new Error(`Not a file entry name: "${entry.name}".`);
    for (const folder of foldersOf(entry.name)) {
      if (!this.names.has(folder)) this.write(folder, METHOD_STORE, 0, 0, new Uint8Array(0), true);
    }
    this.write(entry.name, entry.method, entry.crc, entry.size, entry.stored, false);
  }

  /** Where the stored data of the file entry of this name begins in the archive. */
  dataOffset(name: string): number | undefined {
    return this.dataAt.get(name);
  }

  /**
   * Writes the directory and hands over the archive's bytes, exactly sized.
   * Byte objects of the web view are read in as few reads as can be: all of
   * them in one when the archive holds no large bytes of the engine's own.
   * Those (photos held as bytes) are copied straight in, never through a
   * byte object: making one copies them into another process of the web
   * view, at tens of MB/s.
   */
  async finish(onProgress?: (percent: number) => void): Promise<Uint8Array> {
    const expected = this.close();
    const parts = this.parts.splice(0) as (Uint8Array | Blob)[];
    if (parts.some((p) => p instanceof SourceRange || p instanceof HeldBytes)) throw new Error('The archive holds bytes it does not have.');
    const own = (p: Uint8Array | Blob): p is Uint8Array => p instanceof Uint8Array && p.length >= OWN_BYTES_AT_LEAST;
    if (!parts.some(own)) {
      const out = parts.some((p) => p instanceof Blob) ? new Uint8Array(await new Blob(parts as BlobPart[]).arrayBuffer()) : joinBytes(parts as Uint8Array[], expected);
      if (out.length !== expected) throw new Error(`The archive came out at ${out.length} bytes instead of ${expected}.`);
      onProgress?.(100);
      return out;
    }
    const out = new Uint8Array(expected);
    let at = 0;
    const put = (b: Uint8Array) => {
      if (at + b.length <= expected) out.set(b, at);
      at += b.length;
    };
    // Byte objects between two stretches of own bytes, with the headers among them, are read together.
    let run: (Uint8Array | Blob)[] = [];
    const endRun = async () => {
      if (run.some((p) => p instanceof Blob)) put(new Uint8Array(await new Blob(run as BlobPart[]).arrayBuffer()));
      else (run as Uint8Array[]).forEach(put);
      run = [];
    };
    for (const p of parts) {
      if (!own(p)) {
        run.push(p);
        continue;
      }
      await endRun();
      put(p);
    }
    await endRun();
    if (at !== expected) throw new Error(`The archive came out at ${at} bytes instead of ${expected}.`);
    onProgress?.(100);
    return out;
  }

  /**
   * Writes the directory and hands over the archive as pieces: its own bytes
   * (headers, small entries, byte objects read here) in one body, between
   * the ranges of the other file and the photos the page holds, which stay
   * unread.
   */
  async finishPieces(onProgress?: (percent: number) => void): Promise<{ body: Uint8Array; pieces: ArchivePiece[] }> {
    const expected = this.close();
    const own: Uint8Array[] = [];
    const pieces: ArchivePiece[] = [];
    let run = 0;
    let total = 0;
    for (const part of this.parts) {
      if (part instanceof SourceRange || part instanceof HeldBytes) {
        if (run > 0) pieces.push([run]);
        run = 0;
        pieces.push(part instanceof SourceRange ? [part.at, part.length, this.rangeCrcs.get(part)!] : [part.index, part.length]);
        total += part.length;
        continue;
      }
      const bytes = part instanceof Blob ? new Uint8Array(await part.arrayBuffer()) : part;
      own.push(bytes);
      run += bytes.length;
      total += bytes.length;
    }
    if (run > 0) pieces.push([run]);
    this.parts.length = 0;
    if (total !== expected) throw new Error(`The archive came out at ${total} bytes instead of ${expected}.`);
    const body = new Uint8Array(own.reduce((n, b) => n + b.length, 0));
    let at = 0;
    for (const b of own) {
      body.set(b, at);
      at += b.length;
    }
    onProgress?.(100);
    return { body, pieces };
  }

  /** Ends the archive with its directory; the archive's whole size. */
  private close(): number {
    if (this.done) throw new Error('The archive is already finished.');
    this.done = true;
    checkCount(this.records.length);
    const dirSize = directorySize(this.records);
    checkSize(this.used + dirSize);
    const tail = new Uint8Array(dirSize + END_SIZE);
    putDirectory(tail, 0, this.records, this.stamp, this.used);
    this.parts.push(tail);
    return this.used + tail.length;
  }

  private write(name: string, method: number, crc: number, size: number, stored: BlobEntry['stored'], folder: boolean): void {
    const nameBytes = entryNameBytes(name);
    const storedSize = stored instanceof Uint8Array ? stored.length : stored instanceof Blob ? stored.size : stored.length;
    const offset = this.used;
    checkSize(offset + LOCAL_HEADER_SIZE + nameBytes.length + storedSize);
    const flags = flagsOf(name, nameBytes);
    const record = { nameBytes, flags, method, crc, compressedSize: storedSize, size, offset, folder };
    const header = new Uint8Array(LOCAL_HEADER_SIZE + nameBytes.length);
    putLocalHeader(header, 0, record, this.stamp);
    this.parts.push(header, stored);
    if (stored instanceof SourceRange) this.rangeCrcs.set(stored, crc);
    this.used = offset + header.length + storedSize;
    this.names.add(name);
    if (!folder) this.dataAt.set(name, offset + header.length);
    this.records.push(record);
  }
}
