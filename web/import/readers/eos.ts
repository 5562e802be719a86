import { channelText, emptyPhotoSlots } from '../../document';
import { expandChannelList } from './channelList';
import { eosAddress, refusedAddressesText } from './consoleAddress';
import { emptyCueRow, emptyPresetRow } from '../../document';
import { nextTurn, runSteps, runStepsInTurns } from './errors';
import { readEosSections, readEosSectionsChunked } from './eosSections';
import { ENCODING_HINT_WORDS } from './guides';
import type {
  ConsoleGroup,
  EosColumnStat,
  EosMapping,
  EosMappedField,
  EosSections,
  ImportCue,
  ImportFixture,
  ImportPreset,
  ParsedImport,
} from './types';

export interface EosCueList {
  number: string;
  name: string;
  cues: number;
}

export interface EosStats {
  fixtures: number;
  cues: number;
  presets: number;
  groups: number;
  withoutAddress: number;
  mangledLabels: number;
  sequences: number;
}

export interface EosRows {
  fixtures: ImportFixture[];
  /** Lines of the CHANNELS rows left out because their address lies beyond any universe. */
  refused: number[];
  cues: ImportCue[];
  presets: ImportPreset[];
  groups: ConsoleGroup[];
  sequences: EosCueList[];
  stats: EosStats;
}

export interface EosCueTimes {
  up: string;
  down: string;
  upDelay: string;
  downDelay: string;
  follow: string;
}

export type MangledKind = 'all' | 'part' | undefined;

export interface MangledLabelsNotice {
  title: string;
  text: string;
  hi: string[];
}

/** The cell of the first column named exactly so, trimmed; empty when there is none. */
export function eosCell(row: readonly string[], header: readonly string[], column: string | undefined): string {
  if (!column) return '';
  const at = header.indexOf(column);
  if (at < 0 || at >= row.length) return '';
  return row[at]!.trim();
}

const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;

/** "all" when every letter became "?", "part" when a run of them stands among letters. */
export function detectMangledText(text: string): MangledKind {
  if (!text.includes('?')) return undefined;
  if (!LETTER_OR_DIGIT.test(text)) return 'all';
  return text.includes('??') ? 'part' : undefined;
}

export function isFullyMangled(text: string): boolean {
  return detectMangledText(text) === 'all';
}

export function mangledLabelsNotice(count: number): MangledLabelsNotice {
  return {
    title: `CYRILLIC LOST — ${count} LABEL${count === 1 ? '' : 'S'}`,
    text: 'The console exported this file in ASCII and wrote ???? instead of the letters. Nothing can bring them back here — export again with Encoding Format: UTF-8.',
    hi: [...ENCODING_HINT_WORDS],
  };
}

export function tidyEosText(text: string): string {
  return text.replace(/_/g, ' ').replace(/\s+/g, ' ').trim();
}

export function eosChannelText(text: string): string {
  const c = channelText(text);
  return c === '' ? text : c;
}

const MINUTES_SECONDS = /^(\d+):(\d+(?:\.\d+)?)$/;

/** 1:30 as 90, 0:02.5 as 2.5; any other text as it is. */
export function eosSeconds(text: string): string {
  const m = MINUTES_SECONDS.exec(text);
  if (!m) return text;
  const total = Number(m[1]) * 60 + Number(m[2]);
  return String(Number(total.toFixed(6)));
}

const TRIGGER = /^([FfHh])\s*(.+)$/s;

export function formatEosCueTime(t: EosCueTimes): string {
  const parts: string[] = [];
  const up = eosSeconds(t.up);
  const down = eosSeconds(t.down);
  if (up !== '') parts.push(down === '' || down === up ? up : `${up}/${down}`);
  const upDelay = eosSeconds(t.upDelay);
  const downDelay = eosSeconds(t.downDelay);
  if (upDelay !== '' || downDelay !== '') {
    let d = `d${upDelay === '' ? '0' : upDelay}`;
    if (downDelay !== '' && downDelay !== upDelay) d += `/${downDelay}`;
    parts.push(d);
  }
  const m = TRIGGER.exec(t.follow);
  if (m) parts.push(`${m[1]!.toUpperCase() === 'F' ? 'Follow' : 'Hang'} ${m[2]}`);
  else if (t.follow !== '') parts.push(t.follow);
  return parts.join(' ');
}

export function cueListsLine(lists: readonly { name: string; cues: number }[]): string {
  if (lists.length <= 1) return '1 cue list';
  const named = (name: string) => (name === '' ? '—' : name);
  const others = lists
    .slice(1)
    .map((l) => `${named(l.name)} (${l.cues})`)
    .join(', ');
  return `${lists.length} cue lists — only “${named(lists[0]!.name)}” imported, left out: ${others}`;
}

/** Rows read between two points where a long read may give the interface thread a turn. */
const ROWS_PER_STEP = 250;

export function eosColumnStats(csv: EosSections): EosColumnStat[] {
  return runSteps(eosColumnStatSteps(csv));
}

