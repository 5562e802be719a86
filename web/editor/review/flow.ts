// The review of a document merge or a console import: a section chooser, one
// section at a time as pairs in its table, one document edit per APPLY.
// Choices live here until APPLY; the merge itself is the engine's.
import { create } from 'zustand';
import type { ShowPackage } from '../../document';
import { baseName, newerFormatNotice, pickDocumentToOpen, readDocumentFile } from '../../frame/files';
import { documentErrorText, failureText } from '../../frame/files/documentTexts';
import { documentGeneration, documentStore } from '../../frame/store/documentStore';
import {
  applyImport,
  buildMergeReport,
  consoleGroupsReport,
  mergeDocuments,
  type DocumentMergeModes,
  type MergePair,
  type SectionMergeMode,
} from '../../import/merge';
import { importGroupsOnly, importSectionOnly } from '../../import/readers';
import { groupsMergeSection, mergeSections, reportSection, type MergeSectionKey, type MergeSource } from '../../import';
import { writeEdit } from './writeEdit';

export type SectionSets = Record<MergeSectionKey, ReadonlySet<string>>;

export interface ReviewState {
  source: MergeSource | null;
  chooserOpen: boolean;
  section: MergeSectionKey | null;
  takeTheirs: SectionSets;
  done: ReadonlySet<MergeSectionKey>;
  /** Counts the sections opened, so the editor shows the tab again on each. */
  opened: number;
  /** The document the review belongs to (the store's generation). */
  generation: number;
}

/** The review's writes in flight, which outlast the review itself. */
interface ReviewWrites {
  /** Writes still waiting for their answer (the locked-show question). */
  writing: number;
  /** An APPLY waiting for its write; a second press meanwhile does nothing. */
  applying: boolean;
}

const SECTION_KEYS: readonly MergeSectionKey[] = ['fixtures', 'presets', 'cues', 'groups'];
const ROW_SECTIONS = ['fixtures', 'presets', 'cues'] as const;

const noChoices = (): SectionSets => ({ fixtures: new Set(), presets: new Set(), cues: new Set(), groups: new Set() });

const idle = (): ReviewState => ({
  source: null,
  chooserOpen: false,
  section: null,
  takeTheirs: noChoices(),
  done: new Set(),
  opened: 0,
  generation: -1,
});

export const reviewStore = create<ReviewState & ReviewWrites>()(() => ({ ...idle(), writing: 0, applying: false }));

const review = () => reviewStore.getState();
const store = () => documentStore.getState();
const pairKeys = (source: MergeSource, key: MergeSectionKey) => new Set(reportSection(source.report, key).conflicts.map((p) => p.key));

async function reviewWrite(edit: (p: ShowPackage) => ShowPackage): Promise<boolean> {
  reviewStore.setState((r) => ({ writing: r.writing + 1 }));
  try {
    return await writeEdit(edit);
  } finally {
    reviewStore.setState((r) => ({ writing: r.writing - 1 }));
  }
}

/** After the review's own write: the locked copy it made is still its document; anything else ends it. */
function adoptOrEnd(source: MergeSource, ran: boolean): boolean {
  const r = review();
  if (r.source !== source) return false;
  if (documentGeneration() === r.generation) return true;
  if (ran && store().pkg) {
    reviewStore.setState({ generation: documentGeneration() });
    return true;
  }
  endReview();
  return false;
}

// Another document replacing the open one (NEW, OPEN, HOME) ends the review.
documentStore.subscribe(() => {
  const r = review();
  if (r.source && r.writing === 0 && documentGeneration() !== r.generation) endReview();
});

/** The sections a review walks: a console review has groups only when its export carries them. */
export function consoleReviewSections(source: MergeSource): MergeSectionKey[] {
  const groups = (source.console?.parsed.groups ?? []).length > 0;
  return groups ? [...mergeSections.map((s) => s.key), groupsMergeSection.key] : mergeSections.map((s) => s.key);
}

const reviewSections = (source: MergeSource): readonly MergeSectionKey[] => (source.console ? consoleReviewSections(source) : SECTION_KEYS);

export interface SettledGroups {
  pkg: ShowPackage;
  source: MergeSource;
  done: ReadonlySet<MergeSectionKey>;
  groupsTheirs: ReadonlySet<string>;
}

