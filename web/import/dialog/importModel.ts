// The import dialog's pure side: titles, the new show, the preview's figures.
import type { ShowPackage } from '../../document';
import { createNewDocument } from '../../document';
import type { ApplyImportResult, ImportSummary } from '../merge';

/** How an import lands in an open document. */
export type ImportMode = 'merge' | 'replace';
import type { ImportKind, ParsedImport } from '../readers';
import type { MergeSectionKey } from '../review/sections';

export const IMPORT_KIND_LABELS: Record<ImportKind, string> = { patch: 'PATCH', cue: 'SEQUENCE', eos: 'ETC EOS EXPORT', groups: 'GROUPS' };

export const COPY_FEEDBACK_MS = 1500;

export type ConsoleChoice = 'ma' | 'eos';

export type ImportStep =
  | { step: 'pick' }
  | { step: 'busy'; label: string; percent: number }
  | { step: 'ready'; parsed: ParsedImport; fileName: string }
  | { step: 'done'; summary: ImportSummary };

export function importTitle(parsed: Pick<ParsedImport, 'sourceTitle'>, fileName: string): string {
  const source = (parsed.sourceTitle ?? '').trim();
  if (source !== '') return source;
  const dot = fileName.lastIndexOf('.');
  const stem = (dot >= 0 && dot < fileName.length - 1 ? fileName.slice(0, dot) : fileName).trim();
  return stem !== '' ? stem : 'UNTITLED';
}

/** The new show an import without a document builds on: NEW's empty document with the import's title. */
export function newEmptyDocument(title: string): ShowPackage {
  const pkg = createNewDocument();
  return { ...pkg, show: { ...pkg.show, title } };
}

export function waitTwoFrames(): Promise<void> {
  return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
}

export type ChangedCounts = Record<MergeSectionKey, number>;

/** Rows the console would change, per section; only for a MERGE into an open document. */
export function changedCounts(preview: ApplyImportResult, hasDocument: boolean, mode: ImportMode): ChangedCounts | null {
  if (!hasDocument || mode !== 'merge') return null;
  return {
    fixtures: preview.report.fixtures.conflicts.length,
    presets: preview.report.presets.conflicts.length,
    cues: preview.report.cues.conflicts.length,
    groups: preview.groupPairs.length,
  };
}

export function reviewCount(changed: ChangedCounts | null, canReview: boolean): number {
  if (!changed || !canReview) return 0;
  return changed.fixtures + changed.presets + changed.cues + changed.groups;
}

/** A groups file needs fixtures to point to. */
export function groupsBlocked(parsed: ParsedImport, pkg: ShowPackage | null): boolean {
  return parsed.kind === 'groups' && (pkg === null || (pkg.fixtures ?? []).length === 0);
}

export function mainKeyLabel(review: number): string {
  if (review === 1) return 'REVIEW 1 CHANGE…';
  if (review > 1) return `REVIEW ${review} CHANGES…`;
  return 'IMPORT';
}

/** The other side of a console review: a new show holding the import's rows as they are. */
export function reviewIncoming(parsed: ParsedImport, title: string): ShowPackage {
  const pkg = newEmptyDocument(title);
  return {
    ...pkg,
    fixtures: (parsed.fixtures ?? []) as ShowPackage['fixtures'],
    cues: (parsed.cues ?? []) as ShowPackage['cues'],
    presets: (parsed.presets ?? []) as ShowPackage['presets'],
  };
}