function* eosColumnStatSteps(csv: EosSections): Generator<void, EosColumnStat[]> {
  const channels = csv.sections.CHANNELS;
  if (!channels) return [];
  const out: EosColumnStat[] = [];
  for (let at = 0; at < channels.header.length; at++) {
    const column = channels.header[at]!;
    if (at > 0) yield;
    const counts = new Map<string, number>();
    let filled = 0;
    for (const row of channels.rows) {
      const v = at < row.length ? row[at]!.trim() : '';
      if (v === '') continue;
      filled++;
      counts.set(v, (counts.get(v) ?? 0) + 1);
    }
    if (filled === 0) continue;
    // Map keeps first appearance; a stable sort keeps it among equal counts.
    const samples = [...counts.entries()]
      .sort((a, b) => b[1] - a[1])
      .slice(0, 3)
      .map(([v]) => v);
    out.push({ column, filled, samples });
  }
  return out;
}

const DEFAULT_COLUMNS: Record<EosMappedField, string> = {
  type: 'TEXT1',
  brand: 'MANUFACTURER',
  model: 'FIXTURE_TYPE',
  position: 'TEXT2',
  purpose: 'TEXT3',
  name: 'LABEL',
  gel: 'GEL',
  notes: 'NOTES',
};

/** The CHANNELS columns with a cell that is not blank; each column's walk ends at its first. */
function filledColumns(csv: EosSections): Set<string> {
  const channels = csv.sections.CHANNELS;
  const filled = new Set<string>();
  if (!channels) return filled;
  channels.header.forEach((column, at) => {
    if (channels.rows.some((row) => at < row.length && row[at]!.trim() !== '')) filled.add(column);
  });
  return filled;
}

export function defaultEosMapping(csv: EosSections): EosMapping {
  const filled = filledColumns(csv);
  const mapping: EosMapping = {};
  for (const [field, column] of Object.entries(DEFAULT_COLUMNS) as [EosMappedField, string][]) {
    if (filled.has(column)) mapping[field] = column;
  }
  return mapping;
}

export function eosShowTitle(csv: EosSections): string {
  const targets = csv.sections.TARGETS;
  if (!targets) return '';
  const labels = new Set<string>();
  for (const row of targets.rows) {
    if (eosCell(row, targets.header, 'TARGET_TYPE_AS_TEXT') !== 'Cue_List') continue;
    const label = eosCell(row, targets.header, 'LABEL');
    if (label !== '' && !isFullyMangled(label)) labels.add(label);
  }
  return labels.size === 1 ? [...labels][0]! : '';
}

/** eosCell with the column looked up once per section. */
function cellReader(header: readonly string[]): (row: readonly string[], column: string | undefined) => string {
  const index = new Map<string, number>();
  header.forEach((name, i) => {
    if (!index.has(name)) index.set(name, i);
  });
  return (row, column) => {
    if (!column) return '';
    const at = index.get(column);
    return at === undefined || at >= row.length ? '' : row[at]!.trim();
  };
}

export function readEosRows(csv: EosSections, mapping: EosMapping): EosRows {
  return runSteps(eosRowSteps(csv, mapping));
}

