import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { callsOf, DOCUMENTS, freshPage, settle, SNAPSHOT } from '../testing/setup';
import type { FakeHost } from '../../host/testing/fakeHost';
import {
  packageBytes,
  packageWithBadEntries,
  packageWithManifest,
  packageWithoutShow,
  readPackageBytes,
  type InProcessWorker,
} from '../testing/inProcessWorker';
import { jpeg, makeShow, setTitle } from '../testing/fixtures';
import { documentStore } from '../store/documentStore';
import { busyCardHoldStore } from '../store/busyCardHold';
import { unsavedPromptStore, type UnsavedAnswer } from '../store/unsavedPromptStore';
import { diskChangePromptStore, type DiskChangeAnswer } from '../store/diskChangePromptStore';
import {
  confirmDiscard,
  newDocument,
  openDocument,
  openDocumentViaDialog,
  saveDocument,
} from './documentCommands';
import { autosaveSettled, writeAutosave } from './autosave';
import { DAMAGED_PACKAGE_TEXT, documentErrorText, missingPhotosText, saveFileNameFor } from './documentTexts';
import { DAMAGED_PREFIX, type MissingPhoto } from '../deps/packing';

let host: FakeHost;
let worker: InProcessWorker;
const st = () => documentStore.getState();
const doc = `${DOCUMENTS}/Hamlet.tessary`;
const other = `${DOCUMENTS}/Other.tessary`;
const snapshot = SNAPSHOT;

beforeEach(async () => {
  ({ host, worker } = freshPage());
  host.files.set(doc, await packageBytes(makeShow()));
  host.files.set(other, await packageBytes(makeShow({ show: { title: 'Other' } })));
});
afterEach(() => vi.restoreAllMocks());

/** Answers the next unsaved-changes question as soon as it is asked. */
async function answerWhenAsked(answer: UnsavedAnswer) {
  await vi.waitFor(() => expect(unsavedPromptStore.getState().pending).not.toBeNull());
  unsavedPromptStore.getState().answer(answer);
}

async function openChanged(path = doc) {
  await openDocument(path);
  st().updatePackage(setTitle('edited'));
}

describe('new and the unsaved-changes guard', () => {
  it('NEW on an unchanged document replaces it at once, without question or snapshot', async () => {
    await openDocument(doc);
    await newDocument();
    expect(st().pkg!.show.title).toBe('');
    expect(st()).toMatchObject({ filePath: null, dirty: false });
    expect(st().pkg!.meta.app).toEqual({ name: 'Quorvane', version: '', platform: 'desktop' });
    expect(st().pkg!.groups).toEqual([]);
    expect(host.files.has(snapshot)).toBe(false);
  });

  it('NEW on a changed document puts the work aside, then asks; CANCEL keeps everything', async () => {
    await openChanged();
    const running = newDocument();
    await answerWhenAsked('cancel');
    await running;
    expect(st().pkg!.show.title).toBe('edited');
    expect(JSON.parse(host.text(snapshot)!).title).toBe('edited');
  });

  it('CLOSE WITHOUT SAVING replaces the document and leaves the snapshot', async () => {
    await openChanged();
    const running = newDocument();
    await answerWhenAsked('discard');
    await running;
    expect(st().pkg!.show.title).toBe('');
    expect(host.files.has(snapshot)).toBe(true);
  });

  it('SAVE for a document without a path asks for one; cancelling keeps the document', async () => {
    await newDocument();
    st().updatePackage(setTitle('fresh'));
    const running = newDocument();
    await answerWhenAsked('save');
    await running;
    expect(callsOf(host, 'dialog_save_file')).toHaveLength(1);
    expect(st().pkg!.show.title).toBe('fresh');
    expect(st().dirty).toBe(true);
  });

  it('SAVE writes first and goes on when the save worked', async () => {
    await openChanged();
    const running = openDocument(other);
    await answerWhenAsked('save');
    await running;
    expect(st().pkg!.show.title).toBe('Other');
    expect((await readPackageBytes(host.files.get(doc))).show.title).toBe('edited');
  });

  it('a second question while one is open is answered cancel', async () => {
    await openChanged();
    const opening = openDocument(other);
    await vi.waitFor(() => expect(unsavedPromptStore.getState().pending).not.toBeNull());
    await expect(confirmDiscard()).resolves.toBe(false);
    unsavedPromptStore.getState().answer('discard');
    await opening;
    expect(st().pkg!.show.title).toBe('Other');
  });
});

