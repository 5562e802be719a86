import type { Cue, Fixture, PhotoSlot, Preset } from '../../document';

/** Which reader produced an import. */
export type ImportKind = 'eos' | 'patch' | 'cue' | 'groups';

/** What the references of a console group are: channel numbers (Eos) or console fixture ids (grandMA2). */
export type GroupRefKind = 'channel' | 'fixtureId';

/** A group as a console exports it, not yet bound to the document's fixtures. */
export interface ConsoleGroup {
  number: string;
  name: string;
  /** Member references in console order: channels for Eos, console fixture ids for grandMA2. */
  refs: string[];
  /** grandMA2 members named by channel (`cha_id`): always bound by channel. */
  channelRefs?: string[];
}

/** A row as a reader makes it: only the fields that reader sets, never an id or marks. */
export type ImportRow<T> = Partial<Omit<T, 'id' | 'photoMarks'>> & { photos: PhotoSlot[] };
export type ImportFixture = ImportRow<Fixture>;
export type ImportCue = ImportRow<Cue>;
export type ImportPreset = ImportRow<Preset>;

/** One section of an Eos file: its trimmed header and its rows that are not all blank. */
export interface EosSection {
  header: string[];
  rows: string[][];
  /** The line of the file each row starts on, row by row. */
  lines: number[];
}

/** The parsed sections of an Eos file, by the name after START_. */
export interface EosSections {
  sections: Record<string, EosSection>;
}

/** One filled CHANNELS column. */
export interface EosColumnStat {
  column: string;
  filled: number;
  samples: string[];
}

export const EOS_MAPPED_FIELDS = ['type', 'brand', 'model', 'position', 'purpose', 'name', 'gel', 'notes'] as const;
export type EosMappedField = (typeof EOS_MAPPED_FIELDS)[number];

/** The CHANNELS column that feeds each fixture field; absent when the field is not imported. */
export type EosMapping = Partial<Record<EosMappedField, string>>;

export interface EosImportInfo {
  csv: EosSections;
  columns: EosColumnStat[];
  mapping: EosMapping;
  mangledLabels: number;
}

/** Bytes of the file that were no text of its encoding: how many replacement characters, and the line of the first. */
export interface Undecodable {
  count: number;
  line: number;
  /** The encoding the file named, when it was not UTF-8. */
  encoding?: string;
}

/** One parsed console export. Never changed in place. */
export interface ParsedImport {
  kind: ImportKind;
  sourceTitle: string;
  fixtures?: ImportFixture[];
  cues?: ImportCue[];
  presets?: ImportPreset[];
  groups?: ConsoleGroup[];
  groupRefs?: GroupRefKind;
  groupsEmpty?: { number: string; name: string }[];
  found: string;
  eos?: EosImportInfo;
  undecodable?: Undecodable;
}

export type ProgressCallback = (fraction: number) => void;
