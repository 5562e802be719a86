import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DOCUMENTS, freshPage, SNAPSHOT } from '../testing/setup';
import type { FakeHost } from '../../host/testing/fakeHost';
import { packageBytes, readPackageBytes } from '../testing/inProcessWorker';
import { makeShow, setTitle } from '../testing/fixtures';
import { documentStore } from '../store/documentStore';
import { unsavedPromptStore } from '../store/unsavedPromptStore';
import { commitOpenEdits, registerOpenEdit } from '../store/openEdit';
import { handleCloseRequest } from '../../app/closeGuard';
import { autosaveIfChanged } from './autosaveTrigger';
import { confirmDiscard, newDocument, openDocument, saveDocument } from './documentCommands';

let host: FakeHost;
const st = () => documentStore.getState();
const doc = `${DOCUMENTS}/Hamlet.tessary`;
let stopEdit: (() => void) | null = null;

/** A cell editor holding `text`: committing stores it and closes the editor. */
function typeUncommitted(text: string) {
  const commit = vi.fn(() => {
    st().updatePackage(setTitle(text));
    stopEdit?.();
  });
  stopEdit = registerOpenEdit(commit);
  return commit;
}

beforeEach(async () => {
  ({ host } = freshPage());
  host.files.set(doc, await packageBytes(makeShow()));
  await openDocument(doc);
});
afterEach(() => {
  stopEdit?.();
  stopEdit = null;
  vi.restoreAllMocks();
});

describe('typed text not yet committed', () => {
  it('is stored by Ctrl+S before the file is written', async () => {
    typeUncommitted('typed');
    await saveDocument();
    expect((await readPackageBytes(host.files.get(doc))).show.title).toBe('typed');
    expect(st().dirty).toBe(false);
  });

  it('makes NEW ask the unsaved question on an otherwise unchanged show', async () => {
    typeUncommitted('typed');
    const running = newDocument();
    await vi.waitFor(() => expect(unsavedPromptStore.getState().pending).not.toBeNull());
    unsavedPromptStore.getState().answer('cancel');
    await running;
    expect(st().pkg!.show.title).toBe('typed');
    expect(JSON.parse(host.text(SNAPSHOT)!).title).toBe('typed');
  });

  it('makes confirmDiscard ask before the document goes', async () => {
    typeUncommitted('typed');
    const asking = confirmDiscard();
    await vi.waitFor(() => expect(unsavedPromptStore.getState().pending).not.toBeNull());
    unsavedPromptStore.getState().answer('cancel');
    await expect(asking).resolves.toBe(false);
  });

  it('is committed by the close guard before it reads the unsaved flag', async () => {
    typeUncommitted('typed');
    const destroyWindow = vi.fn(async () => {});
    const confirm = vi.fn(async () => false);
    await handleCloseRequest({ commitOpenEdits, isDirty: () => st().dirty, confirmDiscard: confirm, snapshotSettled: async () => {}, destroyWindow });
    expect(confirm).toHaveBeenCalledOnce();
    expect(destroyWindow).not.toHaveBeenCalled();
  });

  it('is left alone by the autosave check, which never closes the editor', () => {
    st().updatePackage(setTitle('changed'));
    const commit = typeUncommitted('typed');
    expect(autosaveIfChanged()).toBe(true);
    expect(commit).not.toHaveBeenCalled();
    expect(st().pkg!.show.title).toBe('changed');
  });
});

describe('open edit registry', () => {
  it('runs every registered commit once, past a failing one, and forgets removed ones', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const calls: string[] = [];
    const stopA = registerOpenEdit(() => {
      calls.push('a');
      throw new Error('boom');
    });
    const stopB = registerOpenEdit(() => calls.push('b'));
    commitOpenEdits();
    expect(calls).toEqual(['a', 'b']);
    stopA();
    stopB();
    commitOpenEdits();
    expect(calls).toEqual(['a', 'b']);
  });
});