describe('open', () => {
  it('shows the busy line with progress, then the document, unchanged', async () => {
    const labels: string[] = [];
    const unsub = documentStore.subscribe((s, prev) => s.busy !== prev.busy && s.busy && labels.push(`${s.busy.label} ${s.busy.percent}`));
    st().setError('old error');
    await openDocument(doc);
    unsub();
    expect(labels[0]).toBe('Opening Hamlet.tessary… 0');
    expect(labels).toContain('Opening Hamlet.tessary… 18');
    expect(labels[labels.length - 1]).toBe('Opening Hamlet.tessary… 100');
    expect(st()).toMatchObject({ filePath: doc, dirty: false, busy: null, error: null, notice: null });
  });

  it('a damaged file shows the damaged-package text and keeps the open document', async () => {
    await openDocument(doc);
    const before = st().pkg;
    host.files.set(other, packageWithoutShow());
    await openDocument(other);
    expect(st()).toMatchObject({ pkg: before, filePath: doc, busy: null, error: DAMAGED_PACKAGE_TEXT });
  });

  it('a refused path shows the host text', async () => {
    await openDocument('/etc/shadow.tessary');
    expect(st().error).toBe('forbidden path: /etc/shadow.tessary');
    expect(st().pkg).toBeNull();
  });

  it('a newer-format file opens with the notice', async () => {
    host.files.set(other, await packageWithManifest(makeShow(), { formatVersion: 12 }));
    await openDocument(other);
    expect(st().pkg).not.toBeNull();
    expect(st().notice).toEqual({
      title: 'Made in a newer version',
      text: 'This file was made in a newer version of QUORVANE. You can read it, but some of its data is not shown here and will be lost if you save. Update the app to keep it.',
    });
  });

  it('a file whose reader finds it broken shows the damaged-package message with what was found', async () => {
    await openDocument(doc);
    const bytes = (await packageBytes(makeShow())).slice();
    bytes.set([0, 0, 0, 0], bytes.length - 22); // the directory's end record
    host.files.set(other, bytes);
    await openDocument(other);
    expect(st().error).toMatch(/^The file is corrupted or is not a Tessary package: \S/);
    expect(st().error).not.toContain(DAMAGED_PREFIX);
    expect(st()).toMatchObject({ filePath: doc, busy: null });
  });

  it('by dialog: the file is chosen first; a cancelled or failing dialog does nothing', async () => {
    host.openDialogAnswers.push(other);
    await openDocumentViaDialog();
    expect(st().filePath).toBe(other);
    await openDocumentViaDialog();
    host.fail('dialog_open_file', 'dialog broke');
    await openDocumentViaDialog();
    expect(st()).toMatchObject({ filePath: other, error: null });
  });
});

