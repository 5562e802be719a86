// @vitest-environment jsdom
// The screen's wiring on the real store, with the grid's views replaced by recorders.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/react';

const seen: Record<string, any> = {};
const recorder = (name: string) => (p: Record<string, unknown>) => {
  seen[name] = p;
  return null;
};
vi.mock('../grid', async (importOriginal) => {
  const real = await importOriginal<Record<string, any>>();
  const React = await import('react');
  return {
    ...real,
    TopBar: recorder('top'),
    BottomBar: recorder('bottom'),
    HintBar: () => null,
    DragDemo: () => null,
    MergeBar: () => null,
    SearchBar: recorder('search'),
    HistoryDialog: recorder('history'),
    WhoIsEditingDialog: recorder('who'),
    GroupHitDialog: recorder('groupHit'),
    TileGrid: (p: Record<string, unknown>) => {
      seen.grid = p;
      seen.openFixture = React.useContext(real.OpenFixtureContext);
      seen.groupFixtures = React.useContext(real.GroupFixturesContext);
      seen.layerHost = React.useContext(real.LayerHostContext);
      return null;
    },
  };
});

const { EditorScreen, chromeSignature } = await import('./EditorScreen');
const { freshPage } = await import('../frame/testing/setup');
const { makeShow } = await import('../frame/testing/fixtures');
const { documentStore } = await import('../frame/store/documentStore');
const { createNewDocument } = await import('../document');

const st = () => documentStore.getState();
const tabTo = (key: string) => act(() => seen.top.onTab(key));

beforeEach(() => {
  for (const k of Object.keys(seen)) delete seen[k];
  freshPage();
});
afterEach(cleanup);

