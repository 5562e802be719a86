// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { UnsavedChangesDialog } from './UnsavedChangesDialog';
import { unsavedPromptStore } from '../frame/store/unsavedPromptStore';

afterEach(() => {
  cleanup();
  unsavedPromptStore.setState({ pending: null });
});

describe('unsaved-changes question', () => {
  it('answers through its keys; the SAVE hint depends on the path', async () => {
    const question = unsavedPromptStore.getState().ask();
    const { rerender } = render(<UnsavedChangesDialog hasFile />);
    expect(screen.getByText('UNSAVED CHANGES')).toBeTruthy();
    expect(screen.getByText('write the file and close')).toBeTruthy();
    rerender(<UnsavedChangesDialog hasFile={false} />);
    expect(screen.getByText('choose a file and close')).toBeTruthy();
    expect(screen.getByText(/Unsaved work has just been put aside/)).toBeTruthy();
    act(() => fireEvent.click(screen.getByText('CLOSE WITHOUT SAVING')));
    await expect(question).resolves.toBe('discard');
    expect(unsavedPromptStore.getState().pending).toBeNull();
  });

  it('a second question answers cancel at once and leaves the first one working', async () => {
    const first = unsavedPromptStore.getState().ask();
    const pendingBefore = unsavedPromptStore.getState().pending;
    await expect(unsavedPromptStore.getState().ask()).resolves.toBe('cancel');
    expect(unsavedPromptStore.getState().pending).toBe(pendingBefore);
    unsavedPromptStore.getState().answer('save');
    await expect(first).resolves.toBe('save');
  });

  it('answer with nothing pending changes nothing', () => {
    const before = unsavedPromptStore.getState();
    before.answer('discard');
    expect(unsavedPromptStore.getState()).toBe(before);
  });
});

describe('DiskChangedDialog', () => {
  it('names the file and answers cancel, save as or overwrite by its keys', async () => {
    const { diskChangePromptStore } = await import('../frame/store/diskChangePromptStore');
    const { DiskChangedDialog } = await import('./DiskChangedDialog');
    for (const [label, expected] of [['CANCEL', 'cancel'], ['SAVE AS', 'saveAs'], ['SAVE ANYWAY', 'overwrite']] as const) {
      const answer = diskChangePromptStore.getState().ask('Act one.tessary');
      const { container } = render(<DiskChangedDialog fileName="Act one.tessary" />);
      expect(container.querySelector('.qvn-choice-head')!.textContent).toBe('FILE CHANGED ON DISK');
      expect(container.querySelector('.qvn-choice-note')!.textContent).toMatch(/^Act one\.tessary was changed on disk after this window opened or saved it/);
      // A second question while one is open is answered cancel at once.
      await expect(diskChangePromptStore.getState().ask('Other.tessary')).resolves.toBe('cancel');
      fireEvent.click(container.querySelector(`[data-qvn-choice="${label}"]`)!);
      await expect(answer).resolves.toBe(expected);
      expect(diskChangePromptStore.getState().pending).toBeNull();
      cleanup();
    }
  });
});

describe('UnsavedChangesDialog after a failed snapshot', () => {
  it('does not claim the work was put aside', async () => {
    const { freshPage } = await import('../frame/testing/setup');
    const { writeAutosave } = await import('../frame/files/autosave');
    const { makeShow } = await import('../frame/testing/fixtures');
    const { host } = freshPage();
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    host.fail('file_write', 'No space left on device', 1);
    await writeAutosave(makeShow(), null);
    const { container } = render(<UnsavedChangesDialog hasFile />);
    expect(container.querySelector('.qvn-choice-note')!.textContent).toBe(
      'This document has changes that are not written to disk, and they could not be put aside (No space left on device): closing without saving loses them.',
    );
    expect(screen.getByText('the changes are lost')).toBeTruthy();
    cleanup();
    await writeAutosave(makeShow(), null);
    render(<UnsavedChangesDialog hasFile />);
    expect(screen.getByText('unsaved work stays recoverable')).toBeTruthy();
  });
});
