import { writeAutosave } from '../files/autosave';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { documentGeneration, documentStore, EDIT_APP_STAMP, heldLockedEdit, onHeldEditSettled, unreleasedSections } from './documentStore';
import { freshPage, settle, SNAPSHOT } from '../testing/setup';
import { makeShow, setChannel, setTitle } from '../testing/fixtures';
import { saveIdentity } from '../settings/identity';
import type { FakeHost } from '../../host/testing/fakeHost';
import type { ShowPackage } from '../deps/model';

const st = () => documentStore.getState();
let host: FakeHost;

beforeEach(() => {
  ({ host } = freshPage());
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-03-02T10:00:00.000Z'));
});
afterEach(() => vi.useRealTimers());

describe('edits', () => {
  it('an edit that returns its argument changes nothing', () => {
    st().setDocument(makeShow(), '/home/u/a.tessary');
    const before = st();
    st().updatePackage((p) => p);
    expect(st().pkg).toBe(before.pkg);
    expect(st().dirty).toBe(false);
    expect(st().undoStack).toHaveLength(0);
    st().closeDocument();
    st().updatePackage(setTitle('x'));
    expect(st().pkg).toBeNull();
  });

  it('keeps 100 undo steps; undoing 100 times reaches the 50th edit', () => {
    st().setDocument(makeShow(), null);
    const after: ShowPackage[] = [];
    for (let i = 1; i <= 150; i++) {
      st().updatePackage(setTitle(`t${i}`));
      after.push(st().pkg!);
    }
    expect(st().undoStack).toHaveLength(100);
    for (let i = 0; i < 100; i++) st().undo();
    expect(st().pkg).toBe(after[49]);
    expect(st().pkg!.show.title).toBe('t50');
    st().undo();
    expect(st().pkg).toBe(after[49]);
    expect(st().redoStack).toHaveLength(100);
  });

  it('undo then redo brings back the same object; an edit after undo empties redo', () => {
    st().setDocument(makeShow(), null);
    st().updatePackage(setTitle('a'));
    const edited = st().pkg;
    st().undo();
    expect(st().dirty).toBe(true);
    st().redo();
    expect(st().pkg).toBe(edited);
    st().undo();
    st().updatePackage(setTitle('b'));
    expect(st().redoStack).toHaveLength(0);
    st().redo();
    expect(st().pkg!.show.title).toBe('b');
  });

  it('a meta-only edit is committed without a stamp or history entry', () => {
    st().setDocument(makeShow(), null);
    const before = st().pkg!;
    st().updatePackage((p) => ({ ...p, meta: { ...p.meta, showId: 'other' } }));
    expect(st().pkg!.meta.showId).toBe('other');
    expect(st().pkg!.meta.modified).toBe(before.meta.modified);
    expect(st().pkg!.history.entries).toHaveLength(0);
    expect(st().dirty).toBe(true);
  });

  it('stamps meta and keeps one history entry per author and local day', async () => {
    await saveIdentity({ user: ' Ann ', device: ' Desk ' });
    st().setDocument(makeShow(), null);
    vi.setSystemTime(new Date('2026-03-02T09:00:00.000Z')); // 12:00 Moscow
    st().updatePackage(setTitle('a'));
    vi.setSystemTime(new Date('2026-03-02T20:00:00.000Z')); // 23:00 Moscow
    st().updatePackage(setChannel(0, '7'));
    let { meta, history } = st().pkg!;
    expect(meta.modifiedBy).toEqual({ user: 'Ann', device: 'Desk' });
    expect(meta.app).toEqual(EDIT_APP_STAMP);
    expect(meta.modified).toBe('2026-03-02T20:00:00.000Z');
    expect(history.entries).toHaveLength(1);
    expect(history.entries[0].sections).toEqual(['SHOW', 'FIXTURES']);
    vi.setSystemTime(new Date('2026-03-02T21:30:00.000Z')); // 00:30 next day in Moscow
    st().updatePackage(setTitle('b'));
    ({ history } = st().pkg!);
    expect(history.entries).toHaveLength(2);
    expect(history.entries[0].sections).toEqual(['SHOW']);
    expect(history.entries[0].revision).toBeNull();
  });

  it('signs with an empty user when the name is not recorded', async () => {
    await saveIdentity({ user: 'Ann', device: 'Desk', recordName: false });
    st().setDocument(makeShow(), null);
    st().updatePackage(setTitle('a'));
    expect(st().pkg!.meta.modifiedBy).toEqual({ user: '', device: 'Desk' });
    expect(st().pkg!.history.entries[0].by).toEqual({ user: '', device: 'Desk' });
  });

  it('an edit before the identity loads is signed by device "Desktop"', () => {
    st().setDocument(makeShow(), null);
    st().updatePackage(setTitle('a'));
    expect(st().pkg!.meta.modifiedBy).toEqual({ user: '', device: 'Desktop' });
  });
});

