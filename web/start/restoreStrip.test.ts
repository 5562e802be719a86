import { beforeEach, describe, expect, it } from 'vitest';
import { writeAutosave } from '../frame/files/autosave';
import { documentStore } from '../frame/store/documentStore';
import { jpeg, makeShow, setTitle } from '../frame/testing/fixtures';
import { freshPage, SNAPSHOT } from '../frame/testing/setup';
import type { FakeHost } from '../host/testing/fakeHost';
import { formatSnapshotTime, restoreHead, restoreMissingLine, restoreSubLine, restoreUnsavedWork } from './restoreStrip';

let host: FakeHost;
beforeEach(() => {
  ({ host } = freshPage());
});
const st = () => documentStore.getState();

describe('restore strip wording', () => {
  const none = { photos: 0, missingPhotos: 0, savedFileUnreadable: false };
  it.each([
    [{ at: '2026-03-07T18:40:00.000Z', title: '', filePath: null, ...none }, 'UNSAVED WORK FROM 07.03 21:40', 'UNTITLED · text only, never saved to a file', null],
    [{ at: 'yesterday', title: '', filePath: 'D:\\shows\\Act one.tessary', ...none }, 'UNSAVED WORK FROM —', 'ACT ONE.TESSARY · photos will be taken from the saved file', null],
    [{ at: '2026-01-01T00:05:00.000Z', title: 'Hamlet', filePath: '/h/x.tessary', ...none }, 'UNSAVED WORK FROM 01.01 03:05', 'HAMLET · photos will be taken from the saved file', null],
    [
      { at: '', title: 'Hamlet', filePath: '/h/x.tessary', photos: 12, missingPhotos: 12, savedFileUnreadable: true },
      'UNSAVED WORK FROM —',
      'HAMLET · the saved file cannot be read',
      'ALL 12 PHOTOS WILL BE MISSING: THE FILE IS GONE OR CANNOT BE READ',
    ],
    [
      { at: '', title: 'Hamlet', filePath: '/h/x.tessary', photos: 1, missingPhotos: 1, savedFileUnreadable: true },
      'UNSAVED WORK FROM —',
      'HAMLET · the saved file cannot be read',
      '1 PHOTO WILL BE MISSING: THE FILE IS GONE OR CANNOT BE READ',
    ],
    [
      { at: '', title: 'Hamlet', filePath: '/h/x.tessary', photos: 5, missingPhotos: 2, savedFileUnreadable: false },
      'UNSAVED WORK FROM —',
      'HAMLET · photos will be taken from the saved file',
      '2 PHOTOS ADDED AFTER THE LAST SAVE WILL BE MISSING',
    ],
  ])('%o', (peek, head, sub, missing) => {
    expect(restoreHead(peek)).toBe(head);
    expect(restoreSubLine(peek)).toBe(sub);
    expect(restoreMissingLine(peek)).toBe(missing);
  });

  it('a time that is not a date reads "—"', () => {
    expect(formatSnapshotTime(undefined)).toBe('—');
    expect(formatSnapshotTime('not a date')).toBe('—');
  });
});

describe('restoring unsaved work', () => {
  it('opens the snapshot marked changed and keeps it as the snapshot until a save', async () => {
    const pkg = makeShow();
    await writeAutosave(setTitle('put aside')(pkg), null);
    await restoreUnsavedWork();
    expect(st().pkg!.show.title).toBe('put aside');
    expect(st()).toMatchObject({ dirty: true, filePath: null });
    // A crash right after RESTORE must still find the work.
    expect(JSON.parse(host.text(SNAPSHOT)!)).toMatchObject({ filePath: null, title: 'put aside' });
  });

  it('says in a notice how many photos did not come back', async () => {
    const pkg = makeShow({ show: { title: 'Gone', photos: [jpeg(300), jpeg(200), null, null, null, null] } });
    await writeAutosave(pkg, '/home/u/Documents/Gone.tessary');
    await restoreUnsavedWork();
    expect(st().pkg!.show.title).toBe('Gone');
    expect(st().notice).toEqual({
      title: 'Photos missing',
      text: '2 photos of the unsaved work could not be brought back from the saved file. The show was restored without them.',
    });
  });

  it('a snapshot of a newer format is refused into the error line and stays on disk', async () => {
    host.putFile(SNAPSHOT, JSON.stringify({ at: '', filePath: null, title: '', pkg: { version: 12, show: {} } }));
    await restoreUnsavedWork();
    expect(st().pkg).toBeNull();
    expect(st().error).toContain('data format 12, this one reads 11');
    expect(host.files.has(SNAPSHOT)).toBe(true);
  });
});
