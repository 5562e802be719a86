import { refusedAddressesText } from './consoleAddress';
import { buildEosImportInTurns, buildEosImportWithColumns, cueListsLine } from './eos';
import { readEosSectionsPieces } from './eosSections';
import { ConsoleReadError, turnsEvery } from './errors';
import { MA_EXPORT_FILES } from './guides';
import { hasMa2Root, isMa2GroupExport, ma2FileKind, parseMa2GroupsInTurns, parseMa2PatchInTurns, parseMa2Sequence } from './ma2';
import { wordCharAt } from './scan';
import type { EosMapping, ParsedImport, ProgressCallback } from './types';

const EOS_SECTIONS = ['CHANNELS', 'TARGETS', 'LEVELS'];
const LINE_BREAKS = '\n\r\u2028\u2029';

// The scans below look for a fixed text with indexOf and test only its neighbours: a large file is
// passed over at the speed of a character search, not a pattern's.

const lineStartAt = (text: string, at: number) => at === 0 || LINE_BREAKS.includes(text[at - 1]!);

/**
 * Some line's first cell, as the CSV reader reads it, begins with START_ and one of the Eos section
 * names as a whole word, the START_ lying in [from, to): the text around it is context only. The
 * cell may be quoted, as a spreadsheet saves every cell; its closing quote is no word character.
 */
function hasEosStart(text: string, from = 0, to = text.length): boolean {
  for (let at = text.indexOf('START_', from); at !== -1 && at < to; at = text.indexOf('START_', at + 6)) {
    if (!lineStartAt(text, at) && !(text[at - 1] === '"' && lineStartAt(text, at - 1))) continue;
    for (const name of EOS_SECTIONS) {
      if (text.startsWith(name, at + 6) && !wordCharAt(text, at + 6 + name.length)) return true;
    }
  }
  return false;
}

/** The tag `<name` appears, not as the start of a longer name. */
function hasTag(text: string, name: string): boolean {
  // The name is rarer than "<" in XML: looked for first, the scan stops less often.
  for (let at = text.indexOf(name, 1); at !== -1; at = text.indexOf(name, at + 1)) {
    if (text.charCodeAt(at - 1) === 60 && !wordCharAt(text, at + name.length)) return true;
  }
  return false;
}

export const FAST_FOCUS_TEXT =
  'This is one piece of a Fast Focus Pro export — those files have no column names, so nothing can read them. On the console use Browser → File → Export → CSV instead: it writes a single file with the whole show.';
export const UNKNOWN_EXPORT_TEXT =
  'Unknown export. Expected a grandMA XML (patch, sequence or groups) or an ETC Eos CSV.';
export const ALL_GROUPS_EMPTY_TEXT = 'All groups in this file are empty on the console.';
export const UTF16_TEXT =
  'This file looks like UTF-16 text without a byte-order mark, which cannot be read here. Export it again with Encoding Format: UTF-8 (on Eos: Browser → File → Export → CSV), or save it as UTF-8 in a text editor.';

const MA2_KINDS = () =>
  `It reads three kinds of grandMA2 XML: the patch (${MA_EXPORT_FILES.patch}), a sequence with its cues (${MA_EXPORT_FILES.cues}) and the groups (${MA_EXPORT_FILES.groups})`;

/** A grandMA3 file, and what the import reads instead. */
export function ma3Text(dataVersion: string | null): string {
  const version = dataVersion ? ` (data version ${dataVersion})` : '';
  return `This is a grandMA3 file${version}, a kind the import does not read yet. ${MA2_KINDS()} — export those from the show in grandMA2 or grandMA2 onPC, as the grandMA2 steps show.`;
}

/** A USITT ASCII show file, and what to export instead: from an Eos, its CSV. */
export function usittAsciiText(console: string | null): string {
  if (console !== null && EOS_CONSOLE.test(console)) {
    return 'This is a USITT ASCII export of an ETC Eos — it has no column names, so its patch cannot be read. On the console use Browser → File → Export → CSV instead: it writes a single file with the whole show.';
  }
  const by = console ? ` (Console ${console})` : '';
  return `This is a USITT ASCII show file${by} — it has no column names, so its patch cannot be read. The import reads an ETC Eos CSV (Browser → File → Export → CSV) and grandMA2 XML exports.`;
}

/** The consoles of the Eos family, as the Console line of a USITT ASCII file names them. */
const EOS_CONSOLE = /\b(eos|ion|gio|element|apex|nomad)\b/i;

/** Characters looked at for the first keywords of a USITT ASCII file. */
const USITT_HEAD = 4000;

/**
 * A USITT ASCII show file: its first keyword line is Ident 3:0 (keywords in any case, comment lines
 * beginning with "!" before it). Gives the name on its Console line, or "" when it has none; null
 * when the text is no such file.
 */
