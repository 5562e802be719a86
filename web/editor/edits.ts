// The editor's document edits. Each is built from the package the store hands it,
// never from the one last drawn, so a parked edit answered later (UNLOCK AND EDIT,
// SAVE AS COPY) acts on the package it is finally given.
import {
  anyGroupsHit,
  groupsHitByRemoval,
  removeFixturesFromGroups,
  replaceGroupMember,
  type Favorites,
  type Fixture,
  type GroupHit,
  type GroupHitAnswer,
  type Group,
  type ShowPackage,
} from '../document';
import type { PackageEdit } from '../frame/store/documentStore';
import { listOf, type ListTab } from './tabs/tabs';

/** The list set to the given rows (no edit when they are the very list held). */
export function setList(key: ListTab, rows: readonly unknown[]): PackageEdit {
  return (pkg) => ((pkg as unknown as Record<string, unknown>)[key] === rows ? pkg : ({ ...pkg, [key]: rows } as ShowPackage));
}

export function updateFavoritesEdit(change: (f: Favorites) => Favorites): PackageEdit {
  return (pkg) => {
    const next = change(pkg.favorites);
    return next === pkg.favorites ? pkg : { ...pkg, favorites: next };
  };
}

/** An import's four lists taken onto the package the store gives (after a locked-show answer, say); the rest stays that package's. */
export function applyImportEdit(result: ShowPackage): PackageEdit {
  return (pkg) => ({ ...pkg, fixtures: result.fixtures, presets: result.presets, cues: result.cues, groups: result.groups });
}

export interface PendingRemoval {
  ids: string[];
  rows: Fixture[];
  hit: GroupHit<Group>;
}

/** The fixtures at the given indices and what their removal would do to the groups. */
export function removalOf(pkg: ShowPackage, indices: readonly number[]): PendingRemoval | null {
  const fixtures = listOf(pkg, 'fixtures');
  const rows = indices.filter((i) => i >= 0 && i < fixtures.length).map((i) => fixtures[i]);
  if (rows.length === 0) return null;
  const ids = rows.map((r) => (typeof r?.id === 'string' ? r.id : '')).filter((id) => id !== '');
  return { ids, rows, hit: groupsHitByRemoval(listOf(pkg, 'groups'), ids) };
}

export const needsGroupAnswer = (removal: PendingRemoval) => anyGroupsHit(removal.hit);

/** Removes the fixtures (by record or id) and settles the groups by the answer. */
export function removeFixtures(rows: readonly Fixture[], ids: readonly string[], answer: GroupHitAnswer): PackageEdit {
  return (pkg) => {
    const gone = new Set<unknown>(rows);
    const idSet = new Set(ids);
    const fixtures = listOf(pkg, 'fixtures').filter((f) => !gone.has(f) && !(typeof f?.id === 'string' && f.id !== '' && idSet.has(f.id)));
    return { ...pkg, fixtures, groups: removeFixturesFromGroups(listOf(pkg, 'groups'), ids, answer) };
  };
}

/** KEEP MINE on a fixture: the list as the grid left it, and the removed fixture's groups re-pointed to the kept one. */
export function keepMineFixture(rows: readonly Fixture[], other: Fixture, mine: Fixture): PackageEdit {
  return (pkg) => {
    const next: ShowPackage = { ...pkg, fixtures: rows as Fixture[] };
    const otherId = typeof other?.id === 'string' ? other.id : '';
    const mineId = typeof mine?.id === 'string' ? mine.id : '';
    if (otherId === '' || mineId === '' || !Array.isArray(pkg.groups)) return next;
    return { ...next, groups: replaceGroupMember(pkg.groups, otherId, mineId) };
  };
}

/** One record's photos and marks replaced (one frames-panel change). */
export function setRowPhotos(key: ListTab, index: number, row: unknown, change: { photos: unknown[]; photoMarks: unknown[] }): PackageEdit {
  return (pkg) => {
    const list = listOf(pkg, key) as unknown[];
    // The row may have moved since the panel opened; find it by identity first.
    const at = list[index] === row ? index : list.indexOf(row);
    const i = at >= 0 ? at : index;
    if (i < 0 || i >= list.length) return pkg;
    const copy = list.slice();
    copy[i] = { ...(copy[i] as object), photos: change.photos, photoMarks: change.photoMarks };
    return { ...pkg, [key]: copy } as ShowPackage;
  };
}
