import { baseName } from '../frame/files';
import { dialogOpenFile, fileReadRange } from '../host';
import { ConsoleReadError, exportEncoding, parseConsoleExportPieces, turnsEvery, type ParsedImport, type Undecodable } from './readers';

export type ConsoleFileKind = 'csv' | 'xml';
export type ReadPhase = 'read' | 'parse';

/** The system's open dialog for one console export; the filter only helps, the content decides. */
export async function pickConsoleExportFile(kind: ConsoleFileKind = 'xml'): Promise<string | null> {
  const filter =
    kind === 'csv'
      ? { name: 'ETC Eos export (CSV)', extensions: ['csv'] }
      : { name: 'grandMA2 / MA3 export (XML)', extensions: ['xml'] };
  try {
    const answer = await dialogOpenFile([filter]);
    return typeof answer === 'string' ? answer : null;
  } catch {
    return null;
  }
}

/** Bytes of U+FFFD written as UTF-8 in the file itself (EF BF BD starting in [from, to)), which are no decoding losses. */
function writtenReplacements(bytes: Uint8Array, from: number, to: number): number {
  let n = 0;
  for (let at = bytes.indexOf(0xef, from); at !== -1 && at < to && at + 2 < bytes.length; at = bytes.indexOf(0xef, at + 1)) {
    if (bytes[at + 1] === 0xbf && bytes[at + 2] === 0xbd) n++;
  }
  return n;
}

function breaks(text: string): number {
  let n = 0;
  for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) n++;
  return n;
}

export interface DecodedExport {
  text: string;
  undecodable?: Undecodable;
}

export interface DecodedPieces {
  pieces: string[];
  undecodable?: Undecodable;
}

/** Bytes decoded between two turns of the interface thread. */
export const DECODE_SLICE = 512 * 1024;

/**
 * Decodes an export piece by piece (a character may straddle two pieces) in the encoding its first
 * bytes give (`exportEncoding`: a byte-order mark, an XML declaration, else UTF-8). Counts the
 * U+FFFD that bytes which are no text of that encoding become, and the line of the first.
 */
class ExportDecoder {
  private decoder: TextDecoder | null = null;
  private utf8 = true;
  private counted = true;
  /** The encoding the file named, when it is not UTF-8. */
  private declared: string | undefined;
  private readonly pieces: string[] = [];
  private replacements = 0;
  private written = 0;
  private linesBefore = 0;
  private firstLine = 0;
  /** The last two bytes of the piece before: a written U+FFFD may straddle two pieces. */
  private tail = new Uint8Array(0);

  push(bytes: Uint8Array, last: boolean): void {
    if (!this.decoder) {
      const { encoding, declared } = exportEncoding(bytes);
      this.utf8 = encoding === 'utf-8';
      // A lost UTF-16 character is half a pair, which no console writes: only byte encodings are counted.
      this.counted = !encoding.startsWith('utf-16');
      this.declared = declared;
      this.decoder = new TextDecoder(encoding);
    }
    const part = this.decoder.decode(bytes, { stream: !last });
    this.pieces.push(part);
    if (!this.counted) return;
    let at = part.indexOf('\uFFFD');
    if (at !== -1 && this.firstLine === 0) this.firstLine = this.linesBefore + breaks(part.slice(0, at)) + 1;
    if (this.firstLine === 0) this.linesBefore += breaks(part);
    if (at === -1) {
      this.tail = bytes.slice(-2);
      return;
    }
    for (; at !== -1; at = part.indexOf('\uFFFD', at + 1)) this.replacements++;
    if (!this.utf8) return;
    // Sequences that start in the tail of the piece before, then those that start in this one.
    const seam = new Uint8Array([...this.tail, ...bytes.subarray(0, 2)]);
    this.written += writtenReplacements(seam, 0, this.tail.length) + writtenReplacements(bytes, 0, bytes.length);
    this.tail = bytes.slice(-2);
  }

  finish(): DecodedPieces {
    const out: DecodedPieces = { pieces: this.pieces };
    const count = this.replacements - this.written;
    if (count > 0) out.undecodable = this.declared ? { count, line: this.firstLine, encoding: this.declared } : { count, line: this.firstLine };
    return out;
  }
}

function joined({ pieces, undecodable }: DecodedPieces): DecodedExport {
  const text = pieces.join('');
  return undecodable ? { text, undecodable } : { text };
}

