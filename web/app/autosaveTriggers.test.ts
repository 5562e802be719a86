import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AUTOSAVE_INTERVAL_MS } from '../frame/files/autosave';
import { autosaveIfChanged } from '../frame/files/autosaveTrigger';
import { documentStore } from '../frame/store/documentStore';
import { makeShow, setTitle } from '../frame/testing/fixtures';
import { freshPage, settle, SNAPSHOT } from '../frame/testing/setup';
import type { FakeHost } from '../host/testing/fakeHost';
import { AUTOSAVE_BLUR_SPACING_MS, focusLossAutosave, startAutosaveTimer } from './autosaveTriggers';

let host: FakeHost;
const st = () => documentStore.getState();
const writes = () => host.calls.filter((c) => c.cmd.endsWith('file_rename') && c.args.to === SNAPSHOT).length;

beforeEach(() => {
  ({ host } = freshPage());
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

function changedShow() {
  st().setDocument(makeShow(), null);
  st().updatePackage(setTitle('edited'));
}

describe('autosave timer', () => {
  it('writes every 45 s while a changed document is open and nothing is busy', async () => {
    const stop = startAutosaveTimer(autosaveIfChanged, AUTOSAVE_INTERVAL_MS);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS);
    expect(writes()).toBe(0);
    st().setDocument(makeShow(), null);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS);
    expect(writes()).toBe(0);
    st().updatePackage(setTitle('edited'));
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS - 1);
    expect(writes()).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes()).toBe(1);
    expect(JSON.parse(host.text(SNAPSHOT)!).title).toBe('edited');
    st().setBusy({ label: 'Saving…', percent: 10 });
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS);
    expect(writes()).toBe(1);
    st().setBusy(null);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS);
    expect(writes()).toBe(2);
    stop();
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS * 3);
    expect(writes()).toBe(2);
  });
});

describe('autosave on loss of focus', () => {
  it('two losses of focus within 10 s with a changed document write one snapshot', async () => {
    changedShow();
    const onBlur = focusLossAutosave(autosaveIfChanged, () => Date.now());
    onBlur();
    await vi.advanceTimersByTimeAsync(AUTOSAVE_BLUR_SPACING_MS - 1);
    onBlur();
    await settle();
    expect(writes()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    onBlur();
    await settle();
    expect(writes()).toBe(2);
  });

  it('an unchanged or busy document writes nothing, and does not use up the spacing', async () => {
    st().setDocument(makeShow(), null);
    const onBlur = focusLossAutosave(autosaveIfChanged, () => Date.now());
    onBlur();
    st().updatePackage(setTitle('edited'));
    st().setBusy({ label: 'Opening…', percent: 0 });
    onBlur();
    await settle();
    expect(writes()).toBe(0);
    st().setBusy(null);
    onBlur();
    await settle();
    expect(writes()).toBe(1);
  });

  it('writes of the timer do not count for the spacing', async () => {
    changedShow();
    const stop = startAutosaveTimer(autosaveIfChanged, AUTOSAVE_INTERVAL_MS);
    const onBlur = focusLossAutosave(autosaveIfChanged, () => Date.now());
    await vi.advanceTimersByTimeAsync(AUTOSAVE_INTERVAL_MS);
    expect(writes()).toBe(1);
    onBlur();
    await settle();
    expect(writes()).toBe(2);
    stop();
  });
});