describe('locking', () => {
  const locked = () => {
    st().setDocument(makeShow(), '/home/u/a.tessary');
    st().updatePackage(setTitle('draft'));
    st().setLocked(true);
    return st().pkg!;
  };

  it('a lock with no unreleased change sets locked only', () => {
    st().setDocument(makeShow(), null);
    const before = st().pkg!;
    st().setLocked(true);
    expect(st().pkg!.meta.locked).toBe(true);
    expect(st().pkg!.meta.revision).toBe(before.meta.revision);
    expect(st().pkg!.history).toBe(before.history);
    expect(st().undoStack).toEqual([before]);
    st().setLocked(true);
    expect(st().undoStack).toHaveLength(1);
  });

  it('a lock with same-day unreleased work numbers that entry', () => {
    const pkg = locked();
    expect(pkg.meta.revision).toBe(1);
    expect(pkg.history.entries).toHaveLength(1);
    expect(pkg.history.entries[0]).toMatchObject({ revision: 1, sections: ['SHOW'] });
    expect(unreleasedSections(pkg)).toEqual([]);
    st().undo();
    expect(st().pkg!.meta.locked).toBe(false);
  });

  it('holds edits on a locked show; the newest replaces the older', () => {
    const pkg = locked();
    const first = setTitle('one');
    const second = setTitle('two');
    st().updatePackage(first);
    st().updatePackage(second);
    expect(st().pkg).toBe(pkg);
    expect(st().pendingLockedEdit).toBe(second);
    expect(st().undoStack).toHaveLength(2);
    st().resolveLockedEdit('cancel');
    expect(st().pendingLockedEdit).toBeNull();
    expect(st().pkg).toBe(pkg);
  });

  it('"unlock" applies the held edit unlocked; one undo brings back the locked show', () => {
    const pkg = locked();
    st().updatePackage(setTitle('after'));
    st().resolveLockedEdit('unlock');
    expect(st().pkg!.meta.locked).toBe(false);
    expect(st().pkg!.show.title).toBe('after');
    expect(st().pkg!.history.entries[0]).toMatchObject({ revision: null, sections: ['SHOW'] });
    st().undo();
    expect(st().pkg).toBe(pkg);
  });

  it('"unlock" with an edit that changes nothing still unlocks', () => {
    locked();
    st().updatePackage((p) => p);
    st().resolveLockedEdit('unlock');
    expect(st().pkg!.meta.locked).toBe(false);
  });

  it('tells once what became of each held edit: its answer, applied first; null when replaced or its document went', () => {
    locked();
    const told: [string, string | null, string][] = [];
    const names = new Map<unknown, string>();
    const off = onHeldEditSettled((edit, answer) => told.push([names.get(edit)!, answer, st().pkg?.show.title ?? 'closed']));
    const edit = (name: string) => {
      const e = setTitle(name);
      names.set(e, name);
      st().updatePackage(e);
      return e;
    };
    edit('a');
    edit('b');
    expect(heldLockedEdit()).not.toBeNull();
    st().resolveLockedEdit('cancel');
    edit('c');
    st().resolveLockedEdit('unlock');
    st().setLocked(true);
    edit('d');
    st().resolveLockedEdit('copy');
    st().setLocked(true);
    edit('e');
    st().setDocument(makeShow(), null);
    st().setLocked(true);
    edit('f');
    st().closeDocument();
    st().resolveLockedEdit('unlock');
    off();
    expect(told).toEqual([
      ['a', null, 'draft'],
      ['b', 'cancel', 'draft'],
      ['c', 'unlock', 'c'],
      ['d', 'copy', 'd'],
      ['e', null, 'Hamlet'],
      ['f', null, 'closed'],
    ]);
    expect(heldLockedEdit()).toBeNull();
  });

  it('"copy" makes a new path-less changed document', () => {
    st().setDocument(makeShow({ show: { title: '' } }), '/home/u/a.tessary');
    st().updatePackage(setChannel(0, '3'));
    st().setLocked(true);
    const gen = documentGeneration();
    st().updatePackage(setChannel(1, '9'));
    st().resolveLockedEdit('something else' as never);
    const copy = st().pkg!;
    expect(copy.show.title).toBe('Untitled (copy)');
    expect(copy.fixtures[1].channel).toBe('9');
    expect(copy.meta.showId).not.toBe('show-1');
    expect(copy.show.id).toBe(copy.meta.showId);
    expect(copy.meta).toMatchObject({ revision: 0, locked: false, app: EDIT_APP_STAMP });
    expect(copy.history.entries).toEqual([]);
    expect(st()).toMatchObject({ filePath: null, dirty: true, savedAt: null, undoStack: [], redoStack: [] });
    expect(documentGeneration()).toBe(gen + 1);
  });
});

