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

/** An entry whose data, as stored, is a byte object: it is only read once, with the whole archive. */
export interface BlobEntry {
  readonly name: string;
  readonly method: ZipMethod;
  readonly crc: number;
  readonly size: number;
  readonly stored: Blob;
}

/**
 * Writes the same archive as `ZipWriter`, but as the parts of one byte
 * object: headers and small entries as bytes, large entries as the byte
 * objects that hold them, read once, together, by `finish`. Reading photos
 * one by one and copying them into the archive fills two fresh buffers of
 * the archive's size; this fills one.
 */
export class ZipBlobWriter {
  private readonly parts: BlobPart[] = [];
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

  /** Writes the directory, reads the whole archive once and hands over its bytes, exactly sized. */
  async finish(onProgress?: (percent: number) => void): Promise<Uint8Array> {
    if (this.done) throw new Error('The archive is already finished.');
    this.done = true;
    checkCount(this.records.length);
    const dirSize = directorySize(this.records);
    checkSize(this.used + dirSize);
    const tail = new Uint8Array(dirSize + END_SIZE);
    putDirectory(tail, 0, this.records, this.stamp, this.used);
    this.parts.push(tail);
    const expected = this.used + tail.length;
    const whole = new Blob(this.parts);
    this.parts.length = 0;
    const out = new Uint8Array(await whole.arrayBuffer());
    if (out.length !== expected) throw new Error(`The archive came out at ${out.length} bytes instead of ${expected}.`);
    onProgress?.(100);
    return out;
  }

  private write(name: string, method: number, crc: number, size: number, stored: Uint8Array | Blob, folder: boolean): void {
    const nameBytes = entryNameBytes(name);
    const storedSize = stored instanceof Uint8Array ? stored.length : stored.size;
    const offset = this.used;
    checkSize(offset + LOCAL_HEADER_SIZE + nameBytes.length + storedSize);
    const flags = flagsOf(name, nameBytes);
    const record = { nameBytes, flags, method, crc, compressedSize: storedSize, size, offset, folder };
    const header = new Uint8Array(LOCAL_HEADER_SIZE + nameBytes.length);
    putLocalHeader(header, 0, record, this.stamp);
    this.parts.push(header, stored as BlobPart);
    this.used = offset + header.length + storedSize;
    this.names.add(name);
    this.records.push(record);
  }
}
