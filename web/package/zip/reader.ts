import { inflateSync } from 'fflate';
import { blockCrcsFit, rangeCrc, type BlockCrcs } from './blockCrcs';
import { crc32 } from './crc32';
import {
  CENTRAL_HEADER_SIG,
  CENTRAL_HEADER_SIZE,
  END_SIG,
  END_SIZE,
  FLAG_ENCRYPTED,
  LOCAL_HEADER_SIG,
  LOCAL_HEADER_SIZE,
  MAX_U16,
  MAX_U32,
  METHOD_DEFLATE,
  METHOD_STORE,
  ZIP64_END_SIG,
  ZIP64_LOCATOR_SIG,
  ZIP64_LOCATOR_SIZE,
  u16,
  u32,
  u64,
} from './format';

/** Every failure of the reader starts with this text, so the page can tell a damaged file. */
export const DAMAGED_PREFIX = 'The package is damaged: ';

/** A failure to read the archive or one of its entries; its message is user-facing. */
export class ArchiveError extends Error {
  constructor(detail: string) {
    super(DAMAGED_PREFIX + detail);
    this.name = 'ArchiveError';
  }
}

export interface ZipEntry {
  readonly name: string;
  readonly method: number;
  readonly flags: number;
  readonly crc: number;
  readonly compressedSize: number;
  readonly size: number;
  /** Offset of the local header within the bytes given to `openArchive`. */
  readonly headerOffset: number;
}

// Deflate cannot expand data by more than about 1032 to 1; an entry that
// claims more is damaged, and the limit keeps a forged size from asking for
// gigabytes before inflating.
const MAX_DEFLATE_RATIO = 1032;
// No entry of a show document comes near this; a larger claim is refused
// before any memory is reserved for it.
const MAX_ENTRY_SIZE = 1 << 30;

// All entries of one package together: a show's photos are JPEG, PNG or
// WebP, which deflate barely shrinks, and its JSON is a few megabytes, so no
// real package unpacks to more than about its own size plus that. Four times
// the file plus 256 MiB is far beyond any real show and refuses the bombs
// whose small entries each unpack to a gigabyte.
export const MAX_INFLATION_FACTOR = 4;
export const INFLATION_ALLOWANCE = 256 * 1024 * 1024;

/** The most bytes the entries of an archive of `fileSize` bytes may unpack to. */
export function maxInflatedTotal(fileSize: number): number {
  return fileSize * MAX_INFLATION_FACTOR + INFLATION_ALLOWANCE;
}

const names = new TextDecoder('utf-8');
const texts = new TextDecoder('utf-8');

export function isFolderName(name: string): boolean {
  return name.endsWith('/');
}

/** An archive opened from bytes; entries are read one at a time, on demand. */
export class ZipArchive {
  readonly entries: readonly ZipEntry[];
  private readonly files = new Map<string, ZipEntry>();

  constructor(
    private readonly bytes: Uint8Array,
    entries: ZipEntry[],
    private readonly blocks?: BlockCrcs,
  ) {
    this.entries = entries;
    for (const e of entries) {
      // The first of two entries with one name wins, as most readers do.
      if (!isFolderName(e.name) && !this.files.has(e.name)) this.files.set(e.name, e);
    }
  }

  /** The file entry of exactly this name; folder entries are never returned. */
  findFile(name: string): ZipEntry | undefined {
    return this.files.get(name);
  }

  /**
   * The entry's bytes, checked against its CRC-32. A stored entry comes back
   * as a view into the archive's bytes, not a copy.
   */
  readBytes(entry: ZipEntry): Uint8Array {
    return this.decode(entry, this.locate(entry));
  }

  /**
   * `readBytes`, but a large deflated entry is unpacked by the web view's own
   * decompressor: a show's fixture list unpacks to megabytes, which this
   * page's inflater takes many times longer to do on a fresh worker.
   */
  async readBytesAsync(entry: ZipEntry): Promise<Uint8Array> {
    const at = this.locate(entry);
    if (entry.method !== METHOD_DEFLATE || entry.size < NATIVE_INFLATE_AT_LEAST) return this.decode(entry, at);
    const data = await inflateNatively(this.bytes.subarray(at.start, at.end), entry);
    // Where the web view cannot (or will not) unpack it, this page's inflater decides, with its own messages.
    if (!data) return this.decode(entry, at);
    if (crc32(data) !== entry.crc) throw new ArchiveError(`the data of ${entry.name} does not match its checksum.`);
    return data;
  }

  /** `readText` through `readBytesAsync`. */
  async readTextAsync(entry: ZipEntry): Promise<string> {
    return texts.decode(await this.readBytesAsync(entry));
  }