/** Groups point to fixtures: they are reported (and merged when nothing is in doubt) only once the fixtures are settled. */
export function settleConsoleGroups(pkg: ShowPackage, source: MergeSource, done: ReadonlySet<MergeSectionKey>): SettledGroups {
  const unchanged: SettledGroups = { pkg, source, done, groupsTheirs: new Set() };
  const parsed = source.console?.parsed;
  if (!parsed || (parsed.groups ?? []).length === 0 || done.has('groups')) return unchanged;
  const fixturesSettled = source.report.fixtures.incoming === 0 || done.has('fixtures');
  if (!fixturesSettled) return unchanged;
  const groups = consoleGroupsReport(pkg, parsed);
  if (!groups) return unchanged;
  const next: MergeSource = { ...source, report: { ...source.report, groups } };
  if (groups.conflicts.length === 0) {
    return { pkg: applyImport(pkg, importGroupsOnly(parsed), 'merge').pkg, source: next, done: new Set([...done, 'groups']), groupsTheirs: new Set() };
  }
  return { pkg, source: next, done, groupsTheirs: new Set(groups.conflicts.map((p) => p.key)) };
}

/** The sections still worth a look: not done, with pairs to choose. */
const leftWithPairs = (source: MergeSource, done: ReadonlySet<MergeSectionKey>) =>
  reviewSections(source).filter((k) => !done.has(k) && reportSection(source.report, k).conflicts.length > 0);

/** The sections that still bring rows. */
const leftWithRows = (source: MergeSource, done: ReadonlySet<MergeSectionKey>) =>
  reviewSections(source).filter((k) => !done.has(k) && reportSection(source.report, k).incoming > 0);

export async function startDocumentMerge(): Promise<void> {
  let path: string | null;
  try {
    path = await pickDocumentToOpen();
  } catch (e) {
    store().setError(failureText(e));
    return;
  }
  if (!path) return;
  let newer = false;
  let incoming: ShowPackage;
  try {
    incoming = await readDocumentFile(path, undefined, () => {
      newer = true;
    });
  } catch (e) {
    store().setError(documentErrorText(e));
    return;
  }
  const open = store().pkg;
  if (!open) return;
  if (newer) store().setNotice(newerFormatNotice);
  const title = typeof incoming.show?.title === 'string' ? incoming.show.title.trim() : '';
  const showId = (p: ShowPackage) => (typeof p.meta?.showId === 'string' ? p.meta.showId : '');
  const source: MergeSource = {
    incoming,
    report: buildMergeReport(open, incoming),
    name: title !== '' ? title : baseName(path),
    sameShow: showId(open) !== '' && showId(open) === showId(incoming),
  };
  reviewStore.setState({ source, chooserOpen: true, section: null, takeTheirs: noChoices(), done: new Set(), generation: documentGeneration() });
}

export async function startConsoleReview(given: MergeSource): Promise<void> {
  const parsed = given.console?.parsed;
  const open = store().pkg;
  if (!parsed || !open) return;
  const freeOfPairs = ROW_SECTIONS.filter((k) => given.report[k].incoming > 0 && given.report[k].conflicts.length === 0);
  const settle = (p: ShowPackage) => {
    let pkg = p;
    for (const k of freeOfPairs) pkg = applyImport(pkg, importSectionOnly(parsed, k), 'merge').pkg;
    return settleConsoleGroups(pkg, given, new Set(freeOfPairs));
  };
  let settled = settle(open);
  reviewStore.setState((r) => ({ ...idle(), opened: r.opened, source: given, generation: documentGeneration() }));
  if (settled.pkg !== open) {
    let written = null as SettledGroups | null;
    const ran = await reviewWrite((p) => {
      written = settle(p);
      return written.pkg;
    });
    if (!adoptOrEnd(given, ran)) return;
    if (ran && written) settled = written;
    else {
      // Nothing was written: no section is done, and each still waits for its APPLY.
      const bare = settleConsoleGroups(open, given, new Set());
      settled = { ...bare, pkg: open, done: new Set(), groupsTheirs: bare.done.has('groups') ? new Set() : bare.groupsTheirs };
    }
  }
  const takeTheirs = noChoices();
  for (const k of ROW_SECTIONS) takeTheirs[k] = pairKeys(settled.source, k);
  takeTheirs.groups = settled.groupsTheirs;
  reviewStore.setState({ source: settled.source, takeTheirs, done: settled.done, section: null, chooserOpen: false });
  const left = leftWithPairs(settled.source, settled.done);
  if (left.length === 1) openReviewSection(left[0]!);
  else reviewStore.setState({ chooserOpen: true });
}

export function openReviewSection(key: MergeSectionKey): void {
  if (!review().source) return;
  reviewStore.setState((r) => ({ section: key, chooserOpen: false, opened: r.opened + 1 }));
}

/** SECTION…: the chooser over the section, which stays current until another is picked. */
export function openSectionChooser(): void {
  if (review().source) reviewStore.setState({ chooserOpen: true });
}

