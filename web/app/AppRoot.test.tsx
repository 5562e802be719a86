// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/react';
import type { FakeHost } from '../host/testing/fakeHost';
import { registerPhotoDropTarget } from '../frame/files/photoDrop';
import { uiPrefsStore } from '../frame/prefs/uiPrefsStore';
import { documentStore } from '../frame/store/documentStore';
import { unsavedPromptStore, type UnsavedAnswer } from '../frame/store/unsavedPromptStore';
import { setTitle } from '../frame/testing/fixtures';
import { callsOf, DOCUMENTS, settle, SNAPSHOT } from '../frame/testing/setup';
import { AppRoot } from './AppRoot';
import { HAMLET, key, rootPage } from './rootTesting';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const st = () => documentStore.getState();
const title = (host: FakeHost) => host.windows.get('main')?.title;

async function mount(options: Parameters<typeof rootPage>[0] = {}) {
  const page = await rootPage(options);
  const view = render(<AppRoot />);
  await act(() => settle());
  return { ...page, view };
}

async function openHamlet() {
  const { openDocument } = await import('../frame/files/documentCommands');
  await act(() => openDocument(HAMLET));
}

async function answerWhenAsked(answer: UnsavedAnswer) {
  await vi.waitFor(() => expect(unsavedPromptStore.getState().pending).not.toBeNull());
  act(() => unsavedPromptStore.getState().answer(answer));
}

describe('start-up', () => {
  it('opens a start-up path ending in .TESSARY in capitals', async () => {
    const path = `${DOCUMENTS}/HAMLET.TESSARY`;
    const page = await rootPage({ startupFile: path });
    page.host.files.set(path, page.host.files.get(HAMLET)!);
    render(<AppRoot />);
    // The first test of the file starts the packing code cold.
    await vi.waitFor(() => expect(st().filePath).toBe(path), { timeout: 15000 });
    expect(st().pkg!.show.title).toBe('Hamlet');
  });

  it('a start-up path ending in .txt opens nothing and shows nothing', async () => {
    const { host } = await mount({ startupFile: `${DOCUMENTS}/notes.txt` });
    await act(() => settle());
    expect(st()).toMatchObject({ pkg: null, error: null });
    expect(callsOf(host, 'file_read')).toHaveLength(0);
  });

  it('applies the stored theme and writes the normalised value back', async () => {
    await rootPage();
    localStorage.setItem('qvn-theme', 'sepia');
    render(<AppRoot />);
    await act(() => settle());
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
    expect(localStorage.getItem('qvn-theme')).toBe('dark');
  });

  it('a settings file the host set aside: defaults, and the window says so until dismissed', async () => {
    const page = await rootPage();
    const keptAs = '/home/u/.local/share/q/settings.json.damaged-1712000000000';
    page.host.damagedSettings.set('settings.json', { keptAs, reason: 'it is nested deeper than 256 levels' });
    render(<AppRoot />);
    await act(() => settle());
    expect(st().notice?.title).toBe('Settings set aside');
    expect(st().notice?.text).toContain('(it is nested deeper than 256 levels)');
    expect(st().notice?.text).toContain(keptAs);
    const { currentIdentity, listRecentFiles } = await import('../frame/settings');
    expect(currentIdentity().user).toBe('');
    expect(await listRecentFiles()).toEqual([]);
    // Heard once: the other users of the file open it without a second notice.
    act(() => st().setNotice(null));
    const { addRecentFile } = await import('../frame/settings');
    await act(() => addRecentFile(HAMLET).then(() => undefined));
    expect(st().notice).toBeNull();
    expect(callsOf(page.host, 'settings_open').length).toBeGreaterThan(1);
  });
});

describe('window title', () => {
  it('follows the document: none, opened, changed, closed', async () => {
    const { host } = await mount();
    await vi.waitFor(() => expect(callsOf(host, 'window_set_title').length).toBeGreaterThan(0));
    expect(title(host)).toBe('QUORVANE');
    await openHamlet();
    await vi.waitFor(() => expect(title(host)).toBe('Hamlet.tessary — QUORVANE'));
    act(() => st().updatePackage(setTitle('Macbeth')));
    await vi.waitFor(() => expect(title(host)).toBe('● Hamlet.tessary — QUORVANE'));
    act(() => st().closeDocument());
    await vi.waitFor(() => expect(title(host)).toBe('QUORVANE'));
  });

  it('a failing title call is ignored', async () => {
    const page = await rootPage();
    page.host.fail('window_set_title', 'no window');
    render(<AppRoot />);
    await act(() => settle());
    await openHamlet();
    expect(st().error).toBeNull();
  });
});