export function usittAsciiConsole(text: string): string | null {
  const lines = text.slice(0, USITT_HEAD).replace(/^\uFEFF/, '').split(/\r\n|\r|\n/);
  let ident = false;
  for (const raw of lines) {
    const line = raw.trim();
    if (line === '' || line.startsWith('!')) continue;
    if (!ident) {
      if (!/^ident\s+3:0\b/i.test(line)) return null;
      ident = true;
      continue;
    }
    const m = /^console\s+(.+)$/i.exec(line);
    if (m) return m[1]!.trim().slice(0, 60);
  }
  return ident ? '' : null;
}

/** The DataVersion of a grandMA3 root element, "" without one; null when the text has no such root. */
export function ma3DataVersion(text: string): string | null {
  if (!hasTag(text, 'GMA3') || hasMa2Root(text)) return null;
  const m = /<GMA3\b[^>]*?\bDataVersion\s*=\s*"([0-9.]{1,20})"/.exec(text.slice(0, 4000));
  return m ? m[1]! : '';
}

/** A grandMA2 file of a kind the import does not read, and the kinds it reads. */
export function ma2OtherKindText(kind: string | null): string {
  const what = kind === null ? 'a grandMA2 file of a kind' : `a grandMA2 ${kind} export, a kind`;
  return `This is ${what} the import does not read. ${MA2_KINDS()} — export one of those as the grandMA2 steps show.`;
}

/** Characters looked at to tell UTF-16 read as UTF-8: its letters come with a zero byte each. */
const UTF16_SAMPLE = 4096;

/** Text whose sample is a quarter or more zero characters, which no UTF-8 export holds. */
export function looksLikeUtf16(text: string): boolean {
  const n = Math.min(text.length, UTF16_SAMPLE);
  if (n < 8) return false;
  let zeros = 0;
  for (let at = text.indexOf('\0'); at !== -1 && at < n; at = text.indexOf('\0', at + 1)) zeros++;
  return zeros * 4 >= n;
}

/** Some line begins with START_CHANNELS, START_TARGETS or START_LEVELS as a whole word. */
export function isEosExport(text: string): boolean {
  return hasEosStart(text);
}

/** START_, the longest section name and the character after it. */
const EOS_START_REACH = 6 + Math.max(...EOS_SECTIONS.map((n) => n.length)) + 2;

/** The same for a text given in pieces, in order: a START_ line may straddle two pieces. */
async function isEosExportInPieces(pieces: readonly string[], turn: () => Promise<void> | undefined): Promise<boolean> {
  const text = pieces.filter((p) => p.length > 0);
  if (text.length === 1) return hasEosStart(text[0]!);
  for (let i = 0; i < text.length; i++) {
    // The two characters before the piece (a break and a quote) and the reach after it, from the pieces around.
    let before = '';
    for (let j = i - 1; j >= 0 && before.length < 2; j--) before = text[j]!.slice(-2) + before;
    before = before.slice(-2);
    let after = '';
    for (let j = i + 1; j < text.length && after.length < EOS_START_REACH; j++) after += text[j]!.slice(0, EOS_START_REACH);
    if (hasEosStart(before + text[i]! + after, before.length, before.length + text[i]!.length)) return true;
    await turn();
  }
  return false;
}

/** One file of a Fast Focus Pro export: lines of numbered comma fields and no names. */
export function isFastFocusPiece(text: string): boolean {
  const head = text.slice(0, 4000);
  if (head.includes('<') || /^START_/m.test(head)) return false;
  const lines = head.split('\n').filter((l) => l.trim() !== '');
  if (lines.length < 2) return false;
  return lines.slice(0, 3).every((l) => /^\d+,/.test(l) && l.split(',').length >= 6);
}

/** Decides by content which console wrote the export and reads it whole. */
export function parseConsoleExport(text: string, onProgress?: ProgressCallback): Promise<ParsedImport> {
  return parseConsoleExportPieces([text], onProgress);
}

/**
 * The same for a text given in pieces, in order (as a file is decoded piece by piece): an Eos CSV is
 * read piece by piece, an XML export is joined for the parser, which takes a document whole.
 */
export async function parseConsoleExportPieces(
  pieces: readonly string[],
  onProgress?: ProgressCallback,
): Promise<ParsedImport> {
  if (await isEosExportInPieces(pieces, turnsEvery())) {
    // The read yields between chunks, reporting the fraction read, so the page keeps painting.
    const csv = await readEosSectionsPieces(pieces, onProgress);
    onProgress?.(1);
    return buildEosImportInTurns(csv, turnsEvery());
  }
  return parseOtherExport(pieces.length === 1 ? pieces[0]! : pieces.join(''), onProgress);
}