/** The text of an export's bytes (see ExportDecoder). */
export function decodeExportBytes(bytes: Uint8Array): DecodedExport {
  const d = new ExportDecoder();
  for (let from = 0; ; from += DECODE_SLICE) {
    const last = from + DECODE_SLICE >= bytes.length;
    d.push(bytes.subarray(from, from + DECODE_SLICE), last);
    if (last) return joined(d.finish());
  }
}

/** The same, giving the interface thread a turn between slices once a turn's budget of work is spent. */
export async function decodeExportBytesInTurns(bytes: Uint8Array): Promise<DecodedExport> {
  const d = new ExportDecoder();
  const turn = turnsEvery();
  for (let from = 0; ; from += DECODE_SLICE) {
    const last = from + DECODE_SLICE >= bytes.length;
    d.push(bytes.subarray(from, from + DECODE_SLICE), last);
    if (last) return joined(d.finish());
    await turn();
  }
}

/** Bytes asked of the host at a time: the page goes on painting between two. */
export const READ_PIECE = 4 * 1024 * 1024;
/** Larger files are refused before they are read: no console writes one, and the page could not hold its text. */
export const EXPORT_SIZE_LIMIT = 1024 * 1024 * 1024;

const TOO_LARGE_TEXT = 'The file is too large to read here.';
export const CHANGED_TEXT =
  'The file changed while it was read. Wait until it is written whole (the console or the copy has finished), then open it again.';

/**
 * The decoded text of a file, read stretch by stretch (the host reads the next while one is
 * decoded). Every stretch must come from the same version of the file, else it is refused.
 */
export async function readExportPieces(path: string, sizeLimit = EXPORT_SIZE_LIMIT): Promise<DecodedPieces> {
  const decoder = new ExportDecoder();
  const turn = turnsEvery();
  const first = await fileReadRange(path, 0, READ_PIECE);
  if (first.size > sizeLimit) throw new ConsoleReadError(TOO_LARGE_TEXT);
  let stretch = first;
  for (let offset = 0; ; ) {
    const expected = Math.min(READ_PIECE, first.size - offset);
    if (stretch.stamp !== first.stamp || stretch.size !== first.size || stretch.bytes.length !== expected) {
      throw new ConsoleReadError(CHANGED_TEXT);
    }
    offset += expected;
    const last = offset >= first.size;
    const next = last ? null : fileReadRange(path, offset, READ_PIECE);
    // A failed next read is awaited below; until then it must not count as unhandled.
    next?.catch(() => undefined);
    // Decoded in slices too: a large stretch at once would hold the frame up.
    for (let from = 0; ; from += DECODE_SLICE) {
      const end = from + DECODE_SLICE >= stretch.bytes.length;
      decoder.push(stretch.bytes.subarray(from, from + DECODE_SLICE), last && end);
      if (end) break;
      await turn();
    }
    if (!next) return decoder.finish();
    await turn();
    stretch = await next;
  }
}

function tooLarge(e: unknown): boolean {
  return e instanceof RangeError || (e instanceof Error && /out of memory|too large|allocation/i.test(e.message));
}

function failure(name: string, e: unknown): Error {
  if (e instanceof ConsoleReadError) {
    return new Error(e.line === undefined ? `${name}: ${e.message}` : `${name}, line ${e.line}: ${e.message}`);
  }
  if (tooLarge(e)) return new Error(`${name}: The file is too large to read here.`);
  const text = typeof e === 'string' ? e : e instanceof Error ? e.message : String(e);
  return new Error(`${name}: ${text}`);
}

/**
 * Reads a console export through the host, piece by piece, and parses it whole. Each phase callback is awaited first,
 * so the caller's label can be painted before the parse. A failure names the file and, where known,
 * the line; nothing is partly returned.
 */
export async function readConsoleExportFile(
  path: string,
  onProgress?: (fraction: number) => void,
  onPhase?: (phase: ReadPhase) => void | Promise<void>,
): Promise<ParsedImport> {
  const name = baseName(path);
  try {
    await onPhase?.('read');
    const decoded = await readExportPieces(path);
    await onPhase?.('parse');
    const imp = await parseConsoleExportPieces(decoded.pieces, onProgress);
    return decoded.undecodable ? { ...imp, undecodable: decoded.undecodable } : imp;
  } catch (e) {
    throw failure(name, e);
  }
}
