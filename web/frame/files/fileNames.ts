// Names of files the program makes or proposes, fitted to the longest name
// the common disks take (ext4, exFAT and most others: 255 bytes of UTF-8).
// A document's own name may already be that long, so the names made beside
// it (its temporary file, its ".bak") are fitted too.
import { baseName } from './paths';

/** The longest file name, in bytes, that the common disks take. */
export const NAME_MAX_BYTES = 255;

const encoder = new TextEncoder();

export const utf8Bytes = (text: string): number => encoder.encode(text).length;

/** The text's characters as a reader sees them (a letter with its accents, an emoji with its joiners): never split. */
function characters(text: string): string[] {
  const Segmenter = (Intl as { Segmenter?: typeof Intl.Segmenter }).Segmenter;
  if (Segmenter) return Array.from(new Segmenter(undefined, { granularity: 'grapheme' }).segment(text), (s) => s.segment);
  return Array.from(text);
}

/** The longest start of `text` of at most `maxBytes` bytes, cut between two whole characters. */
export function cutToBytes(text: string, maxBytes: number): string {
  if (utf8Bytes(text) <= maxBytes) return text;
  let out = '';
  let used = 0;
  for (const c of characters(text)) {
    const n = utf8Bytes(c);
    if (used + n > maxBytes) break;
    out += c;
    used += n;
  }
  return out;
}

/** The first `count` whole characters of `text`. */
export function firstCharacters(text: string, count: number): string {
  const all = characters(text);
  return all.length <= count ? text : all.slice(0, count).join('');
}

/** `stem` + `ending` (an extension, or a suffix and one), the stem cut so that the name fits. */
export function fitFileName(stem: string, ending: string, maxBytes = NAME_MAX_BYTES): string {
  return `${cutToBytes(stem, Math.max(0, maxBytes - utf8Bytes(ending)))}${ending}`;
}

/** A short, steady mark of a name (FNV-1a over its UTF-8 bytes): names cut alike stay apart. */
function nameMark(name: string): string {
  let h = 0x811c9dc5;
  for (const b of encoder.encode(name)) {
    h ^= b;
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h.toString(16).padStart(8, '0');
}

/** The path with its last component replaced by `name`. */
function besides(path: string, name: string): string {
  return `${path.slice(0, path.length - baseName(path).length)}${name}`;
}

/**
 * The temporary file a replacement of `path` is written to first: the path
 * with ".tmp-" and the time in milliseconds where that name fits, else a
 * short hidden name beside it (still holding ".tmp-", as the host's scopes
 * let such files be removed).
 */
export function temporaryPathFor(path: string, ms: number): string {
  const suffix = `.tmp-${ms}`;
  if (utf8Bytes(baseName(path)) + utf8Bytes(suffix) <= NAME_MAX_BYTES) return `${path}${suffix}`;
  return besides(path, `.qvn-${nameMark(baseName(path))}${suffix}`);
}

/** The extension of a name (".tessary"), or "" when it has none that is short. */
function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 && name.length - dot <= 16 ? name.slice(dot) : '';
}

/**
 * Where the backup of the file at `path` goes: the path with ".bak" where
 * that name fits; else the name cut at a whole character, a mark of the
 * whole name (two names cut alike keep backups of their own) and the
 * extension, then ".bak".
 */
export function backupPathFor(path: string): string {
  const name = baseName(path);
  if (utf8Bytes(name) + 4 <= NAME_MAX_BYTES) return `${path}.bak`;
  const ext = extensionOf(name);
  const stem = name.slice(0, name.length - ext.length);
  return besides(path, fitFileName(stem, `~${nameMark(name)}${ext}.bak`));
}

/**
 * A failure of writing the temporary file `tmp`, told of the file it stood
 * for: the user chose `path`, never the temporary name.
 */
export function failureNaming(failure: unknown, tmp: string, path: string): unknown {
  if (typeof failure === 'string') return failure.split(tmp).join(path);
  if (failure instanceof Error && failure.message.includes(tmp)) return new Error(failure.message.split(tmp).join(path));
  return failure;
}
