// The review on the real store and engine, with the fake host's files and dialogs.
import { beforeEach, describe, expect, it } from 'vitest';
import type { ShowPackage } from '../../document';
import { DOCUMENTS, freshPage, settle } from '../../frame/testing/setup';
import { makeShow } from '../../frame/testing/fixtures';
import { packageBytes } from '../../frame/testing/inProcessWorker';
import { documentStore } from '../../frame/store/documentStore';
import { createNewDocument } from '../../document';
import type { FakeHost } from '../../host/testing/fakeHost';
import { applyImport } from '../../import/merge';
import type { ParsedImport } from '../../import/readers';
import {
  applyReviewSection,
  endReview,
  openReviewSection,
  pickAll,
  pickPair,
  reviewPropsFor,
  reviewStore,
  startConsoleReview,
  startDocumentMerge,
} from './flow';
import { reportSection, type MergeSource } from '../../import/review';

let host: FakeHost;
const st = () => documentStore.getState();
const rv = () => reviewStore.getState();
const other = `${DOCUMENTS}/Other.tessary`;

beforeEach(() => {
  ({ host } = freshPage());
  endReview();
});

const mine = () =>
  makeShow({
    fixtures: [
      { id: 'fx1', channel: '1', type: 'Mine A' },
      { id: 'fx2', channel: '2', type: 'Mine B' },
    ],
    presets: [{ id: 'pre1', number: '1', name: 'Warm' }],
    cues: [{ id: 'cue1', number: '1', action: 'GO' }],
    groups: [{ id: 'grp1', number: '1', name: 'All', members: ['fx1', 'fx2'] }],
  });

async function mergeFrom(theirs: ShowPackage): Promise<void> {
  host.files.set(other, await packageBytes(theirs));
  host.openDialogAnswers.push(other);
  await startDocumentMerge();
}

const names = (rows: readonly { channel?: unknown; number?: unknown; type?: unknown; name?: unknown; id?: unknown }[]) =>
  rows.map((r) => `${r.id}:${r.channel ?? r.number}:${r.type ?? r.name ?? ''}`);

describe('document merge', () => {
  it('opens the chooser with every pair on MINE; choices change nothing until APPLY; each APPLY is one undo step', async () => {
    st().setDocument(mine(), null);
    await mergeFrom(
      makeShow({
        show: { title: '' },
        fixtures: [
          { id: 'x1', channel: '1', type: 'Theirs A' },
          { id: 'x3', channel: '3', type: 'New C' },
        ],
        presets: [{ id: 'x9', number: '1', name: 'Cold' }],
        cues: [],
      }),
    );
    const source = rv().source!;
    expect(source.name).toBe('Other.tessary');
    expect(source.sameShow).toBe(true);
    expect(rv().chooserOpen).toBe(true);
    expect(source.report.fixtures.conflicts.map((p) => p.key)).toEqual(['1@.']);
    expect(source.report.fixtures.fresh).toHaveLength(1);
    expect([...rv().takeTheirs.fixtures]).toEqual([]);

    openReviewSection('fixtures');
    expect(rv()).toMatchObject({ section: 'fixtures', chooserOpen: false });
    expect(reviewPropsFor('presets', [])).toBeUndefined();
    const before = st().pkg;
    pickPair('fixtures', '1@.', false);
    pickAll('fixtures', false);
    pickAll('fixtures', true);
    expect(st().pkg).toBe(before);
    expect(reviewPropsFor('fixtures', source.report.fixtures.conflicts)).toMatchObject({ fileName: 'Other.tessary', keyWord: 'CHANNEL', freshCount: 1, fromConsole: false });

    await applyReviewSection('fixtures');
    // Their row over mine keeps my id; the fresh row is added.
    expect(names(st().pkg!.fixtures)).toEqual(['fx1:1:Theirs A', 'fx2:2:Mine B', expect.stringMatching(/:3:New C$/)]);
    expect(st().pkg!.groups[0]!.members).toEqual(['fx1', 'fx2']);
    expect(st().undoStack).toHaveLength(1);
    expect(rv()).toMatchObject({ section: null, chooserOpen: true });
    expect([...rv().done]).toEqual(['fixtures']);

    openReviewSection('presets');
    await applyReviewSection('presets');
    expect(names(st().pkg!.presets)).toEqual(['pre1:1:Warm']);
    expect(st().undoStack).toHaveLength(2);
    // Every section with incoming rows is applied: the review ends by itself.
    expect(rv().source).toBeNull();
    st().undo();
    st().undo();
    expect(st().pkg).toBe(before);
  });

  it('a copy of the open show: every keyed row pairs; APPLY unchanged keeps mine and adds keyless rows', async () => {
    const open = makeShow({ presets: [{ id: 'pre1', number: '1' }, { id: 'pre2', number: '' }] });
    st().setDocument(open, null);
    await mergeFrom(open);
    expect(rv().source!.report.presets.conflicts).toHaveLength(1);
    expect(rv().source!.report.presets.fresh).toHaveLength(1);
    openReviewSection('presets');
    await applyReviewSection('presets');
    expect(st().pkg!.presets.map((p) => p.number)).toEqual(['1', '', '']);
    expect(st().pkg!.presets[0]).toBe(open.presets[0]);
  });

  it('a file that is no show puts its message in the error line and starts nothing', async () => {
    st().setDocument(mine(), null);
    host.files.set(other, new Uint8Array([1, 2, 3]));
    host.openDialogAnswers.push(other);
    await startDocumentMerge();
    expect(rv().source).toBeNull();
    expect(st().error).toMatch(/corrupted|not a Tessary package/);
    host.openDialogAnswers.push(null);
    await startDocumentMerge();
    expect(rv().source).toBeNull();
  });
});

