import { beforeEach, describe, expect, it } from 'vitest';
import { writeAutosave } from '../frame/files/autosave';
import { documentStore } from '../frame/store/documentStore';
import { makeShow, setTitle } from '../frame/testing/fixtures';
import { freshPage, SNAPSHOT } from '../frame/testing/setup';
import type { FakeHost } from '../host/testing/fakeHost';
import { formatSnapshotTime, restoreHead, restoreSubLine, restoreUnsavedWork } from './restoreStrip';

let host: FakeHost;
beforeEach(() => {
  ({ host } = freshPage());
});
const st = () => documentStore.getState();

describe('restore strip wording', () => {
  it.each([
    [{ at: '2026-03-07T18:40:00.000Z', title: '', filePath: null }, 'UNSAVED WORK FROM 07.03 21:40', 'UNTITLED · text only, never saved to a file'],
    [{ at: 'yesterday', title: '', filePath: 'D:\\shows\\Act one.tessary' }, 'UNSAVED WORK FROM —', 'ACT ONE.TESSARY · photos will be taken from the saved file'],
    [{ at: '2026-01-01T00:05:00.000Z', title: 'Hamlet', filePath: '/h/x.tessary' }, 'UNSAVED WORK FROM 01.01 03:05', 'HAMLET · photos will be taken from the saved file'],
  ])('%o', (peek, head, sub) => {
    expect(restoreHead(peek)).toBe(head);
    expect(restoreSubLine(peek)).toBe(sub);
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

  it('a snapshot of a newer format is refused into the error line and stays on disk', async () => {
    host.putFile(SNAPSHOT, JSON.stringify({ at: '', filePath: null, title: '', pkg: { version: 12, show: {} } }));
    await restoreUnsavedWork();
    expect(st().pkg).toBeNull();
    expect(st().error).toContain('data format 12, this one reads 11');
    expect(host.files.has(SNAPSHOT)).toBe(true);
  });
});
