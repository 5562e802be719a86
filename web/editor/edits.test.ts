import { beforeEach, describe, expect, it } from 'vitest';
import { freshPage } from '../frame/testing/setup';
import { makeShow } from '../frame/testing/fixtures';
import { documentStore } from '../frame/store/documentStore';
import type { Fixture, ShowPackage } from '../document';
import { applyImportEdit, keepMineFixture, needsGroupAnswer, removalOf, removeFixtures, setList, updateFavoritesEdit } from './edits';
import { editorTabCount, listOf } from './tabs/tabs';

const st = () => documentStore.getState();

function show(groups: { id: string; number: string; members: string[] }[], locked = false): ShowPackage {
  const pkg = makeShow({
    fixtures: [
      { id: 'fx1', channel: '1' },
      { id: 'fx2', channel: '2' },
      { id: 'fx3', channel: '3' },
    ],
    groups,
  });
  return locked ? { ...pkg, meta: { ...pkg.meta, locked: true, revision: 2 } } : pkg;
}

/** Removes the fixtures at the indices as the editor does: at once, or with the answer when groups are hit. */
function remove(indices: number[], answer: 'keep' | 'drop' | null) {
  const removal = removalOf(st().pkg!, indices)!;
  if (!needsGroupAnswer(removal)) {
    st().updatePackage(removeFixtures(removal.rows, removal.ids, 'keep'));
    return false;
  }
  if (answer) st().updatePackage(removeFixtures(removal.rows, removal.ids, answer));
  return true;
}

beforeEach(() => {
  freshPage();
});

describe('tab counts', () => {
  it('counts each list, "0" for a missing group list and nothing for SHOW INFO', () => {
    const pkg = { ...show([]), groups: undefined } as unknown as ShowPackage;
    expect(['show', 'cues', 'presets', 'groups', 'fixtures'].map((t) => editorTabCount(pkg, t as never))).toEqual(['', '1', '1', '0', '3']);
    expect(listOf(pkg, 'groups')).toEqual([]);
  });
});

describe('removing fixtures', () => {
  it('removes fixtures no group lists at once, in one undo step', () => {
    st().setDocument(show([{ id: 'g1', number: '1', members: ['fx3'] }]), null);
    expect(remove([0, 1], null)).toBe(false);
    expect(st().pkg!.fixtures.map((f) => f.id)).toEqual(['fx3']);
    expect(st().undoStack).toHaveLength(1);
  });

  it.each([
    ['keep', [], ['fx2', 'fx3']],
    ['drop', [], ['fx2', 'fx3']],
    [null, ['g1'], ['fx1', 'fx2', 'fx3']],
  ] as const)('the only member of a group, answer %s: groups %j', (answer, groups, fixtures) => {
    st().setDocument(show([{ id: 'g1', number: '1', members: ['fx1'] }]), null);
    expect(remove([0], answer)).toBe(true);
    expect(st().pkg!.groups.map((g) => g.id)).toEqual(groups);
    expect(st().pkg!.fixtures.map((f) => f.id)).toEqual(fixtures);
  });

  it.each([
    ['keep', [['fx3']]],
    ['drop', []],
  ] as const)('two of a group of three, answer %s', (answer, members) => {
    st().setDocument(show([{ id: 'g1', number: '1', members: ['fx1', 'fx2', 'fx3'] }]), null);
    remove([0, 1], answer);
    expect(st().pkg!.groups.map((g) => g.members)).toEqual(members);
    expect(st().undoStack).toHaveLength(1);
  });

  it('skips indices without a row and tolerates a missing group list', () => {
    const pkg = { ...show([]), groups: undefined } as unknown as ShowPackage;
    st().setDocument(pkg, null);
    expect(removalOf(pkg, [7])).toBeNull();
    remove([2, 9], null);
    expect(st().pkg!.fixtures.map((f) => f.id)).toEqual(['fx1', 'fx2']);
    expect(st().pkg!.groups).toEqual([]);
  });
});