function* eosRowSteps(csv: EosSections, mapping: EosMapping): Generator<void, EosRows> {
  let mangledLabels = 0;
  const checked = (text: string): string => {
    const kind = detectMangledText(text);
    if (kind) mangledLabels++;
    return kind === 'all' ? '' : text;
  };

  const fixtures: ImportFixture[] = [];
  const refused: number[] = [];
  let withoutAddress = 0;
  const channels = csv.sections.CHANNELS;
  if (channels) {
    const get = cellReader(channels.header);
    for (let r = 0; r < channels.rows.length; r++) {
      if ((r + 1) % ROWS_PER_STEP === 0) yield;
      const row = channels.rows[r]!;
      const channel = get(row, 'CHANNEL');
      if (channel === '') continue;
      const dmx = eosAddress(get(row, 'ADDRESS'));
      if (dmx === null) {
        refused.push(channels.lines[r] ?? 0);
        continue;
      }
      if (dmx === '') withoutAddress++;
      const mapped = (field: EosMappedField) => checked(get(row, mapping[field]));
      const brand = tidyEosText(mapped('brand'));
      fixtures.push({
        channel: eosChannelText(channel),
        dmx,
        type: mapped('type'),
        name: mapped('name'),
        brand: brand.toLowerCase() === 'generic' ? '' : brand,
        model: tidyEosText(mapped('model')),
        position: mapped('position'),
        purpose: mapped('purpose'),
        gel: mapped('gel'),
        focus: '',
        notes: mapped('notes'),
        photos: emptyPhotoSlots(),
      });
    }
  }

  const cues: ImportCue[] = [];
  const presets: ImportPreset[] = [];
  const groups: ConsoleGroup[] = [];
  let sequences: EosCueList[] = [];
  const targets = csv.sections.TARGETS;
  if (targets) {
    const cell = cellReader(targets.header);
    const lists = new Map<string, EosCueList & { named: boolean }>();
    const list = (number: string) => {
      let l = lists.get(number);
      if (!l) {
        l = { number, name: '', cues: 0, named: false };
        lists.set(number, l);
      }
      return l;
    };
    for (const row of targets.rows) {
      const type = cell(row, 'TARGET_TYPE_AS_TEXT');
      if (type === 'Cue_List') {
        const l = list(cell(row, 'TARGET_ID'));
        if (!l.named) {
          const label = cell(row, 'LABEL');
          l.name = isFullyMangled(label) ? '' : label;
          l.named = true;
        }
      } else if (type === 'Cue') {
        list(cell(row, 'TARGET_LIST_NUMBER')).cues++;
      }
    }
    sequences = [...lists.values()].filter((l) => l.cues > 0).map(({ number, name, cues: n }) => ({ number, name, cues: n }));
    const imported = sequences[0]?.number;
    let walked = 0;
    for (const row of targets.rows) {
      if (++walked % ROWS_PER_STEP === 0) yield;
      const id = cell(row, 'TARGET_ID');
      if (id === '') continue;
      const label = checked(cell(row, 'LABEL'));
      const type = cell(row, 'TARGET_TYPE_AS_TEXT');
      if (type === 'Cue') {
        if (imported === undefined || cell(row, 'TARGET_LIST_NUMBER') !== imported) continue;
        const cue = emptyCueRow();
        cue.number = id;
        cue.action = label;
        cue.time = formatEosCueTime({
          up: cell(row, 'TIME_DATA'),
          down: cell(row, 'DOWN_TIME'),
          upDelay: cell(row, 'UP_DELAY'),
          downDelay: cell(row, 'DOWN_DELAY'),
          follow: cell(row, 'FOLLOW'),
        });
        cue.notes = checked(cell(row, 'CUE_NOTES'));
        cues.push(cue);
      } else if (type === 'Group') {
        const refs = expandChannelList(cell(row, 'TIME_DATA'));
        if (refs.length > 0) groups.push({ number: id, name: label, refs });
      } else if (type === 'Preset') {
        const preset = emptyPresetRow();
        preset.number = id;
        preset.name = label;
        presets.push(preset);
      }
    }
  }

  return {
    fixtures,
    refused,
    cues,
    presets,
    groups,
    sequences,
    stats: {
      fixtures: fixtures.length,
      cues: cues.length,
      presets: presets.length,
      groups: groups.length,
      withoutAddress,
      mangledLabels,
      sequences: sequences.length,
    },
  };
}

function eosImportOf(csv: EosSections, mapping: EosMapping, rows: EosRows, columns: EosColumnStat[]): ParsedImport {
  const s = rows.stats;
  let found = `${s.fixtures} fixtures · ${s.cues} cues · ${s.presets} presets`;
  if (s.groups > 0) found += ` · ${s.groups} groups`;
  if (s.withoutAddress > 0) found += ` · ${s.withoutAddress} without address`;
  found += refusedAddressesText(rows.refused);
  if (rows.sequences.length > 1) found += ` · ${cueListsLine(rows.sequences)}`;
  const result: ParsedImport = { kind: 'eos', sourceTitle: eosShowTitle(csv), groupRefs: 'channel', found };
  if (rows.fixtures.length > 0) result.fixtures = rows.fixtures;
  if (rows.cues.length > 0) result.cues = rows.cues;
  if (rows.presets.length > 0) result.presets = rows.presets;
  if (rows.groups.length > 0) result.groups = rows.groups;
  result.eos = { csv, columns, mapping, mangledLabels: s.mangledLabels };
  return result;
}

export function buildEosImport(csv: EosSections, mapping: EosMapping): ParsedImport {
  return eosImportOf(csv, mapping, readEosRows(csv, mapping), eosColumnStats(csv));
}

/** The same with the column statistics already made for these sections. */
export function buildEosImportWithColumns(csv: EosSections, mapping: EosMapping, columns: EosColumnStat[]): ParsedImport {
  return eosImportOf(csv, mapping, readEosRows(csv, mapping), columns);
}

/** The same with the default mapping, giving the interface thread a turn between its steps. */
export async function buildEosImportInTurns(
  csv: EosSections,
  turn: () => Promise<void> | undefined,
): Promise<ParsedImport> {
  const mapping = defaultEosMapping(csv);
  await turn();
  const rows = await runStepsInTurns(eosRowSteps(csv, mapping), turn);
  await turn();
  const columns = await runStepsInTurns(eosColumnStatSteps(csv), turn);
  await turn();
  return eosImportOf(csv, mapping, rows, columns);
}

/** Reads an Eos export in one go with the default mapping. */
export function readEosExport(text: string): ParsedImport {
  const csv = readEosSections(text);
  return buildEosImport(csv, defaultEosMapping(csv));
}

/** The same, yielding between chunks with the fraction read. */
export async function readEosExportChunked(
  text: string,
  onProgress?: (fraction: number) => void,
): Promise<ParsedImport> {
  const csv = await readEosSectionsChunked(text, onProgress);
  return buildEosImportInTurns(csv, nextTurn);
}