describe('editor screen', () => {
  it('opens on SHOW INFO with counts "0" on a new show and keeps the tab when the document is replaced', () => {
    st().setDocument(createNewDocument(), null);
    render(<EditorScreen />);
    expect(seen.top.tab).toBe('show');
    expect(seen.top.tabs.map((t: { label: string; count: string }) => `${t.label}:${t.count}`)).toEqual(['SHOW INFO:', 'CUES:0', 'PRESETS:0', 'GROUPS:0', 'FIXTURES:0']);
    tabTo('cues');
    act(() => st().setDocument(makeShow(), null));
    expect(seen.top.tab).toBe('cues');
    expect(seen.top.tabs[1].count).toBe('1');
  });

  it('reads the signature from the user name only when it is recorded and not blank', () => {
    expect(chromeSignature({ user: ' Ann ', device: 'BOOTH', recordName: true })).toBe('Ann');
    expect(chromeSignature({ user: 'Ann', device: 'BOOTH', recordName: false })).toBe('BOOTH');
    expect(chromeSignature({ user: '  ', device: 'BOOTH', recordName: true })).toBe('BOOTH');
  });

  it('guards only UNDO and REDO', () => {
    st().setDocument(makeShow(), null);
    render(<EditorScreen />);
    expect([seen.top.canUndo, seen.top.canRedo]).toEqual([false, false]);
    act(() => st().updatePackage((p) => ({ ...p, cues: [] })));
    expect([seen.top.canUndo, seen.top.canRedo]).toEqual([true, false]);
    act(() => seen.bottom.onUndo());
    expect(st().pkg!.cues).toHaveLength(1);
    expect(seen.top.canRedo).toBe(true);
  });

  it('makes each tab\'s table afresh and commits each change as one edit', () => {
    st().setDocument(makeShow(), null);
    render(<EditorScreen />);
    tabTo('presets');
    act(() => seen.search.onQuery('zz'));
    tabTo('cues');
    tabTo('presets');
    expect(seen.search.query).toBe('');
    act(() => seen.search.onAdd());
    expect(st().pkg!.presets).toHaveLength(2);
    expect(st().undoStack).toHaveLength(1);
    expect('id' in st().pkg!.presets[1]).toBe(false);
  });

  it('asks about groups before removing a group\'s only member; CANCEL removes nothing, DELETE GROUPS one step', () => {
    st().setDocument(makeShow({ groups: [{ id: 'g1', number: '1', members: ['fx1'] }] }), null);
    render(<EditorScreen />);
    tabTo('fixtures');
    act(() => seen.grid.onSelectedChange(new Set([0])));
    act(() => seen.search.onDelete());
    expect(seen.groupHit.count).toBe(1);
    expect(seen.groupHit.hit.emptied.map((g: { id: string }) => g.id)).toEqual(['g1']);
    act(() => seen.groupHit.onAnswer(null));
    expect(st().pkg!.fixtures).toHaveLength(2);
    expect(st().undoStack).toHaveLength(0);
    act(() => seen.grid.onSelectedChange(new Set([0])));
    act(() => seen.search.onDelete());
    act(() => seen.groupHit.onAnswer('drop'));
    expect(st().pkg!.fixtures.map((f) => f.id)).toEqual(['fx2']);
    expect(st().pkg!.groups).toEqual([]);
    expect(st().undoStack).toHaveLength(1);
  });

  it('hands KEEP MINE the group re-pointing on the fixture rule only', () => {
    st().setDocument(makeShow({ groups: [{ id: 'g1', number: '1', members: ['fx1'] }] }), null);
    render(<EditorScreen />);
    tabTo('fixtures');
    const [a, b] = st().pkg!.fixtures;
    const mine = { ...b, channel: '0001' };
    act(() => seen.grid.dup.keepMine([mine], a, mine));
    expect(st().pkg!.groups[0].members).toEqual(['fx2']);
    tabTo('cues');
    expect(seen.grid.dup.keepMine).toBeUndefined();
  });

  it('opens a fixture from a group: FIXTURES shown, the fixture selected alone; a missing group list reads as empty', () => {
    st().setDocument({ ...makeShow(), groups: undefined } as never, null);
    render(<EditorScreen />);
    tabTo('groups');
    expect(seen.grid.rows).toEqual([]);
    expect(seen.groupFixtures.map((f: { id: string }) => f.id)).toEqual(['fx1', 'fx2']);
    act(() => seen.openFixture('fx2'));
    expect(seen.top.tab).toBe('fixtures');
    expect([...seen.grid.selected]).toEqual([1]);
  });

  it('adds a group numbered after the others with its members cell to open', () => {
    st().setDocument(makeShow({ groups: [{ id: 'g1', number: '4', members: ['fx1'] }] }), null);
    render(<EditorScreen />);
    tabTo('groups');
    act(() => seen.search.onAdd());
    expect(st().pkg!.groups.map((g) => g.number)).toEqual(['4', '5']);
    expect(seen.grid.focusCol).toBe('members');
    // Cancelled with no members: the group goes again.
    act(() => seen.grid.onEditEnd(1, 'members'));
    expect(st().pkg!.groups.map((g) => g.number)).toEqual(['4']);
  });

  it('has the tables draw their pickers in its own box, among its dialogs and above none of them', () => {
    const pkg = makeShow();
    st().setDocument({ ...pkg, meta: { ...pkg.meta, locked: true } }, null);
    render(<EditorScreen />);
    tabTo('fixtures');
    const box = document.querySelector('.qvn-editor');
    expect(seen.layerHost).toBe(box);
    // Outside the zoomed table, in the same stacking as the locked-show question.
    act(() => st().updatePackage((p) => ({ ...p, cues: [] })));
    expect(box!.contains(document.querySelector('.qvn-choice-head'))).toBe(true);
    expect(box!.querySelector('.qvn-entity-table')!.contains(seen.layerHost)).toBe(false);
  });

  it('shows the locked-show question while an edit is parked', () => {
    const pkg = makeShow();
    st().setDocument({ ...pkg, meta: { ...pkg.meta, locked: true } }, null);
    render(<EditorScreen />);
    expect(document.querySelector('.qvn-choice-head')).toBeNull();
    act(() => st().updatePackage((p) => ({ ...p, cues: [] })));
    expect(document.querySelector('.qvn-choice-head')?.textContent).toBe('THIS SHOW IS LOCKED');
  });

  it('draws FIXTURES ahead, out of sight with its keys disabled, once SHOW INFO has painted; its tab shows that very table, and one once shown is drawn anew', async () => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'setTimeout', 'clearTimeout'] });
    try {
      st().setDocument(makeShow(), null);
      render(<EditorScreen />);
      const list = () => document.querySelector('[data-qvn-entity="FIXTURE"]');
      expect(list()).toBeNull();
      await act(async () => void vi.advanceTimersByTime(500));
      const ahead = list()!;
      const box = ahead.closest('fieldset')!;
      expect(box.disabled).toBe(true);
      expect(box.getAttribute('aria-hidden')).toBe('true');
      // Its bars are drawn as they will be shown.
      expect(seen.top.tab).toBe('fixtures');
      expect(document.querySelector('.qvn-editor')!.getAttribute('data-qvn-tab')).toBe('show');

      tabTo('fixtures');
      expect(list()).toBe(ahead);
      expect(box.disabled).toBe(false);
      expect(box.hasAttribute('aria-hidden')).toBe(false);
      expect(document.querySelectorAll('[data-qvn-entity]')).toHaveLength(1);
      act(() => seen.search.onQuery('zz'));
      act(() => seen.grid.onSelectedChange(new Set([1])));

      // Back on SHOW INFO the table that was shown goes; the one drawn ahead next is new.
      tabTo('show');
      expect(list()).toBeNull();
      await act(async () => void vi.advanceTimersByTime(500));
      expect(list()).not.toBe(ahead);
      tabTo('fixtures');
      expect(seen.search.query).toBe('');
      expect(seen.grid.selected.size).toBe(0);

      // Another tab opened from SHOW INFO drops the table drawn ahead.
      tabTo('show');
      await act(async () => void vi.advanceTimersByTime(500));
      tabTo('cues');
      expect(list()).toBeNull();
      expect(seen.grid.rows).toEqual(st().pkg!.cues);
    } finally {
      vi.useRealTimers();
    }
  });
});