async function parseOtherExport(text: string, onProgress?: ProgressCallback): Promise<ParsedImport> {
  // A grandMA3 file holds Cue, Layer and Group elements too, which the grandMA2 readers would take for theirs.
  const ma3 = ma3DataVersion(text);
  if (ma3 !== null) throw new ConsoleReadError(ma3Text(ma3 || null));
  const usitt = usittAsciiConsole(text);
  if (usitt !== null) throw new ConsoleReadError(usittAsciiText(usitt || null));
  const hasCue = hasTag(text, 'Cue');
  if (!hasCue && hasTag(text, 'Layer')) {
    // The budget of a turn counts from the end of the parse: a small patch is read without one.
    let turn: (() => Promise<void> | undefined) | undefined;
    const r = await parseMa2PatchInTurns(text, () => (turn ??= turnsEvery())());
    onProgress?.(1);
    let found = `${r.stats.fixtures} fixtures · ${r.stats.layers} layers`;
    if (r.stats.withoutAddress > 0) found += ` · ${r.stats.withoutAddress} without address`;
    if (r.stats.withoutChannel > 0) found += ` · ${r.stats.withoutChannel} without channel`;
    found += refusedAddressesText(r.refused);
    return { kind: 'patch', sourceTitle: r.title, fixtures: r.fixtures, found };
  }
  if (hasCue) {
    // A timecode export names cues too, but holds no sequence.
    if (!hasTag(text, 'Sequ') && hasMa2Root(text)) throw new ConsoleReadError(ma2OtherKindText(ma2FileKind(text)));
    const r = await parseMa2Sequence(text, onProgress);
    return {
      kind: 'cue',
      sourceTitle: r.showTitle || r.sequences[0]?.name || 'GMA Cues',
      cues: r.cues,
      presets: r.presets,
      found: `${r.stats.cues} cues · ${r.stats.presets} presets · ${cueListsLine(r.sequences)}`,
    };
  }
  if (isMa2GroupExport(text)) {
    let turn: (() => Promise<void> | undefined) | undefined;
    const r = await parseMa2GroupsInTurns(text, () => (turn ??= turnsEvery())());
    onProgress?.(1);
    if (r.groups.length === 0) throw new ConsoleReadError(ALL_GROUPS_EMPTY_TEXT);
    let found = `${r.groups.length} groups`;
    if (r.empty.length > 0) found += ` · ${r.empty.length} empty on the console`;
    const result: ParsedImport = { kind: 'groups', sourceTitle: '', groups: r.groups, groupRefs: 'fixtureId', found };
    if (r.empty.length > 0) result.groupsEmpty = r.empty;
    return result;
  }
  if (hasMa2Root(text)) throw new ConsoleReadError(ma2OtherKindText(ma2FileKind(text)));
  if (looksLikeUtf16(text)) throw new ConsoleReadError(UTF16_TEXT);
  if (isFastFocusPiece(text)) throw new ConsoleReadError(FAST_FOCUS_TEXT);
  throw new ConsoleReadError(UNKNOWN_EXPORT_TEXT);
}

/** The Eos import built again from its kept sections with another mapping. */
export function remapEosColumns(imp: ParsedImport, mapping: EosMapping): ParsedImport {
  if (!imp.eos) return imp;
  // The column statistics do not depend on the mapping: the import keeps those of its first reading.
  const rebuilt = buildEosImportWithColumns(imp.eos.csv, mapping, imp.eos.columns);
  const next: ParsedImport = { ...rebuilt, eos: { ...imp.eos, mapping } };
  if (imp.undecodable) next.undecodable = imp.undecodable;
  return next;
}

export type ImportSectionKey = 'fixtures' | 'presets' | 'cues';

/** Keeps the named lists; groups travel only with fixtures. */
export function narrowImport(imp: ParsedImport, keys: readonly ImportSectionKey[]): ParsedImport {
  const { fixtures, cues, presets, groups, groupsEmpty, ...rest } = imp;
  const next: ParsedImport = { ...rest };
  if (fixtures && keys.includes('fixtures')) next.fixtures = fixtures;
  if (cues && keys.includes('cues')) next.cues = cues;
  if (presets && keys.includes('presets')) next.presets = presets;
  if (keys.includes('fixtures')) {
    if (groups) next.groups = groups;
    if (groupsEmpty) next.groupsEmpty = groupsEmpty;
  }
  return next;
}

export function importSectionOnly(imp: ParsedImport, key: ImportSectionKey): ParsedImport {
  const next = narrowImport(imp, [key]);
  delete next.groups;
  delete next.groupsEmpty;
  return next;
}

export function importGroupsOnly(imp: ParsedImport): ParsedImport {
  const next = narrowImport(imp, []);
  if (imp.groups) next.groups = imp.groups;
  if (imp.groupsEmpty) next.groupsEmpty = imp.groupsEmpty;
  return next;
}