describe('close guard', () => {
  it('closes at once when nothing is changed', async () => {
    const { host } = await mount();
    await vi.waitFor(() => expect(host.listenerCount('close_requested')).toBe(1));
    await openHamlet();
    act(() => void host.requestClose());
    await vi.waitFor(() => expect(host.windows.has('main')).toBe(false));
    expect(unsavedPromptStore.getState().pending).toBeNull();
  });

  it('with changes: CANCEL keeps the window, CLOSE WITHOUT SAVING closes it', async () => {
    const { host } = await mount();
    await vi.waitFor(() => expect(host.listenerCount('close_requested')).toBe(1));
    await openHamlet();
    act(() => st().updatePackage(setTitle('edited')));
    act(() => void host.requestClose());
    await answerWhenAsked('cancel');
    await act(() => settle());
    expect(host.windows.has('main')).toBe(true);
    act(() => void host.requestClose());
    await answerWhenAsked('discard');
    await vi.waitFor(() => expect(host.windows.has('main')).toBe(false));
  });

  it('SAVE for a document without a path, then cancelling the save dialog, keeps the window', async () => {
    const { host } = await mount();
    await vi.waitFor(() => expect(host.listenerCount('close_requested')).toBe(1));
    await openHamlet();
    act(() => st().setDocument(st().pkg!, null));
    act(() => st().updatePackage(setTitle('edited')));
    host.saveDialogAnswers.push(null);
    act(() => void host.requestClose());
    await answerWhenAsked('save');
    await act(() => settle());
    expect(callsOf(host, 'dialog_save_file')).toHaveLength(1);
    expect(host.windows.has('main')).toBe(true);
    expect(st().dirty).toBe(true);
  });

  it('a second close request while the question is open leaves the window and the first question', async () => {
    const { host } = await mount();
    await vi.waitFor(() => expect(host.listenerCount('close_requested')).toBe(1));
    await openHamlet();
    act(() => st().updatePackage(setTitle('edited')));
    act(() => void host.requestClose());
    await vi.waitFor(() => expect(unsavedPromptStore.getState().pending).not.toBeNull());
    const first = unsavedPromptStore.getState().pending;
    act(() => void host.requestClose());
    await act(() => settle());
    expect(host.windows.has('main')).toBe(true);
    expect(unsavedPromptStore.getState().pending).toBe(first);
    await answerWhenAsked('discard');
    await vi.waitFor(() => expect(host.windows.has('main')).toBe(false));
  });
  it('SAVE closes only after the snapshot is removed, so the next start offers nothing', async () => {
    const { host } = await mount();
    await vi.waitFor(() => expect(host.listenerCount('close_requested')).toBe(1));
    await openHamlet();
    act(() => st().updatePackage(setTitle('edited')));
    const releaseRemove = host.hold('file_remove');
    act(() => void host.requestClose());
    await answerWhenAsked('save');
    await vi.waitFor(() => expect(st().dirty).toBe(false));
    await act(() => settle());
    expect(host.files.has(SNAPSHOT)).toBe(true);
    expect(host.windows.has('main')).toBe(true);
    releaseRemove();
    await vi.waitFor(() => expect(host.windows.has('main')).toBe(false));
    expect(host.files.has(SNAPSHOT)).toBe(false);
  });

  it('CLOSE WITHOUT SAVING leaves the snapshot for the next start', async () => {
    const { host } = await mount();
    await vi.waitFor(() => expect(host.listenerCount('close_requested')).toBe(1));
    await openHamlet();
    act(() => st().updatePackage(setTitle('edited')));
    act(() => void host.requestClose());
    await answerWhenAsked('discard');
    await vi.waitFor(() => expect(host.windows.has('main')).toBe(false));
    expect(host.text(SNAPSHOT)).toContain('edited');
  });
});

describe('drops', () => {
  it('marks the start screen drop zone while dragging, then opens the dropped document', async () => {
    const { host, view } = await mount();
    await vi.waitFor(() => expect(host.listenerCount('file_drag')).toBe(1));
    const zone = () => view.container.querySelector('.qvn-drop-zone')!;
    act(() => void host.emit('file_drag', { type: 'enter', paths: [HAMLET], position: { x: 1, y: 1 } }));
    expect(zone().textContent).toBe('DROP THE FILE TO OPEN');
    act(() => host.drop([`${DOCUMENTS}/notes.txt`, HAMLET]));
    expect(zone().textContent).toBe('DRAG .TESSARY / .PALLOMIR HERE');
    await vi.waitFor(() => expect(st().filePath).toBe(HAMLET));
  });

  it('a photo dropped while the photo target is registered goes there; the document is not opened', async () => {
    const { host } = await mount();
    await vi.waitFor(() => expect(host.listenerCount('file_drag')).toBe(1));
    const target = vi.fn();
    const unregister = registerPhotoDropTarget(target);
    act(() => host.drop([HAMLET, `${DOCUMENTS}/stage.jpg`]));
    await act(() => settle());
    unregister();
    expect(target).toHaveBeenCalledWith([`${DOCUMENTS}/stage.jpg`]);
    expect(st().pkg).toBeNull();
  });
});

