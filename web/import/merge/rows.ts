import {
  createEntityIdSource,
  cueKey,
  fixtureKey,
  groupKey,
  integerKey,
  normalizeNumberKey,
  presetKey,
  type Cue,
  type Fixture,
  type Group,
  type IdPrefix,
  type Preset,
} from '../../document';
import { mergeRowLabel, unionPipeList, type SectionStats } from './texts';

/** A row of any section, as far as the engine reads it; console rows carry no id. */
export type MergeRow = { id?: string } & Record<string, unknown>;

export type MergeMode = 'skip' | 'replace' | 'merge';

export interface MergePair<T = MergeRow> {
  key: string;
  mine: T;
  theirs: T;
}

export interface MergeRowsResult<T> {
  result: T[];
  stats: SectionStats;
  pairs: MergePair<T>[];
  fresh: T[];
  /** My rows with a key that no incoming row reached, by index (none in "replace"). */
  unmatched: number[];
}

export type KeyFn<T> = (row: T) => string;
export type CombineFn<T> = (mine: T, incoming: T) => T;

const nextId = createEntityIdSource();

/** A new id of the engine's own counter. */
export function newMergeId(prefix: IdPrefix): string {
  return nextId(prefix);
}

const idText = (row: { id?: unknown }) => (row.id == null ? '' : String(row.id));

/** Keeps a free id or gives a new one; either way the id joins the used set. */
export function ensureUniqueId<T extends { id?: unknown }>(row: T, prefix: IdPrefix, used: Set<string>): T {
  const id = idText(row);
  if (id !== '' && !used.has(id)) {
    used.add(id);
    return row;
  }
  const fresh = newMergeId(prefix);
  used.add(fresh);
  return { ...row, id: fresh };
}

/** Every own field of either row holds the identical value. */
export function sameRowFields(a: object, b: object): boolean {
  const x = a as Record<string, unknown>;
  const y = b as Record<string, unknown>;
  for (const k of Object.keys(x)) if (x[k] !== y[k]) return false;
  for (const k of Object.keys(y)) if (x[k] !== y[k]) return false;
  return true;
}

/** A console pair's key: my row's id, or "#" and its index when it has none. */
export function consolePairKey(row: { id?: unknown }, index: number): string {
  const id = idText(row);
  return id !== '' ? id : `#${index}`;
}

function twinsOf<T extends object>(rows: readonly T[], keys: readonly string[]): { twin: boolean[]; labels: string[] } {
  const seen = new Set<string>();
  const twin: boolean[] = [];
  const labels: string[] = [];
  rows.forEach((row, i) => {
    const k = keys[i]!;
    const repeated = k !== '' && seen.has(k);
    if (k !== '') seen.add(k);
    twin.push(repeated);
    if (repeated) labels.push(mergeRowLabel(row as Record<string, unknown>));
  });
  return { twin, labels };
}

function withTwins(stats: Omit<SectionStats, 'twins'>, twins: string[]): SectionStats {
  return twins.length > 0 ? { ...stats, twins } : stats;
}

/**
 * Matches incoming rows to mine by key (and, for fixtures, by a second key that only one of my
 * rows holds), combines matched rows, adds the others. A pair whose key is in keepMine stays mine.
 */