  /** Where the entry's data lies, as stored. */
  private locate(entry: ZipEntry): { start: number; end: number } {
    const what = entry.name;
    if (entry.flags & FLAG_ENCRYPTED) throw new ArchiveError(`${what} is encrypted.`);
    const d = this.bytes;
    const at = entry.headerOffset;
    if (at + LOCAL_HEADER_SIZE > d.length || u32(d, at) !== LOCAL_HEADER_SIG) {
      throw new ArchiveError(`the header of ${what} is missing or broken.`);
    }
    const start = at + LOCAL_HEADER_SIZE + u16(d, at + 26) + u16(d, at + 28);
    const end = start + entry.compressedSize;
    if (end > d.length) throw new ArchiveError(`${what} is cut short.`);
    return { start, end };
  }

  private decode(entry: ZipEntry, { start, end }: { start: number; end: number }): Uint8Array {
    const what = entry.name;
    const d = this.bytes;
    const raw = d.subarray(start, end);
    let data: Uint8Array;
    let crc: number;
    if (entry.method === METHOD_STORE) {
      if (entry.compressedSize !== entry.size) throw new ArchiveError(`the sizes of ${what} disagree.`);
      data = raw;
      crc = this.blocks ? rangeCrc(d, this.blocks, start, end) : crc32(data);
    } else if (entry.method === METHOD_DEFLATE) {
      data = inflateEntry(raw, entry);
      crc = crc32(data);
    } else {
      throw new ArchiveError(`${what} uses compression method ${entry.method}, which this program cannot read.`);
    }
    if (crc !== entry.crc) throw new ArchiveError(`the data of ${what} does not match its checksum.`);
    return data;
  }

  /** The entry as UTF-8 text (a byte-order mark is dropped). */
  readText(entry: ZipEntry): string {
    return texts.decode(this.readBytes(entry));
  }
}

function checkInflatedSize(raw: Uint8Array, entry: ZipEntry): void {
  const what = entry.name;
  if (entry.size > MAX_ENTRY_SIZE) throw new ArchiveError(`${what} claims a size of ${entry.size} bytes.`);
  if (entry.size > raw.length * MAX_DEFLATE_RATIO + 1024) throw new ArchiveError(`the sizes of ${what} disagree.`);
}

/** Deflated entries that unpack to at least this much go to the web view's decompressor. */
const NATIVE_INFLATE_AT_LEAST = 256 * 1024;

/**
 * The entry unpacked by the platform's DecompressionStream into exactly its
 * declared size; null when there is none, or when it fails or the size does
 * not come out (the caller's inflater then tells what is wrong).
 */
async function inflateNatively(raw: Uint8Array, entry: ZipEntry): Promise<Uint8Array | null> {
  checkInflatedSize(raw, entry);
  if (typeof DecompressionStream !== 'function' || typeof ReadableStream !== 'function') return null;
  let reader: ReadableStreamDefaultReader<Uint8Array>;
  try {
    const input = new ReadableStream<BufferSource>({
      start(c) {
        c.enqueue(raw as BufferSource);
        c.close();
      },
    });
    reader = input.pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  } catch {
    return null;
  }
  const out = new Uint8Array(entry.size);
  let at = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      if (at + value.length > out.length) {
        void reader.cancel().catch(() => undefined);
        return null;
      }
      out.set(value, at);
      at += value.length;
    }
  } catch {
    return null;
  }
  return at === out.length ? out : null;
}

function inflateEntry(raw: Uint8Array, entry: ZipEntry): Uint8Array {
  const what = entry.name;
  checkInflatedSize(raw, entry);
  const out = new Uint8Array(entry.size);
  let got: Uint8Array;
  try {
    got = inflateSync(raw, { out });
  } catch (e) {
    throw new ArchiveError(`the compressed data of ${what} is broken (${e instanceof Error ? e.message : String(e)}).`);
  }
  // A stream that ends early is damaged; one that runs past the declared size
  // is cut at it by the fixed buffer, and the checksum then decides.
  if (got.length !== entry.size) throw new ArchiveError(`the sizes of ${what} disagree.`);
  return got;
}

export interface OpenOptions {
  /** Checksums of the bytes' blocks (from their first byte), which stored entries are checked by; ignored when they do not fit. */
  blockCrcs?: BlockCrcs;
}