describe('KEEP MINE on a fixture', () => {
  it('re-points the removed fixture\'s groups to the kept one, listing it once', () => {
    st().setDocument(show([
      { id: 'g1', number: '1', members: ['fx1'] },
      { id: 'g2', number: '2', members: ['fx1', 'fx2'] },
      { id: 'g3', number: '3', members: ['fx3'] },
    ]), null);
    const [a, b, c] = st().pkg!.fixtures;
    const mine = { ...b, channel: '0001' };
    st().updatePackage(keepMineFixture([mine, c], a, mine));
    expect(st().pkg!.fixtures).toEqual([mine, c]);
    expect(st().pkg!.groups.map((g) => g.members)).toEqual([['fx2'], ['fx2'], ['fx3']]);
    expect(st().undoStack).toHaveLength(1);
  });
});

describe('edits on a locked show', () => {
  const edits: [string, (p: ShowPackage) => ShowPackage, (p: ShowPackage) => unknown, unknown][] = [
    ['removeFixtures', (p) => removeFixtures([p.fixtures[0]], ['fx1'], 'keep')(p), (p) => p.fixtures.map((f) => f.id), ['fx2', 'fx3']],
    ['keepMine', (p) => keepMineFixture([{ ...p.fixtures[1], channel: '0001' } as Fixture, p.fixtures[2]], p.fixtures[0], p.fixtures[1])(p), (p) => p.groups[0].members, ['fx2', 'fx3']],
    ['updateFavorites', (p) => updateFavoritesEdit((f) => ({ ...f, loc: [{ id: 'fav1', position: 'FOH' }] }))(p), (p) => p.favorites.loc.length, 1],
    ['setList', (p) => setList('cues', [])(p), (p) => p.cues.length, 0],
  ];

  it.each(edits)('%s: UNLOCK AND EDIT ends unlocked with the edit, one undo step back to the locked show', (_n, edit, read, want) => {
    st().setDocument(show([{ id: 'g1', number: '1', members: ['fx1', 'fx3'] }], true), '/home/u/a.tessary');
    const before = st().pkg!;
    st().updatePackage(edit);
    expect(st().pkg).toBe(before);
    expect(st().pendingLockedEdit).not.toBeNull();
    st().resolveLockedEdit('unlock');
    expect(st().pkg!.meta.locked).toBe(false);
    expect(read(st().pkg!)).toEqual(want);
    st().undo();
    expect(st().pkg).toBe(before);
  });

  it.each(edits)('%s: SAVE AS COPY is an unsaved copy at revision 0 carrying the edit', (_n, edit, read, want) => {
    st().setDocument(show([{ id: 'g1', number: '1', members: ['fx1', 'fx3'] }], true), '/home/u/a.tessary');
    const before = st().pkg!;
    st().updatePackage(edit);
    st().resolveLockedEdit('copy');
    const copy = st().pkg!;
    expect(copy.show.title).toBe('Hamlet (copy)');
    expect(copy.meta).toMatchObject({ revision: 0, locked: false });
    expect(copy.meta.showId).not.toBe(before.meta.showId);
    expect(read(copy)).toEqual(want);
    expect(st()).toMatchObject({ filePath: null, dirty: true, undoStack: [], redoStack: [] });
  });

  it('CANCEL leaves the document, its undo stack and its unsaved flag as they were', () => {
    st().setDocument(show([], true), '/home/u/a.tessary');
    const before = st().pkg!;
    st().updatePackage(setList('cues', []));
    st().resolveLockedEdit('cancel');
    expect(st()).toMatchObject({ pkg: before, dirty: false, undoStack: [], pendingLockedEdit: null });
  });
});

describe('import apply', () => {
  it('replaces the lists but keeps the given package\'s show record, meta and history', () => {
    st().setDocument(show([]), null);
    const mine = st().pkg!;
    const result = { ...makeShow({ show: { title: 'Other' } }), cues: [] };
    st().updatePackage(applyImportEdit(result));
    expect(st().pkg!.cues).toEqual([]);
    expect(st().pkg!.show).toBe(mine.show);
    expect(st().pkg!.meta.showId).toBe(mine.meta.showId);
  });
});