export function pickPair(key: MergeSectionKey, pairKey: string, keepMine: boolean): void {
  reviewStore.setState((r) => {
    const next = new Set(r.takeTheirs[key]);
    if (keepMine) next.delete(pairKey);
    else next.add(pairKey);
    return { takeTheirs: { ...r.takeTheirs, [key]: next } };
  });
}

export function pickAll(key: MergeSectionKey, takeTheirs: boolean): void {
  const source = review().source;
  if (!source) return;
  reviewStore.setState((r) => ({ takeTheirs: { ...r.takeTheirs, [key]: takeTheirs ? pairKeys(source, key) : new Set<string>() } }));
}

function documentModes(key: MergeSectionKey, takeTheirs: SectionSets): DocumentMergeModes {
  const mode = (k: MergeSectionKey): SectionMergeMode => ({ mode: k === key ? 'merge' : 'skip', takeTheirs: takeTheirs[k] });
  return { fixtures: mode('fixtures'), presets: mode('presets'), cues: mode('cues'), groups: mode('groups') };
}

export async function applyReviewSection(key: MergeSectionKey): Promise<void> {
  const r = review();
  const source = r.source;
  if (!source || r.applying || !store().pkg) return;
  const theirs = r.takeTheirs[key];
  const keepMine = new Set(reportSection(source.report, key).conflicts.map((p) => p.key).filter((k) => !theirs.has(k)));
  const done = new Set([...r.done, key]);
  const parsed = source.console?.parsed;
  const merge = (p: ShowPackage): SettledGroups => {
    if (!parsed) return { pkg: mergeDocuments(p, source.incoming, documentModes(key, r.takeTheirs)), source, done, groupsTheirs: r.takeTheirs.groups };
    const pkg =
      key === 'groups'
        ? applyImport(p, importGroupsOnly(parsed), 'merge', undefined, keepMine).pkg
        : applyImport(p, importSectionOnly(parsed, key), 'merge', { [key]: keepMine }).pkg;
    if (key === 'fixtures') return settleConsoleGroups(pkg, source, done);
    return { pkg, source, done, groupsTheirs: r.takeTheirs.groups };
  };
  let result = null as SettledGroups | null;
  reviewStore.setState({ applying: true });
  let ran: boolean;
  try {
    ran = await reviewWrite((p) => {
      result = merge(p);
      return result.pkg;
    });
  } finally {
    reviewStore.setState({ applying: false });
  }
  if (!adoptOrEnd(source, ran)) return;
  const settled: SettledGroups | null = ran ? result : null;
  if (settled) {
    reviewStore.setState((cur) => ({ source: settled.source, done: settled.done, takeTheirs: { ...cur.takeTheirs, groups: settled.groupsTheirs } }));
  }
  const now = review();
  reviewStore.setState({ section: null });
  if (now.source && leftWithRows(now.source, now.done).length > 0) reviewStore.setState({ chooserOpen: true });
  else endReview();
}

export function endReview(): void {
  reviewStore.setState((r) => ({ ...idle(), opened: r.opened }));
}

export interface MergeReviewProps {
  fileName: string;
  conflicts: readonly MergePair<unknown>[];
  freshCount: number;
  keyWord: string;
  theirs: ReadonlySet<string>;
  onPick: (pairKey: string, keepMine: boolean) => void;
  onAll: (takeTheirs: boolean) => void;
  onSection: () => void;
  onApply: () => void;
  onCancel: () => void;
  fromConsole: boolean;
  /** The rows of the show that the console file does not have. */
  notInFile: readonly object[];
}

const sectionInfo = (key: MergeSectionKey) => (key === 'groups' ? groupsMergeSection : mergeSections.find((s) => s.key === key)!);

/** What the table of the section under review draws; nothing for any other table. */
export function reviewPropsFor(key: MergeSectionKey, pairs: readonly MergePair<unknown>[]): MergeReviewProps | undefined {
  const r = review();
  if (!r.source || r.section !== key) return undefined;
  return {
    fileName: r.source.name,
    conflicts: pairs,
    freshCount: reportSection(r.source.report, key).fresh.length,
    keyWord: sectionInfo(key).keyWord,
    theirs: r.takeTheirs[key],
    onPick: (pairKey, keepMine) => pickPair(key, pairKey, keepMine),
    onAll: (takeTheirs) => pickAll(key, takeTheirs),
    onSection: openSectionChooser,
    onApply: () => void applyReviewSection(key),
    onCancel: endReview,
    fromConsole: r.source.console !== undefined,
    notInFile: (reportSection(r.source.report, key).notInFile ?? []) as readonly object[],
  };
}

/** The pairs of a section under review (an empty list otherwise). */
export function reviewPairs(key: MergeSectionKey): readonly MergePair<unknown>[] {
  const source = review().source;
  return source ? reportSection(source.report, key).conflicts : [];
}
