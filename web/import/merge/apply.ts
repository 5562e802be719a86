import type { Cue, Fixture, Group, Preset, ShowPackage } from '../../document';
import type { ParsedImport } from '../readers';
import { importGroupsOnly } from '../readers';
import { bindGroupRefs, makeImportedGroup, remapGroupMembers } from './groupBinding';
import {
  mergeCueRows,
  mergeFixtureRows,
  mergeGroupRows,
  mergePresetRows,
  type MergePair,
  type MergeRow,
} from './rows';
import { mergeRowLabel, type ImportSummary, type SectionStats } from './texts';

export interface SectionReport<T = MergeRow> {
  incoming: number;
  fresh: T[];
  conflicts: MergePair<T>[];
  /** A console merge's rows of mine that the file does not have: kept, since a merge deletes nothing. */
  notInFile?: T[];
}

export interface ApplyImportResult {
  pkg: ShowPackage;
  summary: ImportSummary;
  report: { fixtures: SectionReport<Fixture>; presets: SectionReport<Preset>; cues: SectionReport<Cue> };
  groupPairs: MergePair<Group>[];
}

export interface KeepMine {
  fixtures?: ReadonlySet<string>;
  presets?: ReadonlySet<string>;
  cues?: ReadonlySet<string>;
}

const emptyReport = <T>(): SectionReport<T> => ({ incoming: 0, fresh: [], conflicts: [] });

type RowSection = 'fixtures' | 'presets' | 'cues';

/**
 * Whether the file's list of a section is the console's whole list, so that a row of mine it lacks
 * is one the console no longer has. A grandMA2 sequence brings only the presets its cues use.
 */
function wholeList(imp: ParsedImport, key: RowSection): boolean {
  return !(key === 'presets' && imp.kind === 'cue');
}

/** The statistics and report of one merged section, naming my rows that the file does not have. */
function sectionResult<T extends object>(
  imp: ParsedImport,
  key: RowSection,
  mine: readonly T[],
  r: { stats: SectionStats; fresh: T[]; pairs: MergePair<T>[]; unmatched: number[] },
  incoming: number,
): { stats: SectionStats; report: SectionReport<T> } {
  const report: SectionReport<T> = { incoming, fresh: r.fresh, conflicts: r.pairs };
  if (r.unmatched.length === 0 || !wholeList(imp, key)) return { stats: r.stats, report };
  const rows = r.unmatched.map((i) => mine[i]!);
  report.notInFile = rows;
  return { stats: { ...r.stats, notInFile: rows.map((row) => mergeRowLabel(row as Record<string, unknown>)) }, report };
}

/** Applies a console import in MERGE or REPLACE: fixtures, then groups re-pointed and merged, then cues and presets. */
export function applyConsoleImport(
  pkg: ShowPackage,
  imp: ParsedImport,
  mode: 'merge' | 'replace',
  keepMine: KeepMine = {},
  keepMineGroups?: ReadonlySet<string>,
): ApplyImportResult {
  let fixtures = pkg.fixtures;
  let cues = pkg.cues;
  let presets = pkg.presets;
  let groups: Group[] = pkg.groups ?? [];
  const summary: ImportSummary = {};
  const report = { fixtures: emptyReport<Fixture>(), presets: emptyReport<Preset>(), cues: emptyReport<Cue>() };
  let groupPairs: MergePair<Group>[] = [];

  if (imp.fixtures) {
    const r = mergeFixtureRows(pkg.fixtures, imp.fixtures as Fixture[], mode, keepMine.fixtures);
    fixtures = r.result;
    ({ stats: summary.fixtures, report: report.fixtures } = sectionResult(imp, 'fixtures', pkg.fixtures, r, imp.fixtures.length));
    groups = remapGroupMembers(groups, pkg.fixtures, fixtures, 'id');
  }
  if (imp.groups) {
    const bound = bindGroupRefs(imp.groups, fixtures, imp.groupRefs ?? 'channel');
    const records = bound.groups.map((g) => makeImportedGroup(g, ''));
    const r = mergeGroupRows(groups, records, mode, keepMineGroups);
    groups = r.result;
    groupPairs = r.pairs;
    summary.groups = r.stats;
    summary.groupBind = bound.report;
  }
  if (imp.groupsEmpty) summary.groupsEmpty = imp.groupsEmpty;
  if (imp.cues) {
    const r = mergeCueRows(pkg.cues, imp.cues as Cue[], mode, keepMine.cues);
    cues = r.result;
    ({ stats: summary.cues, report: report.cues } = sectionResult(imp, 'cues', pkg.cues, r, imp.cues.length));
  }
  if (imp.presets) {
    const r = mergePresetRows(pkg.presets, imp.presets as Preset[], mode, keepMine.presets);
    presets = r.result;
    ({ stats: summary.presets, report: report.presets } = sectionResult(imp, 'presets', pkg.presets, r, imp.presets.length));
  }
  return { pkg: { ...pkg, fixtures, presets, cues, groups }, summary, report, groupPairs };
}

/** Applies an import to a document; the dialog's and the review's one road into the engine. */
export function applyImport(
  pkg: ShowPackage,
  imp: ParsedImport,
  mode: 'merge' | 'replace',
  keepMine?: KeepMine,
  keepMineGroups?: ReadonlySet<string>,
): ApplyImportResult {
  return applyConsoleImport(pkg, imp, mode, keepMine, keepMineGroups);
}

/** How the import's groups would merge, from a trial merge that is thrown away; null without groups. */
export function consoleGroupsReport(pkg: ShowPackage, imp: ParsedImport): SectionReport<Group> | null {
  if (!imp.groups || imp.groups.length === 0) return null;
  const trial = applyConsoleImport(pkg, importGroupsOnly(imp), 'merge');
  const mine = new Set((pkg.groups ?? []).map((g) => g.id));
  return {
    incoming: imp.groups.length,
    fresh: trial.pkg.groups.filter((g) => !mine.has(g.id)),
    conflicts: trial.groupPairs,
  };
}