const eosImport = (extra: Partial<ParsedImport>): ParsedImport => ({ kind: 'eos', sourceTitle: 'Console', found: '', ...extra });

function consoleSource(pkg: ShowPackage, parsed: ParsedImport): MergeSource {
  return {
    incoming: createNewDocument(),
    report: applyImport(pkg, parsed, 'merge').report,
    name: 'show.csv',
    sameShow: false,
    console: { parsed },
  };
}

describe('console review', () => {
  const parsed = eosImport({
    fixtures: [
      { channel: '1', type: 'Console A', photos: [] },
      { channel: '2', type: 'Console B', photos: [] },
    ],
    presets: [
      { number: '5', name: 'New five', photos: [] },
      { number: '6', name: 'New six', photos: [] },
    ],
  });

  it('lands the conflict-free sections in one edit and opens the only section with pairs, all on CONSOLE; CANCEL keeps them', async () => {
    st().setDocument(mine(), null);
    const before = st().pkg!;
    await startConsoleReview(consoleSource(before, parsed));
    expect(st().undoStack).toHaveLength(1);
    expect(st().pkg!.presets.map((p) => p.number)).toEqual(['1', '5', '6']);
    expect(st().pkg!.fixtures).toBe(before.fixtures);
    expect(rv()).toMatchObject({ section: 'fixtures', chooserOpen: false });
    expect([...rv().done]).toEqual(['presets']);
    expect([...rv().takeTheirs.fixtures]).toEqual(['fx1', 'fx2']);
    expect(reviewPropsFor('fixtures', rv().source!.report.fixtures.conflicts)).toMatchObject({ fromConsole: true, keyWord: 'CHANNEL' });

    pickPair('fixtures', 'fx2', true);
    await applyReviewSection('fixtures');
    expect(names(st().pkg!.fixtures)).toEqual(['fx1:1:Console A', 'fx2:2:Mine B']);
    expect(st().undoStack).toHaveLength(2);
    expect(rv().source).toBeNull();
    st().undo();
    st().undo();
    expect(st().pkg).toBe(before);
  });

  it('CANCEL right after the start keeps the presets merged at the start; undo takes them back', async () => {
    st().setDocument(mine(), null);
    const before = st().pkg!;
    await startConsoleReview(consoleSource(before, parsed));
    endReview();
    expect(st().pkg!.presets).toHaveLength(3);
    st().undo();
    expect(st().pkg).toBe(before);
  });

  it('groups wait for the fixtures and are reported against the merged fixtures: with pairs offered, without merged in the same step', async () => {
    const withGroups = (groups: ParsedImport['groups']) =>
      eosImport({ fixtures: [{ channel: '1', type: 'Console A', photos: [] }, { channel: '3', type: 'Console C', photos: [] }], groups, groupRefs: 'channel' });

    // A group of the console over mine: a pair, after the fixtures.
    st().setDocument(mine(), null);
    await startConsoleReview(consoleSource(st().pkg!, withGroups([{ number: '1', name: 'All', refs: ['1', '3'] }])));
    expect(rv()).toMatchObject({ section: 'fixtures' });
    expect(rv().source!.report).not.toHaveProperty('groups');
    await applyReviewSection('fixtures');
    expect(st().undoStack).toHaveLength(1);
    expect(rv()).toMatchObject({ chooserOpen: true, section: null });
    expect(reportSection(rv().source!.report, 'groups').conflicts.map((p) => p.key)).toEqual(['grp1']);
    expect([...rv().takeTheirs.groups]).toEqual(['grp1']);
    openReviewSection('groups');
    await applyReviewSection('groups');
    const third = st().pkg!.fixtures.find((f) => f.channel === '3')!;
    expect(st().pkg!.groups[0]!.members).toEqual(['fx1', third.id]);
    expect(st().undoStack).toHaveLength(2);
    expect(rv().source).toBeNull();

    // A new group only: it lands with the fixtures, in the same undo step.
    freshPage();
    st().setDocument(mine(), null);
    await startConsoleReview(consoleSource(st().pkg!, withGroups([{ number: '7', name: 'Side', refs: ['3'] }])));
    await applyReviewSection('fixtures');
    expect(st().undoStack).toHaveLength(1);
    const added = st().pkg!.groups.find((g) => g.number === '7')!;
    expect(added.members).toEqual([st().pkg!.fixtures.find((f) => f.channel === '3')!.id]);
    expect(rv().source).toBeNull();
  });
});

