import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { APP_DATA, callsOf, DOCUMENTS, freshPage, settingsOf, settle } from '../testing/setup';
import type { FakeHost } from '../../host/testing/fakeHost';
import { packageBytes } from '../testing/inProcessWorker';
import { jpeg, makeShow, marks } from '../testing/fixtures';
import { changedOnDisk, readDocumentFile } from './documentFiles';
import { startFramePage } from '../page/framePage';
import {
  adoptSnapshot,
  autosavePath,
  clearAutosave,
  discardSnapshot,
  lookForSnapshots,
  onAutosaveFailing,
  ownSnapshotPath,
  releaseAutosave,
  peekAutosave,
  photoByteSize,
  restoreAutosave,
  writeAutosave,
} from './autosave';
import type { ShowPackage } from '../deps/model';

let host: FakeHost;
const snapshotFile = `${APP_DATA}/autosave.json`;
const doc = `${DOCUMENTS}/Hamlet.tessary`;

beforeEach(() => {
  ({ host } = freshPage());
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-03-02T10:00:00.000Z'));
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const six = <T>(first: T[]): (T | null)[] => [...first, ...Array(6 - first.length).fill(null)];

function fixture(id: string, channel: string, photos: unknown[], photoMarks: unknown[] = []) {
  return { id, channel, photos: six(photos), photoMarks: six(photoMarks) };
}

async function saveFile(pkg: ShowPackage) {
  host.files.set(doc, await packageBytes(pkg));
}

describe('writing and peeking', () => {
  it('creates the folder, writes through a temporary file and carries no photo bytes', async () => {
    const pkg = makeShow({ show: { title: 'Hamlet', photos: six([jpeg(300)]) } });
    await writeAutosave(pkg, doc);
    expect(host.dirs.has(APP_DATA)).toBe(true);
    expect(callsOf(host, 'file_write')[0].args.path).toBe(`${snapshotFile}.tmp-${Date.now()}`);
    const snap = JSON.parse(host.text(snapshotFile)!);
    expect(Object.keys(snap)).toEqual(['at', 'filePath', 'title', 'pkg', 'photoBytes', 'photosNotInFile', 'owner']);
    expect(snap).toMatchObject({ at: '2026-03-02T10:00:00.000Z', filePath: doc, title: 'Hamlet' });
    expect(snap.pkg.show.photos).toEqual(six([]));
    expect(snap.photoBytes.show).toEqual(six([300]));
    expect(snap.photoBytes.fixtures).toEqual([six([]), six([])]);
    // The photo was never saved, and there is no file to take it from.
    expect(await peekAutosave()).toMatchObject({
      at: '2026-03-02T10:00:00.000Z',
      filePath: doc,
      title: 'Hamlet',
      photos: 1,
      missingPhotos: 1,
      savedFileUnreadable: true,
      snapshotPath: snapshotFile,
    });
    expect([...host.files.keys()].filter((p) => p.includes('.tmp-'))).toEqual([]);
  });

  it('a failed write warns, removes its temporary file and keeps the previous snapshot', async () => {
    await writeAutosave(makeShow({ show: { title: 'first' } }), null);
    host.fail('file_rename', 'rename failed');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await expect(writeAutosave(makeShow({ show: { title: 'second' } }), null)).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith('[autosave] snapshot failed', 'rename failed');
    expect(JSON.parse(host.text(snapshotFile)!).title).toBe('first');
    expect([...host.files.keys()].filter((p) => p.includes('.tmp-'))).toEqual([]);
  });

  it('a damaged snapshot is refused by restore, and a look sets it aside beside itself', async () => {
    expect(await peekAutosave()).toBeNull();
    host.putFile(snapshotFile, '{not json');
    await expect(restoreAutosave()).rejects.toThrow(/^The unsaved work cannot be read: it is cut short or is not JSON/);
    expect(await peekAutosave()).toBeNull();
    expect(host.files.has(snapshotFile)).toBe(false);
    expect([...host.files.keys()].filter((p) => p.startsWith(`${snapshotFile}.damaged-`))).toHaveLength(1);
  });

  it('a snapshot nested deeper than the shell allows is refused and set aside', async () => {
    const deep = (levels: number) => `{"at":"x","title":"Deep","pkg":{"show":{"notes":${'['.repeat(levels - 3)}${']'.repeat(levels - 3)}}}}`;
    host.putFile(snapshotFile, deep(300000));
    await expect(restoreAutosave()).rejects.toThrow('The unsaved work cannot be read: it is nested deeper than 256 levels.');
    expect(await peekAutosave()).toBeNull();
    expect(host.files.has(snapshotFile)).toBe(false);
    // At the limit it is read as usual (brackets inside texts do not count).
    host.putFile(snapshotFile, deep(256).replace('"Deep"', '"[[[[{{{{"'));
    expect(await peekAutosave()).toMatchObject({ at: 'x', filePath: undefined, title: '[[[[{{{{', photos: 0, missingPhotos: 0, savedFileUnreadable: false });
    host.putFile(snapshotFile, deep(257));
    expect(await peekAutosave()).toBeNull();
  });

  it('a clear that follows a write is never undone by it', async () => {
    await writeAutosave(makeShow(), null);
    const release = host.hold('file_rename');
    const writing = writeAutosave(makeShow(), null);
    const clearing = clearAutosave();
    await settle();
    release();
    await Promise.all([writing, clearing]);
    expect(host.files.has(snapshotFile)).toBe(false);
  });

  it('clearing without a snapshot, or with a failing host, is silent', async () => {
    await expect(clearAutosave()).resolves.toBeUndefined();
    host.fail('folder_path', 'no folder');
    await expect(clearAutosave()).resolves.toBeUndefined();
    await expect(autosavePath()).rejects.toThrow('no folder');
  });
});

describe('photo byte sizes', () => {
  it.each([
    [null, null],
    [{ base64: '' }, null],
    [{}, null],
    [{ base64: 'AAAAAA==' }, 4],
    [{ base64: 'AAAAAAA=' }, 5],
    [{ base64: 'AAAAAAAA' }, 6],
    [jpeg(1234), 1234],
  ])('%j counts %j', (slot, size) => expect(photoByteSize(slot)).toBe(size));
});

describe('what the offer promises', () => {
  const saved = () => makeShow({ show: { title: 'Hamlet', photos: six([jpeg(300)]) }, fixtures: [fixture('fx1', '12', [jpeg(100), jpeg(120)])] });
  const offer = async () => {
    const p = (await peekAutosave())!;
    return { photos: p.photos, missing: p.missingPhotos, unreadable: p.savedFileUnreadable };
  };

  it.each([
    ['the saved file holds every photo', async () => undefined, { photos: 3, missing: 0, unreadable: false }, 0],
    ['the saved file was deleted', async () => void host.files.delete(doc), { photos: 3, missing: 3, unreadable: true }, 3],
    ['the saved file is refused', async () => host.fail('file_read', `cannot read ${doc}: Permission denied`), { photos: 3, missing: 3, unreadable: true }, 3],
  ])('when %s, the offer and the restore agree', async (_what, go, promised, notBack) => {
    await saveFile(saved());
    const opened = await readDocumentFile(doc);
    await writeAutosave(opened, doc);
    await go();
    expect(await offer()).toEqual(promised);
    const restored = (await restoreAutosave())!;
    expect(restored.photosMissing).toBe(notBack);
    expect(restored.photosRecovered).toBe(notBack === 0);
  });

  it('photos taken in after the last save are counted as missing, the rest come back', async () => {
    await saveFile(saved());
    const opened = await readDocumentFile(doc);
    const [f] = opened.fixtures;
    const edited = { ...opened, fixtures: [{ ...f, photos: [f.photos[0], f.photos[1], jpeg(80), null, null, null] }] } as ShowPackage;
    await writeAutosave(edited, doc);
    expect(await offer()).toEqual({ photos: 4, missing: 1, unreadable: false });
    const restored = (await restoreAutosave())!;
    expect(restored.photosMissing).toBe(1);
    expect(restored.pkg.fixtures[0].photos.map((p) => photoByteSize(p))).toEqual(six([100, 120]));
  });

  it('a document without photos promises none and misses none, with its file gone or not', async () => {
    await writeAutosave(makeShow(), doc);
    expect(await offer()).toEqual({ photos: 0, missing: 0, unreadable: false });
  });
});

describe('restoring', () => {
  it('a never-saved document comes back with text and marks but no photos', async () => {
    const pkg = makeShow({ fixtures: [fixture('fx1', '12', [jpeg(100)], [marks(0.1)])] });
    await writeAutosave({ ...pkg, extra: 'kept' } as ShowPackage, null);
    const restored = await restoreAutosave();
    expect(restored!.photosRecovered).toBe(false);
    expect(restored!.filePath).toBeNull();
    expect(restored!.pkg.fixtures[0].photos).toEqual(six([]));
    expect(restored!.pkg.fixtures[0].photoMarks).toEqual(six([marks(0.1)]));
    expect((restored!.pkg as unknown as { extra: string }).extra).toBe('kept');
  });

  it('takes photos from the saved file; marks survive only over the same photo', async () => {
    await saveFile(
      makeShow({
        fixtures: [fixture('fx1', '12', [jpeg(100), jpeg(100)], [marks(0.1), marks(0.2)]), fixture('fx2', '', [jpeg(50)])],
      }),
    );
    const open = makeShow({
      fixtures: [
        // slot 1 re-drawn, slot 2 replaced by another photo and drawn over
        fixture('fx1', '12', [jpeg(100), jpeg(222)], [marks(0.7), marks(0.8)]),
        fixture('fx2', '', [jpeg(50)], [marks(0.9)]),
      ],
    });
    await writeAutosave(open, doc);
    const restored = (await restoreAutosave())!;
    expect(restored.photosRecovered).toBe(true);
    const [f12, noChannel] = restored.pkg.fixtures;
    expect(f12.photos.map((p) => photoByteSize(p))).toEqual(six([100, 100]));
    expect(f12.photoMarks).toEqual(six([marks(0.7), marks(0.2)]));
    // matched by id although its channel is empty
    expect(noChannel.photos[0]).not.toBeNull();
    expect(noChannel.photoMarks[0]).toEqual(marks(0.9));
    expect(settingsOf(host).get('recentFiles')).toEqual([doc]);
  });

  it('falls back to the key when ids differ: trimmed channel, first saved row wins', async () => {
    await saveFile(
      makeShow({
        fixtures: [fixture('a', '5', [jpeg(10)]), fixture('b', '5', [jpeg(20)]), fixture('c', '', [jpeg(30)])],
        cues: [{ id: 'q', number: ' 7 ', photos: six([jpeg(40)]) }],
      }),
    );
    await writeAutosave(
      makeShow({
        fixtures: [fixture('x', ' 5 ', []), fixture('y', '', [], [marks(0.3)])],
        cues: [{ id: 'other', number: '7' }],
      }),
      doc,
    );
    const { pkg } = (await restoreAutosave())!;
    expect(photoByteSize(pkg.fixtures[0].photos[0])).toBe(10);
    expect(pkg.fixtures[1].photos).toEqual(six([]));
    expect(pkg.fixtures[1].photoMarks).toEqual(six([marks(0.3)]));
    expect(photoByteSize(pkg.cues[0].photos[0])).toBe(40);
  });

  it('matches by id first: a row whose channel changed after the save gets its own photos', async () => {
    await saveFile(makeShow({ fixtures: [fixture('fx1', '1', [jpeg(11)]), fixture('fx2', '2', [jpeg(22)])] }));
    await writeAutosave(makeShow({ fixtures: [fixture('fx1', '2', []), fixture('new', '1', [])] }), doc);
    const { pkg } = (await restoreAutosave())!;
    expect(photoByteSize(pkg.fixtures[0].photos[0])).toBe(11);
    // fx1's photos are claimed by id; the key rule gives the new row nothing of them
    expect(pkg.fixtures[1].photos).toEqual(six([]));
  });

  it.each([
    ['missing', () => undefined],
    ['refused by the scopes', () => host.fail('file_exists', `forbidden path: ${doc}`, Infinity, (a) => a.path === doc)],
    [
      'unreadable',
      async () => {
        await saveFile(makeShow());
        host.fail('file_read', 'I/O error');
      },
    ],
  ])('a saved file that is %s costs only the photos', async (_what, arrange) => {
    await writeAutosave(makeShow({ show: { title: 'kept text' } }), doc);
    await arrange();
    const restored = (await restoreAutosave())!;
    expect(restored.pkg.show.title).toBe('kept text');
    expect(restored.photosRecovered).toBe(false);
    expect(restored.filePath).toBe(doc);
  });

  it('refuses a snapshot of a newer format', async () => {
    host.putFile(snapshotFile, (JSON.stringify({ at: 'x', filePath: null, title: '', pkg: { version: 12, show: {} } })));
    await expect(restoreAutosave()).rejects.toThrow(
      'This unsaved work was made by a newer version of QUORVANE (data format 12, this one reads 11). Update the app to restore it, or press DISCARD to drop it.',
    );
    expect(host.files.has(snapshotFile)).toBe(true);
  });
});

describe('autosave trigger', () => {
  it('writes only for an open, changed document while nothing long runs', async () => {
    const { autosaveIfChanged } = await import('./autosaveTrigger');
    const { documentStore } = await import('../store/documentStore');
    const st = () => documentStore.getState();
    expect(autosaveIfChanged()).toBe(false);
    st().setDocument(makeShow(), null);
    expect(autosaveIfChanged()).toBe(false);
    st().updatePackage((p) => ({ ...p, show: { ...p.show, title: 'changed' } }));
    st().setBusy({ label: 'x', percent: 0 });
    expect(autosaveIfChanged()).toBe(false);
    st().setBusy(null);
    expect(autosaveIfChanged()).toBe(true);
    await vi.waitFor(() => expect(JSON.parse(host.text(snapshotFile)!).title).toBe('changed'));
  });
});

describe('snapshots of several programs', () => {
  const second = `${APP_DATA}/autosave-2.json`;
  /** A snapshot another program wrote (or left behind when it crashed). */
  const foreign = (title: string, at = '2026-03-02T09:00:00.000Z') =>
    JSON.stringify({ at, filePath: null, title, pkg: makeShow({ show: { title } }), photoBytes: {}, owner: 'another-run' });

  it('a program never replaces or removes another one\'s snapshot; the start screen finds both, newest first', async () => {
    host.putFile(snapshotFile, foreign('theirs'));
    await writeAutosave(makeShow({ show: { title: 'mine' } }), null);
    expect(JSON.parse(host.text(snapshotFile)!).title).toBe('theirs');
    expect(JSON.parse(host.text(second)!).title).toBe('mine');
    expect(ownSnapshotPath()).toBe(second);
    const look = await lookForSnapshots();
    expect(look.peeks.map((p) => [p.title, p.snapshotPath])).toEqual([
      ['mine', second],
      ['theirs', snapshotFile],
    ]);
    await clearAutosave();
    expect(host.files.has(second)).toBe(false);
    expect(JSON.parse(host.text(snapshotFile)!).title).toBe('theirs');
  });

  it('a snapshot another program took over after this one wrote it is left to that one', async () => {
    await writeAutosave(makeShow({ show: { title: 'mine' } }), null);
    host.putFile(snapshotFile, foreign('theirs'));
    await writeAutosave(makeShow({ show: { title: 'mine, later' } }), null);
    expect(JSON.parse(host.text(snapshotFile)!).title).toBe('theirs');
    expect(JSON.parse(host.text(second)!).title).toBe('mine, later');
    host.putFile(second, foreign('theirs too'));
    await clearAutosave();
    expect(host.files.has(second)).toBe(true);
  });

  it('DISCARD leaves a snapshot that changed since the start screen read it', async () => {
    host.putFile(snapshotFile, foreign('theirs'));
    const [peek] = (await lookForSnapshots()).peeks;
    host.putFile(snapshotFile, foreign('theirs, newer'));
    await discardSnapshot(peek);
    expect(host.files.has(snapshotFile)).toBe(true);
    const [again] = (await lookForSnapshots()).peeks;
    await discardSnapshot(again);
    expect(host.files.has(snapshotFile)).toBe(false);
  });

  it('work closed without saving stays on offer: the next document\'s snapshot goes elsewhere', async () => {
    await writeAutosave(makeShow({ show: { title: 'closed without saving' } }), null);
    await releaseAutosave();
    await writeAutosave(makeShow({ show: { title: 'next show' } }), null);
    expect(JSON.parse(host.text(snapshotFile)!).title).toBe('closed without saving');
    expect(JSON.parse(host.text(second)!).title).toBe('next show');
  });

  it('a restored snapshot is rewritten in place, not copied', async () => {
    host.putFile(snapshotFile, foreign('theirs'));
    const [peek] = (await lookForSnapshots()).peeks;
    const restored = (await restoreAutosave(peek))!;
    await adoptSnapshot(restored);
    await writeAutosave(restored.pkg, null);
    expect(host.files.has(second)).toBe(false);
    expect(JSON.parse(host.text(snapshotFile)!).owner).not.toBe('another-run');
  });

  it('failing writes are told once, until a write works again', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const heard: string[] = [];
    const stop = onAutosaveFailing((reason) => heard.push(reason));
    host.fail('file_write', 'No space left on device', 2);
    await writeAutosave(makeShow(), null);
    await writeAutosave(makeShow(), null);
    expect(heard).toEqual(['No space left on device']);
    await writeAutosave(makeShow(), null);
    host.fail('file_write', 'No space left on device', 1);
    await writeAutosave(makeShow(), null);
    expect(heard).toHaveLength(2);
    stop();
  });

  it.each([
    ['empty', new Uint8Array(0), 'it is empty'],
    ['not UTF-8', new Uint8Array([0x7b, 0xff, 0x7d]), 'it is not UTF-8 text'],
    ['without a show', new TextEncoder().encode('{"at":"x","pkg":{"fixtures":[]}}'), 'it holds no show'],
  ])('a snapshot that is %s is set aside with the reason', async (_what, bytes, reason) => {
    host.putFile(snapshotFile, bytes);
    const look = await lookForSnapshots();
    expect(look.peeks).toEqual([]);
    expect(look.setAside).toEqual([{ keptAs: expect.stringMatching(/autosave\.json\.damaged-\d+$/), reason }]);
  });
});

describe('restoring work whose file holds another show', () => {
  it('takes no photos from it and makes the next save over it ask', async () => {
    await saveFile(makeShow({ meta: { showId: 'show-2' }, show: { title: 'another show', photos: six([jpeg(300)]) } }));
    const pkg = makeShow({ show: { title: 'mine' } });
    await writeAutosave(pkg, doc);
    const restored = (await restoreAutosave())!;
    expect(restored).toMatchObject({ filePath: doc, photosRecovered: false, fileHoldsOtherShow: true });
    expect(restored.pkg.show.photos).toEqual(six([]));
    expect(await changedOnDisk(doc)).toBe(true);
  });
});

describe('the file stamps a snapshot carries', () => {
  /** The snapshot of unsaved work of the show read from `doc`, then a new run of the program (which knows no stamps). */
  async function putAsideThenRestart(): Promise<Record<string, unknown>> {
    host.putFile(doc, await packageBytes(makeShow({ show: { title: 'on disk' } })));
    const pkg = await readDocumentFile(doc);
    await writeAutosave(pkg, doc);
    startFramePage();
    return JSON.parse(host.text(snapshotFile)!);
  }

  it('are the stamps of the content and of any change: a restore asks before a save only when the content changed', async () => {
    const snap = await putAsideThenRestart();
    expect(snap).toMatchObject({ fileStamp: expect.any(String), fileContentStamp: expect.any(String) });
    await restoreAutosave();
    expect(await changedOnDisk(doc)).toBe(false);
    // A chmod, or a sync tool's extended attribute.
    host.touchStatus(doc);
    expect(await changedOnDisk(doc)).toBe(false);
    host.putFile(doc, await packageBytes(makeShow({ show: { title: 'saved elsewhere' } })));
    expect(await changedOnDisk(doc)).toBe(true);
  });

  // An earlier build wrote one stamp, `fileStamp`, which also changed with the file's status alone.
  it.each([
    { what: 'untouched', change: () => undefined, asks: false },
    { what: 'whose status changed (the earlier stamp cannot tell it from new content)', change: () => host.touchStatus(doc), asks: true },
    { what: 'saved by another program', change: async () => host.putFile(doc, await packageBytes(makeShow({ show: { title: 'saved elsewhere' } }))), asks: true },
  ])('a snapshot of an earlier build, its file $what: a save asks first: $asks', async ({ change, asks }) => {
    const snap = await putAsideThenRestart();
    delete snap.fileContentStamp;
    host.putFile(snapshotFile, new TextEncoder().encode(JSON.stringify(snap)));
    await change();
    await restoreAutosave();
    expect(await changedOnDisk(doc)).toBe(asks);
    if (asks) return;
    // Found unchanged, the file is known by its content from then on, and so the next snapshot says.
    host.touchStatus(doc);
    expect(await changedOnDisk(doc)).toBe(false);
    await writeAutosave(makeShow(), doc);
    expect(JSON.parse(host.text(`${APP_DATA}/autosave-2.json`)!)).toMatchObject({ fileStamp: expect.any(String), fileContentStamp: expect.any(String) });
  });
});