describe('open: photos the file lists but lacks', () => {
  const photoShow = () =>
    makeShow({
      show: { title: 'Hamlet', photos: [jpeg(40), null, null, null, null, null] },
      fixtures: [
        { id: 'fx1', channel: '1', photos: [jpeg(10), null, null, null, null, null] },
        { id: 'fx2', channel: '12', photos: [jpeg(20), jpeg(21), jpeg(22), null, null, null] },
      ],
    });

  it('opens the document without them and says how many and where', async () => {
    host.files.set(
      other,
      await packageWithBadEntries(photoShow(), {
        drop: ['fuxturephoto/fixture_1_photo1.jpg', 'fuxturephoto/fixture_1_photo3.jpg'],
        spoil: ['showphoto/show_photo1.jpg'],
      }),
    );
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await openDocument(other);
    expect(st()).toMatchObject({ filePath: other, dirty: false, error: null, busy: null });
    expect(st().notice).toEqual({
      title: 'Photos missing',
      text: '3 photos listed in this file are missing or damaged: the show and fixture 2 (channel 12). The show opened without them.',
    });
    const [f1, f2] = st().pkg!.fixtures;
    expect(st().pkg!.show.photos[0]).toBeNull();
    expect(f1.photos[0]?.bytes?.byteLength).toBe(10);
    expect(f2.photos.slice(0, 3).map((p) => p?.bytes?.byteLength ?? null)).toEqual([null, 21, null]);
  });

  it('a newer-format file with missing photos says both in one notice', async () => {
    const bytes = await packageWithBadEntries(photoShow(), { drop: ['fuxturephoto/fixture_0_photo1.jpg'] });
    const { unzipSync, zipSync, strFromU8, strToU8 } = await import('fflate');
    const entries = unzipSync(bytes);
    entries['manifest.json'] = strToU8(JSON.stringify({ ...JSON.parse(strFromU8(entries['manifest.json'])), formatVersion: 12 }));
    host.files.set(other, zipSync(entries));
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await openDocument(other);
    expect(st().notice!.title).toBe('Made in a newer version');
    expect(st().notice!.text).toMatch(/^This file was made in a newer version of QUORVANE\. .* Update the app to keep it\. 1 photo listed in this file is missing from it: fixture 1 \(channel 1\)\. The show opened without it\.$/);
  });

  it('a whole file gives no notice', async () => {
    host.files.set(other, await packageBytes(photoShow()));
    await openDocument(other);
    expect(st().notice).toBeNull();
    expect(st().pkg!.fixtures[1].photos[2]?.bytes?.byteLength).toBe(22);
  });

  const m = (section: MissingPhoto['section'], index: number, damage?: string): MissingPhoto => ({
    entry: 'x.jpg',
    section,
    index,
    slot: 1,
    ...(damage ? { damage } : {}),
  });
  it.each([
    [[m('cues', 5, 'checksum')], '1 photo listed in this file is damaged: cue 6. The show opened without it.'],
    [
      [m('fixtures', 0), m('fixtures', 0), m('presets', 1), m('groups', 2), m('cues', 3), m('cues', 4)],
      '6 photos listed in this file are missing from it: fixture 1 (channel 1), preset 2, group 3 and 2 more records. The show opened without them.',
    ],
    [
      [m('show', 0, 'x'), m('fixtures', 1, 'y'), m('fixtures', 1), m('presets', 0), m('cues', 0)],
      '5 photos listed in this file are missing or damaged: the show, fixture 2 (channel 2), preset 1 (number 1) and 1 more record. The show opened without them.',
    ],
  ])('names how many and which records (%#)', (missing, text) => {
    expect(missingPhotosText(missing, makeShow())).toBe(text);
  });
});

describe('the packing worker crashing', () => {
  it('during an open: the open-side text, the old document stays, the next open works', async () => {
    await openDocument(doc);
    const before = st().pkg;
    const release = worker.hold('parse');
    const opening = openDocument(other);
    await settle();
    worker.crash('out of memory');
    await opening;
    release();
    expect(st()).toMatchObject({
      pkg: before,
      busy: null,
      error: 'The packing worker crashed: out of memory. The file was not opened — try opening it again.',
    });
    await openDocument(other);
    expect(st()).toMatchObject({ filePath: other, error: null });
  });

  it('during a save: the save-side text, the document stays changed, the file untouched', async () => {
    await openChanged();
    const onDisk = host.files.get(doc);
    const release = worker.holdBuilds();
    const saving = saveDocument();
    await settle();
    worker.crash();
    await saving;
    release();
    expect(st()).toMatchObject({
      dirty: true,
      busy: null,
      error: 'The packing worker crashed: unknown error. Nothing was written — try saving again.',
    });
    expect(host.files.get(doc)).toBe(onDisk);
    expect(callsOf(host, 'file_write')).toHaveLength(0);
  });
});

