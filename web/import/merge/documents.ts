import {
  cueKey,
  fixtureKey,
  groupKey,
  presetKey,
  type Cue,
  type Favorites,
  type Fixture,
  type Group,
  type Preset,
  type IdPrefix,
  type ShowPackage,
} from '../../document';
import type { SectionReport } from './apply';
import { remapGroupMembers } from './groupBinding';
import { ensureUniqueId, newMergeId, type KeyFn, type MergeMode, type MergePair } from './rows';
import { fixtureTypeKey } from '../../document';
import { listKeys, rememberListKeys } from './rowKeys';

export interface SectionMergeMode {
  mode: MergeMode;
  takeTheirs: ReadonlySet<string>;
}

export interface MergeReport {
  fixtures: SectionReport<Fixture>;
  presets: SectionReport<Preset>;
  cues: SectionReport<Cue>;
  groups?: SectionReport<Group>;
}

export interface DocumentMergeModes {
  fixtures: SectionMergeMode;
  presets: SectionMergeMode;
  cues: SectionMergeMode;
  groups?: SectionMergeMode;
}

interface Paired<T> {
  report: SectionReport<T>;
  /** For each pair, the index of my row it stands on. */
  at: number[];
  mineKeys: string[];
  freshKeys: string[];
}

/**
 * Pairs each of their rows with the first free row of mine under its key; a surplus row is fresh.
 * A key met again pairs under "<key>#<n>", so every pair can be chosen on its own.
 */
function pairRows<T>(mine: readonly T[], theirs: readonly T[], keyOf: KeyFn<T>): Paired<T> {
  const mineKeys = listKeys(mine, keyOf);
  const theirKeys = listKeys(theirs, keyOf);
  // The first row of mine under each key; the later ones only where a key repeats.
  const first = new Map<string, number>();
  let later: Map<string, number[]> | null = null;
  for (let i = 0; i < mineKeys.length; i++) {
    const k = mineKeys[i]!;
    if (k === '') continue;
    if (!first.has(k)) {
      first.set(k, i);
      continue;
    }
    later ??= new Map();
    const list = later.get(k);
    if (list) list.push(i);
    else later.set(k, [i]);
  }
  const used = new Map<string, number>();
  const fresh: T[] = [];
  const conflicts: MergePair<T>[] = [];
  const at: number[] = [];
  const freshKeys: string[] = [];
  for (let j = 0; j < theirs.length; j++) {
    const row = theirs[j]!;
    const k = theirKeys[j]!;
    const i0 = k === '' ? undefined : first.get(k);
    if (i0 === undefined) {
      fresh.push(row);
      freshKeys.push(k);
      continue;
    }
    const n = used.get(k) ?? 0;
    const i = n === 0 ? i0 : later?.get(k)?.[n - 1];
    if (i === undefined) {
      fresh.push(row);
      freshKeys.push(k);
      continue;
    }
    used.set(k, n + 1);
    conflicts.push({ key: n === 0 ? k : `${k}#${n + 1}`, mine: mine[i]!, theirs: row });
    at.push(i);
  }
  return { report: { incoming: theirs.length, fresh, conflicts }, at, mineKeys, freshKeys };
}

export function findConflicts<T>(mine: readonly T[], theirs: readonly T[], keyOf: KeyFn<T>): SectionReport<T> {
  return pairRows(mine, theirs, keyOf).report;
}

export function buildMergeReport(mine: ShowPackage, theirs: ShowPackage): MergeReport {
  return {
    fixtures: findConflicts(mine.fixtures, theirs.fixtures, fixtureKey),
    presets: findConflicts(mine.presets, theirs.presets, presetKey),
    cues: findConflicts(mine.cues, theirs.cues, cueKey),
    groups: findConflicts(mine.groups ?? [], theirs.groups ?? [], groupKey),
  };
}

export function mergeSection<T extends { id?: unknown }>(
  mine: readonly T[],
  theirs: readonly T[],
  mode: SectionMergeMode,
  keyOf: KeyFn<T>,
  prefix: IdPrefix,
): T[] {
  if (mode.mode === 'skip') return mine as T[];
  if (mode.mode === 'replace') {
    const used = new Set<string>();
    return theirs.map((r) => ensureUniqueId(r, prefix, used));
  }
  const { report, at, mineKeys, freshKeys } = pairRows(mine, theirs, keyOf);
  const list = mine.slice();
  report.conflicts.forEach((pair, p) => {
    if (!mode.takeTheirs.has(pair.key)) return;
    const i = at[p]!;
    list[i] = { ...pair.theirs, id: mine[i]!.id };
  });
  const used = new Set<string>();
  for (let i = 0; i < list.length; i++) {
    const id = list[i]!.id == null ? '' : String(list[i]!.id);
    if (id === '') {
      const fresh = newMergeId(prefix);
      list[i] = { ...list[i]!, id: fresh };
      used.add(fresh);
    } else {
      used.add(id);
    }
  }
  for (const row of report.fresh) list.push(ensureUniqueId(row, prefix, used));
  // A taken row stands on my row's key (they were paired by it); fresh rows keep theirs.
  const keys = mineKeys.concat(freshKeys);
  rememberListKeys(list, keyOf, keys);
  return list;
}

const upperTrim = (v: unknown) => (v == null ? '' : String(v)).trim().toUpperCase();

function unite<T>(mine: readonly T[] | undefined, theirs: readonly T[] | undefined, keyOf: (item: T) => string): T[] {
  const out = [...(mine ?? [])];
  const seen = new Set(out.map(keyOf));
  for (const item of theirs ?? []) {
    const k = keyOf(item);
    if (seen.has(k)) continue;
    seen.add(k);
    out.push(item);
  }
  return out;
}

export function mergeFavorites(mine: Partial<Favorites> | undefined, theirs: Partial<Favorites> | undefined): Favorites {
  return {
    types: unite(mine?.types, theirs?.types, (t) => fixtureTypeKey(t)),
    gel: unite(mine?.gel, theirs?.gel, (g) => upperTrim(g.code)),
    gobo: unite(mine?.gobo, theirs?.gobo, (g) => upperTrim(g.code)),
    loc: unite(mine?.loc, theirs?.loc, (l) => upperTrim(l.position)),
  };
}

export function mergeDocuments(mine: ShowPackage, theirs: ShowPackage, modes: DocumentMergeModes): ShowPackage {
  const groupsMode: SectionMergeMode = modes.groups ?? { mode: 'skip', takeTheirs: new Set() };
  const fixtures = mergeSection(mine.fixtures, theirs.fixtures, modes.fixtures, fixtureKey, 'fx');
  const myGroups = remapGroupMembers(mine.groups ?? [], mine.fixtures, fixtures, 'id');
  const theirGroups = remapGroupMembers(theirs.groups ?? [], theirs.fixtures, fixtures, 'key').filter(
    (g) => g.members.length > 0,
  );
  const groups = mergeSection(myGroups, theirGroups, groupsMode, groupKey, 'grp');
  const presets = mergeSection(mine.presets, theirs.presets, modes.presets, presetKey, 'pre');
  const cues = mergeSection(mine.cues, theirs.cues, modes.cues, cueKey, 'cue');
  const touched = [modes.fixtures, modes.presets, modes.cues, groupsMode].some((m) => m.mode !== 'skip');
  const favorites = touched ? mergeFavorites(mine.favorites, theirs.favorites) : mine.favorites;
  return { ...mine, fixtures, presets, cues, groups, favorites };
}
