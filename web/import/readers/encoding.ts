// Which text encoding an export's bytes are in, decided from their first bytes alone: a
// byte-order mark, else the encoding its XML declaration names (editors and other programs
// write grandMA2 files as ISO-8859-1 or windows-1250 and say so there), else UTF-8.
import { ConsoleReadError } from './errors';
import type { ImportKind, Undecodable } from './types';

/** Bytes looked at for a declaration: it stands at the very start and is short. */
export const DECLARATION_REACH = 1024;

/** How the export is to be decoded by the web view's text decoder. */
export interface ExportEncoding {
  /** The decoder's own name (`utf-8`, `windows-1252`, …). */
  encoding: string;
  /** The name the file gave, as written, when it named one the decoder knows by another. */
  declared?: string;
}

// The encoding name of an XML declaration (letters, digits, ".", "_", "-"), in either quote.
const DECLARATION = /^\s*<\?xml\s[^>]*?\bencoding\s*=\s*(["'])([A-Za-z][A-Za-z0-9._-]*)\1/;

/** The encoding a declaration at the start of these bytes names, or null when none is there. */
export function declaredEncoding(head: Uint8Array): string | null {
  // Every byte as one character: the declaration itself is ASCII in any encoding it may name.
  const text = String.fromCharCode(...head.subarray(0, DECLARATION_REACH));
  const m = DECLARATION.exec(text);
  return m ? m[2]! : null;
}

export function unknownEncodingText(name: string): string {
  return `The file says its text is in the encoding “${name}”, which cannot be read here. Save it as UTF-8 in a text editor, or export it from the console again.`;
}

/** The decoder for an export whose bytes begin with `head`; a declared encoding no decoder knows is refused. */
export function exportEncoding(head: Uint8Array): ExportEncoding {
  const [a, b, c] = head;
  if (a === 0xef && b === 0xbb && c === 0xbf) return { encoding: 'utf-8' };
  if (a === 0xff && b === 0xfe) return { encoding: 'utf-16le' };
  if (a === 0xfe && b === 0xff) return { encoding: 'utf-16be' };
  // "<?" in UTF-16 without a mark: XML says the first characters tell the encoding.
  if (a === 0x3c && b === 0x00 && c === 0x3f && head[3] === 0x00) return { encoding: 'utf-16le' };
  if (a === 0x00 && b === 0x3c && c === 0x00 && head[3] === 0x3f) return { encoding: 'utf-16be' };
  const name = declaredEncoding(head);
  if (name === null) return { encoding: 'utf-8' };
  let encoding: string;
  try {
    encoding = new TextDecoder(name).encoding;
  } catch {
    throw new ConsoleReadError(unknownEncodingText(name));
  }
  // Bytes that read as ASCII are no UTF-16, whatever the declaration says: an editor kept it when it saved the file as UTF-8.
  if (encoding === 'utf-8' || encoding === 'utf-16le' || encoding === 'utf-16be') return { encoding: 'utf-8' };
  return { encoding, declared: name };
}

/**
 * The notice about bytes that were no text of the file's encoding. Only an Eos export has an
 * encoding option on the console to point to; any other file can be saved again or re-exported.
 */
export function undecodableText(lost: Undecodable, kind: ImportKind): string {
  const n = lost.count;
  const encoding = lost.encoding ?? 'UTF-8';
  const head = `${n} byte${n === 1 ? '' : 's'} of this file ${n === 1 ? 'is' : 'are'} not ${encoding} and read as “�” (first on line ${lost.line}).`;
  if (kind === 'eos') return `${head} Export again with Encoding Format: UTF-8 to keep those letters.`;
  return `${head} Save the file as ${encoding} in a text editor, or export it from the console again, to keep those letters.`;
}