/** Opens an archive from its bytes, reading its central directory; fails with an `ArchiveError`. */
export function openArchive(input: Uint8Array | ArrayBuffer, options: OpenOptions = {}): ZipArchive {
  const d = input instanceof Uint8Array ? input : new Uint8Array(input);
  const endAt = findEnd(d);
  if (endAt < 0) {
    const looksLikeZip = d.length >= 4 && u32(d, 0) === LOCAL_HEADER_SIG;
    throw new ArchiveError(
      looksLikeZip ? 'the file is cut short (its directory is missing).' : 'the file is not a ZIP archive.',
    );
  }
  let count = u16(d, endAt + 10);
  let dirSize = u32(d, endAt + 12);
  let dirOffset = u32(d, endAt + 16);
  let dirEnd = endAt;
  if (count === MAX_U16 || dirSize === MAX_U32 || dirOffset === MAX_U32) {
    const z = readZip64End(d, endAt);
    if (z) ({ count, dirSize, dirOffset, dirEnd } = z);
  }
  // Bytes in front of the archive (a self-extractor's stub) shift every offset.
  const dirStart = dirEnd - dirSize;
  const shift = dirStart - dirOffset;
  if (dirStart < 0 || shift < 0) throw new ArchiveError('its directory is broken or the file is cut short.');
  const blocks = blockCrcsFit(options.blockCrcs, d.length) ? options.blockCrcs : undefined;
  const archive = new ZipArchive(d, readDirectory(d, dirStart, dirEnd, count, shift), blocks);
  // The declared sizes are what inflating may produce (a stream is cut at them), so their sum bounds the memory.
  let total = 0;
  const counted = new Set<string>();
  for (const e of archive.entries) {
    if (isFolderName(e.name) || counted.has(e.name)) continue;
    counted.add(e.name);
    total += e.size;
  }
  if (total > maxInflatedTotal(d.length)) {
    throw new ArchiveError(`its entries would unpack to ${total} bytes, far more than a file of ${d.length} bytes can hold.`);
  }
  return archive;
}

function findEnd(d: Uint8Array): number {
  const last = d.length - END_SIZE;
  const first = Math.max(0, last - MAX_U16);
  for (let p = last; p >= first; p--) {
    if (d[p] !== 0x50 || u32(d, p) !== END_SIG) continue;
    // A comment must end exactly at the file's end; this skips look-alike
    // bytes inside the last entries.
    if (p + END_SIZE + u16(d, p + 20) === d.length) return p;
  }
  // Some writers pad or mislabel the comment: accept the last plausible record.
  for (let p = last; p >= first; p--) {
    if (d[p] === 0x50 && u32(d, p) === END_SIG && u32(d, p + 12) <= p) return p;
  }
  return -1;
}

function readZip64End(d: Uint8Array, endAt: number) {
  const loc = endAt - ZIP64_LOCATOR_SIZE;
  if (loc < 0 || u32(d, loc) !== ZIP64_LOCATOR_SIG) return null;
  // The record's own offset may be shifted like the others; it sits just
  // before the locator when it is 56 bytes long, as written by every tool.
  let at = u64(d, loc + 8);
  if (at + 56 > d.length || u32(d, at) !== ZIP64_END_SIG) {
    at = loc - 56;
    if (at < 0 || u32(d, at) !== ZIP64_END_SIG) throw new ArchiveError('its ZIP64 directory record is broken.');
  }
  return { count: u64(d, at + 32), dirSize: u64(d, at + 40), dirOffset: u64(d, at + 48), dirEnd: at };
}

function readDirectory(d: Uint8Array, start: number, end: number, count: number, shift: number): ZipEntry[] {
  const out: ZipEntry[] = [];
  let p = start;
  for (let i = 0; i < count; i++) {
    if (p + CENTRAL_HEADER_SIZE > end || u32(d, p) !== CENTRAL_HEADER_SIG) {
      throw new ArchiveError('its directory is broken.');
    }
    const nameLen = u16(d, p + 28);
    const extraLen = u16(d, p + 30);
    const commentLen = u16(d, p + 32);
    const next = p + CENTRAL_HEADER_SIZE + nameLen + extraLen + commentLen;
    if (next > end) throw new ArchiveError('its directory is broken.');
    const nameAt = p + CENTRAL_HEADER_SIZE;
    let compressedSize = u32(d, p + 20);
    let size = u32(d, p + 24);
    let offset = u32(d, p + 42);
    if (compressedSize === MAX_U32 || size === MAX_U32 || offset === MAX_U32) {
      // ZIP64 extended information: the fields that overflowed, in this order.
      const x = findExtra(d, nameAt + nameLen, extraLen, 0x0001);
      if (x) {
        let q = x.at;
        const take = () => {
          if (q + 8 > x.at + x.len) throw new ArchiveError('its directory is broken.');
          const v = u64(d, q);
          q += 8;
          return v;
        };
        if (size === MAX_U32) size = take();
        if (compressedSize === MAX_U32) compressedSize = take();
        if (offset === MAX_U32) offset = take();
      }
    }
    out.push({
      name: names.decode(d.subarray(nameAt, nameAt + nameLen)),
      method: u16(d, p + 10),
      flags: u16(d, p + 8),
      crc: u32(d, p + 16),
      compressedSize,
      size,
      headerOffset: offset + shift,
    });
    p = next;
  }
  return out;
}

function findExtra(d: Uint8Array, at: number, len: number, id: number): { at: number; len: number } | null {
  const end = at + len;
  for (let p = at; p + 4 <= end; ) {
    const size = u16(d, p + 2);
    if (u16(d, p) === id) return p + 4 + size <= end ? { at: p + 4, len: size } : null;
    p += 4 + size;
  }
  return null;
}
