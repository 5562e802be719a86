import { baseName } from '../frame/files';
import { dialogOpenFile, fileRead } from '../host';
import { ConsoleReadError, parseConsoleExport, type ParsedImport, type Undecodable } from './readers';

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

const REPLACEMENT = 0xfffd;

/** Bytes of U+FFFD written as UTF-8 in the file itself, which are no decoding losses. */
function writtenReplacements(bytes: Uint8Array): number {
  let n = 0;
  for (let at = bytes.indexOf(0xef); at !== -1 && at + 2 < bytes.length; at = bytes.indexOf(0xef, at + 1)) {
    if (bytes[at + 1] === 0xbf && bytes[at + 2] === 0xbd) n++;
  }
  return n;
}

function lineOf(text: string, index: number): number {
  let line = 1;
  for (let at = text.indexOf('\n'); at !== -1 && at < index; at = text.indexOf('\n', at + 1)) line++;
  return line;
}

export interface DecodedExport {
  text: string;
  undecodable?: Undecodable;
}

/**
 * The text of an export: UTF-16 when it begins with a UTF-16 byte-order mark, else UTF-8 without
 * its mark. Bytes that are no UTF-8 become U+FFFD and are counted, with the line of the first.
 */
export function decodeExportBytes(bytes: Uint8Array): DecodedExport {
  if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xfe) {
    return { text: new TextDecoder('utf-16le').decode(bytes) };
  }
  if (bytes.length >= 2 && bytes[0] === 0xfe && bytes[1] === 0xff) {
    return { text: new TextDecoder('utf-16be').decode(bytes) };
  }
  try {
    return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes) };
  } catch (e) {
    if (e instanceof RangeError) throw e;
  }
  const text = new TextDecoder('utf-8').decode(bytes);
  let count = 0;
  let first = -1;
  for (let at = text.indexOf('\uFFFD'); at !== -1; at = text.indexOf('\uFFFD', at + 1)) {
    if (first < 0) first = at;
    count++;
  }
  count -= writtenReplacements(bytes);
  if (count <= 0 || first < 0) return { text };
  return { text, undecodable: { count, line: lineOf(text, first) } };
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
 * Reads a console export through the host and parses it whole. Each phase callback is awaited first,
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
    const bytes = new Uint8Array(await fileRead(path));
    const decoded = decodeExportBytes(bytes);
    await onPhase?.('parse');
    const imp = await parseConsoleExport(decoded.text, onProgress);
    return decoded.undecodable ? { ...imp, undecodable: decoded.undecodable } : imp;
  } catch (e) {
    throw failure(name, e);
  }
}