describe('documents and saves', () => {
  it('setDocument clears the notice; closeDocument keeps it', () => {
    st().setNotice({ title: 'n', text: 't' });
    st().setDocument(makeShow(), null);
    expect(st().notice).toBeNull();
    st().setNotice({ title: 'n', text: 't' });
    st().setBusy({ label: 'x', percent: 1 });
    st().closeDocument();
    expect(st()).toMatchObject({ pkg: null, busy: null, notice: { title: 'n', text: 't' } });
  });

  it('markSaved marks clean and says so, and leaves the snapshot to the saving command', async () => {
    st().setDocument(makeShow(), null);
    st().updatePackage(setTitle('x'));
    await writeAutosave(st().pkg!, null);
    expect(host.files.has(SNAPSHOT)).toBe(true);
    expect(st().markSaved('/home/u/b.tessary')).toBe(true);
    expect(st()).toMatchObject({ filePath: '/home/u/b.tessary', dirty: false, savedAt: '2026-03-02T10:00:00.000Z' });
    expect(st().undoStack).toHaveLength(1);
    await settle();
    expect(host.files.has(SNAPSHOT)).toBe(true);
  });

  it('a save of an older state leaves the document changed and keeps the snapshot', async () => {
    host.putFile(SNAPSHOT, '{}');
    st().setDocument(makeShow(), null);
    st().updatePackage(setTitle('x'));
    const written = { pkg: st().pkg!, generation: documentGeneration() };
    st().updatePackage(setTitle('y'));
    expect(st().markSaved('/home/u/b.tessary', written)).toBe(false);
    expect(st()).toMatchObject({ filePath: '/home/u/b.tessary', dirty: true });
    await settle();
    expect(host.files.has(SNAPSHOT)).toBe(true);
  });

  it('a save that ends after another document was put in the store changes nothing', () => {
    st().setDocument(makeShow(), null);
    const written = { pkg: st().pkg!, generation: documentGeneration() };
    st().setDocument(makeShow(), '/home/u/other.tessary');
    st().updatePackage(setTitle('y'));
    st().markSaved('/home/u/b.tessary', written);
    expect(st()).toMatchObject({ filePath: '/home/u/other.tessary', dirty: true, savedAt: null });
  });

  it('lets a caller merge fields directly', () => {
    st().setDocument(makeShow(), null);
    documentStore.setState({ dirty: true });
    expect(st().dirty).toBe(true);
  });
});