describe('console review with conflict-free fixtures', () => {
  it('groups settle at the start with them, in the same edit, and the section with pairs opens', async () => {
    st().setDocument(mine(), null);
    const imp = eosImport({
      fixtures: [{ channel: '5', type: 'Console E', photos: [] }],
      presets: [{ number: '1', name: 'Cold', photos: [] }],
      groups: [{ number: '8', name: 'Five', refs: ['5'] }],
      groupRefs: 'channel',
    });
    await startConsoleReview(consoleSource(st().pkg!, imp));
    expect(st().undoStack).toHaveLength(1);
    const five = st().pkg!.fixtures.find((f) => f.channel === '5')!;
    expect(st().pkg!.groups.find((g) => g.number === '8')!.members).toEqual([five.id]);
    expect([...rv().done].sort()).toEqual(['fixtures', 'groups']);
    expect(rv()).toMatchObject({ section: 'presets', chooserOpen: false });
  });
});

const locked = (pkg: ShowPackage): ShowPackage => ({ ...pkg, meta: { ...pkg.meta, locked: true } });

describe('a locked show', () => {
  const parsed = eosImport({
    fixtures: [{ channel: '1', type: 'Console A', photos: [] }],
    presets: [{ number: '5', name: 'New five', photos: [] }],
  });

  it('CANCEL on the start writes nothing and marks nothing done; UNLOCK on APPLY lands it from the unlocked package', async () => {
    st().setDocument(locked(mine()), null);
    const before = st().pkg!;
    const started = startConsoleReview(consoleSource(before, parsed));
    await settle();
    expect(st().pendingLockedEdit).not.toBeNull();
    st().resolveLockedEdit('cancel');
    await started;
    expect(st().pkg).toBe(before);
    expect([...rv().done]).toEqual([]);
    // Only fixtures have pairs: they open directly; presets wait for their own APPLY.
    expect(rv().section).toBe('fixtures');

    const applied = applyReviewSection('fixtures');
    await settle();
    st().resolveLockedEdit('cancel');
    await applied;
    expect(st().pkg).toBe(before);
    expect([...rv().done]).toEqual([]);
    expect(rv().chooserOpen).toBe(true);

    openReviewSection('presets');
    const again = applyReviewSection('presets');
    await settle();
    st().resolveLockedEdit('unlock');
    await again;
    expect(st().pkg!.meta.locked).toBe(false);
    expect(st().pkg!.presets.map((p) => p.number)).toEqual(['1', '5']);
    expect([...rv().done]).toEqual(['presets']);
    expect(rv().chooserOpen).toBe(true);
  });

  it('SAVE AS COPY: the review goes on in the copy its own write made', async () => {
    st().setDocument(locked(mine()), null);
    const started = startConsoleReview(consoleSource(st().pkg!, parsed));
    await settle();
    st().resolveLockedEdit('copy');
    await started;
    expect(st().pkg!.show.title).toBe('Hamlet (copy)');
    expect(st().pkg!.presets.map((p) => p.number)).toEqual(['1', '5']);
    expect(rv()).toMatchObject({ section: 'fixtures' });
    expect([...rv().done]).toEqual(['presets']);
    await applyReviewSection('fixtures');
    expect(st().pkg!.fixtures[0]!.type).toBe('Console A');
  });
});

describe('the review and the open document', () => {
  it.each([
    ['another document is opened', () => st().setDocument(makeShow({ show: { title: 'Other' } }), null)],
    ['the document is closed', () => st().closeDocument()],
  ])('ends when %s', async (_what, replace) => {
    st().setDocument(mine(), null);
    await mergeFrom(mine());
    expect(rv().source).not.toBeNull();
    openReviewSection('fixtures');
    replace();
    expect(rv()).toMatchObject({ source: null, section: null, chooserOpen: false });
    expect(reviewPropsFor('fixtures', [])).toBeUndefined();
  });

  it('an edit of the open document keeps it running', async () => {
    st().setDocument(mine(), null);
    await mergeFrom(mine());
    st().updatePackage((p) => ({ ...p, show: { ...p.show, title: 'Renamed' } }));
    expect(rv().source).not.toBeNull();
  });
});