describe('shortcuts', () => {
  it('undo and redo by keys; nothing happens while a save is running', async () => {
    const { host } = await mount();
    await openHamlet();
    act(() => st().updatePackage(setTitle('edited')));
    act(() => void window.dispatchEvent(key('z')));
    expect(st().pkg!.show.title).toBe('Hamlet');
    act(() => void window.dispatchEvent(key('y')));
    expect(st().pkg!.show.title).toBe('edited');

    const release = host.hold('file_write');
    act(() => void window.dispatchEvent(key('s')));
    await vi.waitFor(() => expect(st().busy).not.toBeNull());
    const undo = key('z');
    act(() => void window.dispatchEvent(undo));
    act(() => void window.dispatchEvent(key('o')));
    act(() => void window.dispatchEvent(key('S', { shiftKey: true })));
    expect(undo.defaultPrevented).toBe(true);
    expect(st().pkg!.show.title).toBe('edited');
    expect(callsOf(host, 'dialog_open_file')).toHaveLength(0);
    expect(callsOf(host, 'dialog_save_file')).toHaveLength(0);
    release();
    await vi.waitFor(() => expect(st().busy).toBeNull());
    expect(st().dirty).toBe(false);
    act(() => void window.dispatchEvent(key('z')));
    expect(st().pkg!.show.title).toBe('Hamlet');
  });

  it('while the question of Open waits, Ctrl+S, Ctrl+Z and Ctrl+Y act; the Open goes on after the answer', async () => {
    const { host } = await mount();
    await openHamlet();
    act(() => st().updatePackage(setTitle('one')));
    act(() => st().updatePackage(setTitle('two')));
    const { openDocument } = await import('../frame/files/documentCommands');
    const other = `${DOCUMENTS}/Other.tessary`;
    host.files.set(other, host.files.get(HAMLET)!);
    let opening!: Promise<void>;
    act(() => void (opening = openDocument(other)));
    await vi.waitFor(() => expect(unsavedPromptStore.getState().pending).not.toBeNull());
    const undo = key('z');
    act(() => void window.dispatchEvent(undo));
    expect(undo.defaultPrevented).toBe(true);
    expect(st().pkg!.show.title).toBe('one');
    act(() => void window.dispatchEvent(key('y')));
    expect(st().pkg!.show.title).toBe('two');
    act(() => void window.dispatchEvent(key('s')));
    await vi.waitFor(() => expect(st().dirty).toBe(false));
    expect(callsOf(host, 'file_write').length).toBeGreaterThan(0);
    // A second file command while the question is open is answered "cancel" and opens nothing.
    act(() => void window.dispatchEvent(key('o')));
    await act(() => settle());
    expect(st().filePath).toBe(HAMLET);
    expect(unsavedPromptStore.getState().pending).not.toBeNull();
    await answerWhenAsked('discard');
    await act(() => opening);
    expect(st().filePath).toBe(other);
  });

  it('Ctrl+wheel changes the popup zoom while a popup is open, else the table zoom', async () => {
    await mount();
    const wheel = (deltaY: number) => window.dispatchEvent(new WheelEvent('wheel', { deltaY, ctrlKey: true, cancelable: true }));
    act(() => void wheel(-1));
    expect(uiPrefsStore.getState()).toMatchObject({ tableZoom: 1.1, popupZoom: 1 });
    act(() => uiPrefsStore.getState().setPopupOpen(true));
    act(() => void wheel(1));
    expect(uiPrefsStore.getState()).toMatchObject({ tableZoom: 1.1, popupZoom: 0.9 });
  });
});

describe('removal', () => {
  it('takes off every listener, also those whose registration was still under way', async () => {
    const page = await rootPage();
    const view = render(<AppRoot />);
    view.unmount();
    await act(() => settle());
    expect(page.host.listenerCount('file_drag')).toBe(0);
    expect(page.host.listenerCount('close_requested')).toBe(0);
    window.dispatchEvent(key('='));
    expect(uiPrefsStore.getState().tableZoom).toBe(1);
  });
});