describe('save', () => {
  it.each([
    ['A/B: C?', 'A_B_ C_.tessary'],
    ['', 'show.tessary'],
    [' x ', ' x .tessary'],
    ['a\\\\b|<>c', 'a_b_c.tessary'],
  ])('proposes a file name for %j', (title, name) => expect(saveFileNameFor(title)).toBe(name));

  it.each([
    ['Latin', 'a', 300],
    ['Cyrillic', 'ж', 112],
    ['Cyrillic past the limit', 'ж', 200],
    ['emoji with joiners', '👩‍👩‍👧', 40],
  ])('proposes a %s title that fits on a disk, cut at a whole character', (_what, unit, count) => {
    const title = unit.repeat(count);
    const name = saveFileNameFor(title);
    const bytes = new TextEncoder().encode(name).length;
    expect(bytes).toBeLessThanOrEqual(255);
    expect(name.endsWith('.tessary')).toBe(true);
    const stem = name.slice(0, -'.tessary'.length);
    expect(title.startsWith(stem)).toBe(true);
    expect(stem.length % unit.length).toBe(0);
    // As long as fits: one more character would not.
    if (stem !== title) expect(bytes + new TextEncoder().encode(unit).length).toBeGreaterThan(255);
  });

  it('saves to the path with a busy line and marks the document saved', async () => {
    await openChanged();
    const labels: string[] = [];
    const unsub = documentStore.subscribe((s) => s.busy && labels.push(s.busy.label));
    await saveDocument();
    unsub();
    expect(labels[0]).toBe('Saving Hamlet.tessary…');
    expect(st()).toMatchObject({ dirty: false, busy: null, filePath: doc });
    expect(st().savedAt).not.toBeNull();
    expect(callsOf(host, 'dialog_save_file')).toHaveLength(0);
  });

  it('removes the snapshot of the work a save put in its file, and keeps it when the work changed meanwhile', async () => {
    await openChanged();
    await writeAutosave(st().pkg!, doc);
    expect(host.files.has(snapshot)).toBe(true);
    await saveDocument();
    await autosaveSettled();
    expect(host.files.has(snapshot)).toBe(false);

    st().updatePackage(setTitle('edited again'));
    await writeAutosave(st().pkg!, doc);
    const releaseWrite = host.hold('file_write');
    const saving = saveDocument();
    await vi.waitFor(() => expect(callsOf(host, 'file_write').length).toBeGreaterThan(0));
    st().updatePackage(setTitle('edited while saving'));
    releaseWrite();
    await saving;
    await autosaveSettled();
    expect(st().dirty).toBe(true);
    expect(host.files.has(snapshot)).toBe(true);
  });

  it('holds the busy card back while the package is built, and lets it be drawn once the bytes are with the host', async () => {
    await openChanged();
    const held = () => busyCardHoldStore.getState().holds > 0;
    const releaseBuild = worker.holdBuilds();
    const releaseWrite = host.hold('file_write');
    const saving = saveDocument();
    await settle();
    expect(st().busy).toMatchObject({ label: 'Saving Hamlet.tessary…' });
    expect(held()).toBe(true);
    releaseBuild();
    await vi.waitFor(() => expect(callsOf(host, 'file_write')).toHaveLength(1));
    expect(held()).toBe(false);
    expect(st().busy).not.toBeNull();
    releaseWrite();
    await saving;
    expect(st()).toMatchObject({ dirty: false, busy: null });
  });

  it('a failed save lets the hold go with the busy line', async () => {
    await openChanged();
    host.fail('file_write', 'disk on fire');
    await saveDocument();
    expect(st()).toMatchObject({ error: 'disk on fire', busy: null });
    expect(busyCardHoldStore.getState().holds).toBe(0);
  });

  it('save as moves the path after the write; a failed save as keeps the old path', async () => {
    await openChanged();
    host.saveDialogAnswers.push(`${DOCUMENTS}/Copy.tessary`);
    await saveDocument(true);
    expect(callsOf(host, 'dialog_save_file')[0].args.defaultPath).toBe(`${DOCUMENTS}/edited.tessary`);
    expect(st().filePath).toBe(`${DOCUMENTS}/Copy.tessary`);
    st().updatePackage(setTitle('again'));
    host.saveDialogAnswers.push('/srv/elsewhere.tessary');
    host.fail('file_write', 'disk on fire');
    await saveDocument(true);
    expect(st()).toMatchObject({ filePath: `${DOCUMENTS}/Copy.tessary`, dirty: true, error: 'disk on fire', busy: null });
  });

  it('an edit made while the save runs is not marked saved', async () => {
    await openChanged();
    const release = worker.holdBuilds();
    const saving = saveDocument();
    await settle();
    st().updatePackage(setTitle('during save'));
    release();
    await saving;
    expect(st().dirty).toBe(true);
    expect(st().pkg!.show.title).toBe('during save');
    expect(worker.built[0].show.title).toBe('edited');
  });

  it('a second save or open while one runs is ignored, not interleaved', async () => {
    await openChanged();
    const release = worker.holdBuilds();
    const saving = saveDocument();
    await settle();
    await saveDocument();
    await saveDocument(true);
    await openDocument(other);
    await openDocumentViaDialog();
    await newDocument();
    release();
    await saving;
    expect(worker.built).toHaveLength(1);
    expect(callsOf(host, 'dialog_open_file')).toHaveLength(0);
    expect(st()).toMatchObject({ filePath: doc, dirty: false });
    expect(st().pkg!.show.title).toBe('edited');
  });

  it('a close question answered SAVE during a running save waits for it instead of writing alongside', async () => {
    await openChanged();
    const release = worker.holdBuilds();
    const saving = saveDocument();
    await settle();
    st().updatePackage(setTitle('newer'));
    const closing = confirmDiscard();
    await answerWhenAsked('save');
    await settle();
    expect(worker.built).toHaveLength(1);
    release();
    await saving;
    await expect(closing).resolves.toBe(true);
    expect(worker.built).toHaveLength(2);
    expect(worker.built[1].show.title).toBe('newer');
    expect(st().dirty).toBe(false);
  });

  it('with no document, save does nothing', async () => {
    await saveDocument();
    expect(worker.built).toHaveLength(0);
  });
});