export function mergeRows<T extends object>(
  mine: readonly T[],
  incoming: readonly T[],
  keyOf: KeyFn<T>,
  combine: CombineFn<T>,
  mode: MergeMode,
  prefix: IdPrefix,
  secondKeyOf?: KeyFn<T>,
  keepMine?: ReadonlySet<string>,
): MergeRowsResult<T> {
  const inKeys = incoming.map(keyOf);
  const { twin, labels } = twinsOf(incoming, inKeys);
  if (mode === 'replace') {
    const used = new Set<string>();
    const rows = incoming.map((r) => ensureUniqueId(r as { id?: unknown } & T, prefix, used));
    return {
      result: rows,
      fresh: rows,
      pairs: [],
      unmatched: [],
      stats: withTwins({ added: rows.length, updated: 0, kept: 0, total: rows.length }, labels),
    };
  }

  const byKey = new Map<string, number[]>();
  mine.forEach((row, i) => {
    const k = keyOf(row);
    if (k === '') return;
    const list = byKey.get(k);
    if (list) list.push(i);
    else byKey.set(k, [i]);
  });
  const bySecond = new Map<string, number | null>();
  if (secondKeyOf) {
    mine.forEach((row, i) => {
      const k = secondKeyOf(row);
      if (k !== '') bySecond.set(k, bySecond.has(k) ? null : i);
    });
  }

  const taken = new Set<number>();
  const match: (number | undefined)[] = new Array(incoming.length).fill(undefined);
  const cursor = new Map<string, number>();
  incoming.forEach((_row, j) => {
    const k = inKeys[j]!;
    if (k === '') return;
    const list = byKey.get(k);
    if (!list) return;
    let at = cursor.get(k) ?? 0;
    while (at < list.length && taken.has(list[at]!)) at++;
    if (at < list.length) {
      match[j] = list[at]!;
      taken.add(list[at]!);
      at++;
    }
    cursor.set(k, at);
  });
  if (secondKeyOf) {
    incoming.forEach((row, j) => {
      if (twin[j] || match[j] !== undefined) return;
      const k = secondKeyOf(row);
      if (k === '') return;
      const i = bySecond.get(k);
      if (i == null || taken.has(i)) return;
      match[j] = i;
      taken.add(i);
    });
  }

  const result = mine.slice();
  const used = new Set<string>();
  for (const row of mine) {
    const id = idText(row as { id?: unknown });
    if (id !== '') used.add(id);
  }
  const fresh: T[] = [];
  const pairs: MergePair<T>[] = [];
  let updated = 0;
  incoming.forEach((row, j) => {
    const i = match[j];
    if (i === undefined) {
      const added = ensureUniqueId(row as { id?: unknown } & T, prefix, used);
      result.push(added);
      fresh.push(added);
      return;
    }
    const mineRow = mine[i]!;
    const combined = combine(mineRow, row);
    if (sameRowFields(combined, mineRow)) {
      updated++;
      return;
    }
    const key = consolePairKey(mineRow as { id?: unknown }, i);
    pairs.push({ key, mine: mineRow, theirs: combined });
    if (keepMine?.has(key)) return;
    result[i] = combined;
    updated++;
  });
  const unmatched: number[] = [];
  mine.forEach((row, i) => {
    if (taken.has(i)) return;
    if (keyOf(row) !== '' || (secondKeyOf !== undefined && secondKeyOf(row) !== '')) unmatched.push(i);
  });
  return {
    result,
    fresh,
    pairs,
    unmatched,
    stats: withTwins({ added: fresh.length, updated, kept: mine.length - updated, total: result.length }, labels),
  };
}

const str = (v: unknown) => (v == null ? '' : String(v));

/** The console's fixture values win where they are not empty; notes are united. */
export function combineFixture(mine: Fixture, incoming: Partial<Fixture>): Fixture {
  const out: Fixture = { ...mine };
  const win = ['dmx', 'type', 'name', 'brand', 'model', 'position', 'locationPlaceName', 'purpose', 'gel'] as const;
  for (const f of win) {
    const v = str(incoming[f]);
    if (v !== '') (out as unknown as Record<string, unknown>)[f] = incoming[f];
  }
  // The same channel number written otherwise (0012 for 12) is no change.
  const ch = str(incoming.channel);
  if (ch !== '' && !(integerKey(ch) !== '' && integerKey(ch) === integerKey(mine.channel))) out.channel = ch;
  out.notes = unionPipeList(incoming.notes, mine.notes);
  const fid = str(incoming.fixtureId) !== '' ? str(incoming.fixtureId) : str(mine.fixtureId);
  if (fid !== '') out.fixtureId = fid;
  else delete (out as Partial<Fixture>).fixtureId;
  return out;
}

export function combinePreset(mine: Preset, incoming: Partial<Preset>): Preset {
  return { ...mine, name: unionPipeList(incoming.name, mine.name) };
}

export function combineCue(mine: Cue, incoming: Partial<Cue>): Cue {
  return { ...mine, action: unionPipeList(incoming.action, mine.action), time: str(incoming.time) };
}

function sameSequence(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

export function combineGroup(mine: Group, incoming: Partial<Group>): Group {
  const members = incoming.members ?? [];
  return {
    ...mine,
    name: unionPipeList(incoming.name, mine.name),
    members: sameSequence(mine.members ?? [], members) ? mine.members : members,
  };
}

const channelSecondKey = (f: Fixture) => normalizeNumberKey(f.channel);

export function mergeFixtureRows(mine: readonly Fixture[], incoming: readonly Fixture[], mode: MergeMode, keepMine?: ReadonlySet<string>) {
  return mergeRows(mine, incoming, fixtureKey, combineFixture, mode, 'fx', channelSecondKey, keepMine);
}

export function mergePresetRows(mine: readonly Preset[], incoming: readonly Preset[], mode: MergeMode, keepMine?: ReadonlySet<string>) {
  return mergeRows(mine, incoming, presetKey, combinePreset, mode, 'pre', undefined, keepMine);
}

export function mergeCueRows(mine: readonly Cue[], incoming: readonly Cue[], mode: MergeMode, keepMine?: ReadonlySet<string>) {
  return mergeRows(mine, incoming, cueKey, combineCue, mode, 'cue', undefined, keepMine);
}

export function mergeGroupRows(mine: readonly Group[], incoming: readonly Group[], mode: MergeMode, keepMine?: ReadonlySet<string>) {
  return mergeRows(mine, incoming, groupKey, combineGroup, mode, 'grp', undefined, keepMine);
}