describe('documentErrorText', () => {
  it.each([
    [new Error('Package is missing show.json'), DAMAGED_PACKAGE_TEXT],
    [new Error('package is MISSING Presets.json'), DAMAGED_PACKAGE_TEXT],
    ['missing fixtures.json', DAMAGED_PACKAGE_TEXT],
    [new Error('Package is missing cues.json'), 'Package is missing cues.json'],
    [
      new Error(`${DAMAGED_PREFIX}the data of fixtures.json does not match its checksum.`),
      'The file is corrupted or is not a Tessary package: the data of fixtures.json does not match its checksum.',
    ],
    [new Error(DAMAGED_PREFIX), 'The file is corrupted or is not a Tessary package.'],
    [new Error(`Cannot save: ${DAMAGED_PREFIX}x`), `Cannot save: ${DAMAGED_PREFIX}x`],
    [new Error('forbidden path: /x'), 'forbidden path: /x'],
    [42, '42'],
  ])('%j gives %j', (failure, text) => expect(documentErrorText(failure)).toBe(text));
});

describe('a save over a file changed on disk since it was read or written', () => {
  const answerChanged = async (answer: DiskChangeAnswer) => {
    await vi.waitFor(() => expect(diskChangePromptStore.getState().pending).not.toBeNull());
    expect(diskChangePromptStore.getState().fileName).toBe('Hamlet.tessary');
    diskChangePromptStore.getState().answer(answer);
  };
  const savedByOther = async () => host.putFile(doc, await packageBytes(makeShow({ show: { title: 'saved elsewhere' } })));
  const titleOn = async (path: string) => (await readPackageBytes(host.files.get(path)!)).show.title;

  it('asks; CANCEL writes nothing and keeps the document changed', async () => {
    await openChanged();
    await savedByOther();
    const saving = saveDocument();
    await answerChanged('cancel');
    await saving;
    expect(await titleOn(doc)).toBe('saved elsewhere');
    expect(st()).toMatchObject({ dirty: true, filePath: doc });
  });

  it('SAVE ANYWAY keeps the other version in ".bak", even after an earlier backup in this run', async () => {
    await openChanged();
    await saveDocument();
    expect(await titleOn(`${doc}.bak`)).toBe('Hamlet');
    st().updatePackage(setTitle('mine'));
    await savedByOther();
    const saving = saveDocument();
    await answerChanged('overwrite');
    await saving;
    expect(await titleOn(doc)).toBe('mine');
    expect(await titleOn(`${doc}.bak`)).toBe('saved elsewhere');
    // The file is this program's own again: the next save asks nothing.
    st().updatePackage(setTitle('mine again'));
    await saveDocument();
    expect(diskChangePromptStore.getState().pending).toBeNull();
    expect(await titleOn(doc)).toBe('mine again');
  });

  it.each([
    { answer: 'overwrite' as const, how: 'SAVE ANYWAY' },
    { answer: 'saveAs' as const, how: 'SAVE AS onto the same file' },
  ])('$how writes nothing when the ".bak" cannot be made, and says why', async ({ answer }) => {
    await openChanged();
    await savedByOther();
    const onDisk = host.files.get(doc);
    if (answer === 'saveAs') host.saveDialogAnswers.push(doc);
    host.fail('file_copy', `cannot copy to ${doc}.bak: Is a directory`);
    const saving = saveDocument();
    await answerChanged(answer);
    await saving;
    expect(host.files.get(doc)).toBe(onDisk);
    expect(st()).toMatchObject({ dirty: true, filePath: doc, busy: null });
    expect(st().error).toBe(
      `Nothing was saved: Hamlet.tessary was changed on disk after this window opened or saved it, and its backup Hamlet.tessary.bak could not be made (cannot copy to ${doc}.bak: Is a directory), so saving over it would lose those changes. Use SAVE AS to save this window's version under another name.`,
    );
    expect([...host.files.keys()].filter((p) => p.includes('.tmp-'))).toEqual([]);
  });

  it('a change of the file\'s status alone (a chmod, an extended attribute) asks nothing', async () => {
    await openChanged();
    host.touchStatus(doc);
    await saveDocument();
    expect(diskChangePromptStore.getState().pending).toBeNull();
    expect(await titleOn(doc)).toBe('edited');
  });

  it('SAVE AS writes to the chosen file and leaves the changed one alone', async () => {
    await openChanged();
    await savedByOther();
    host.saveDialogAnswers.push(`${DOCUMENTS}/Mine.tessary`);
    const saving = saveDocument();
    await answerChanged('saveAs');
    await saving;
    expect(await titleOn(doc)).toBe('saved elsewhere');
    expect(await titleOn(`${DOCUMENTS}/Mine.tessary`)).toBe('edited');
    expect(st()).toMatchObject({ dirty: false, filePath: `${DOCUMENTS}/Mine.tessary` });
  });

  it('asks nothing for its own saves, for a file that is gone, or for a new path', async () => {
    await openChanged();
    await saveDocument();
    st().updatePackage(setTitle('twice'));
    await saveDocument();
    host.files.delete(doc);
    st().updatePackage(setTitle('after the file went'));
    await saveDocument();
    expect(diskChangePromptStore.getState().pending).toBeNull();
    expect(await titleOn(doc)).toBe('after the file went');
  });
});
