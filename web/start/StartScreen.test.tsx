// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { writeAutosave } from '../frame/files/autosave';
import { documentStore } from '../frame/store/documentStore';
import { makeShow } from '../frame/testing/fixtures';
import { freshPage, settingsOf, settle, SNAPSHOT } from '../frame/testing/setup';
import type { FakeHost } from '../host/testing/fakeHost';
import { BUILD_COMMIT } from '../document';
import { uiPrefsStore } from '../frame/prefs/uiPrefsStore';
import { loadStartDialogs, resetStartRevealForTests, StartScreen } from './StartScreen';

let host: FakeHost;
beforeEach(() => {
  ({ host } = freshPage());
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

async function show(dropActive = false) {
  const view = render(<StartScreen dropActive={dropActive} />);
  await act(() => settle());
  return view;
}

// The dialogs load on first use. Fetched once ahead here (a busy machine can take
// longer than a test's time to transform them); a test still waits for its dialog.
const LOADED = { timeout: 10000 };
beforeAll(() => loadStartDialogs(), 120000);

describe('start screen', () => {
  it('shows the drop zone in the accent colours while files are dragged over the window', async () => {
    const view = await show();
    const zone = () => view.container.querySelector('.qvn-drop-zone') as HTMLElement;
    expect(zone().textContent).toBe('DRAG .TESSARY / .PALLOMIR HERE');
    expect(zone().style.border).toContain('var(--line2)');
    view.rerender(<StartScreen dropActive />);
    expect(zone().textContent).toBe('DROP THE FILE TO OPEN');
    expect(zone().style.border).toContain('var(--acc-tx)');
    expect(zone().style.background).toBe('var(--acc-dim)');
  });

  it('offers the compiled-in demo under its name', async () => {
    const view = await show();
    const key = view.container.querySelector('.qvn-demo-key') as HTMLElement;
    expect(key.textContent).toBe('DEMO SHOWWAITING FOR THE FOCUS CALL');
    expect(key.title).toBe('Open the show bundled with the app');
  });

  it('lists the recent files and removes one from the list only', async () => {
    settingsOf(host).set('recentFiles', ['/home/u/Documents/A.tessary', '/home/u/Documents/B.tessary']);
    const view = await show();
    const names = () => Array.from(view.container.querySelectorAll('.qvn-recent-entry')).map((e) => e.firstChild!.textContent);
    expect(names()).toEqual(['A.tessary', 'B.tessary']);
    fireEvent.click(view.getAllByTitle('Remove from list')[0]);
    await act(() => settle());
    expect(names()).toEqual(['B.tessary']);
    expect(settingsOf(host).get('recentFiles')).toEqual(['/home/u/Documents/B.tessary']);
  });

  it('offers unsaved work; RESTORE opens it changed, DISCARD drops the snapshot', async () => {
    await writeAutosave(makeShow({ show: { title: 'Put aside' } }), null);
    let view = await show();
    expect(view.container.querySelector('.qvn-restore-strip')!.textContent).toContain('PUT ASIDE · text only, never saved to a file');
    fireEvent.click(view.getByText('RESTORE'));
    await act(() => settle());
    expect(documentStore.getState()).toMatchObject({ dirty: true });
    expect(documentStore.getState().pkg!.show.title).toBe('Put aside');
    // The restored work stays put aside until it is saved.
    expect(JSON.parse(host.text(SNAPSHOT)!).pkg.show.title).toBe('Put aside');

    cleanup();
    documentStore.getState().closeDocument();
    await writeAutosave(makeShow(), null);
    view = await show();
    fireEvent.click(view.getByText('DISCARD'));
    await act(() => settle());
    expect(view.container.querySelector('.qvn-restore-strip')).toBeNull();
    expect(host.files.has(SNAPSHOT)).toBe(false);
  });

  it('offers the work of every program, newest first, named by the show each holds; DISCARD drops only its own', async () => {
    const six = [null, null, null, null, null, null];
    const other = (title: string, at: string) =>
      JSON.stringify({ at, filePath: null, title: 'the title line', pkg: makeShow({ show: { title, photos: six } }), photoBytes: {}, owner: 'another-run' });
    host.putFile(SNAPSHOT, other('Older work', '2026-03-01T10:00:00.000Z'));
    host.putFile(SNAPSHOT.replace('autosave.json', 'autosave-2.json'), other('Newer work', '2026-03-02T10:00:00.000Z'));
    const view = await show();
    const strips = () => Array.from(view.container.querySelectorAll('.qvn-restore-strip')).map((e) => e.textContent);
    expect(strips().map((t) => /^.*?(OLDER|NEWER) WORK/.exec(t!)?.[1])).toEqual(['NEWER', 'OLDER']);
    fireEvent.click(view.getAllByText('DISCARD')[1]);
    await act(() => settle());
    expect(strips()).toHaveLength(1);
    expect(host.files.has(SNAPSHOT)).toBe(false);
    expect(host.files.has(SNAPSHOT.replace('autosave.json', 'autosave-2.json'))).toBe(true);
  });

  it('sets a damaged snapshot aside and says so in the notice', async () => {
    host.putFile(SNAPSHOT, '{"at":"2026-03-02T10:00:00.000Z","pkg":{"show":');
    const view = await show();
    expect(view.container.querySelector('.qvn-restore-strip')).toBeNull();
    expect(documentStore.getState().notice?.title).toBe('Unsaved work set aside');
    expect(host.files.has(SNAPSHOT)).toBe(false);
  });
});

describe('start screen: zoom, reveal and dialogs', () => {
  beforeEach(() => {
    resetStartRevealForTests();
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 900 });
    Object.defineProperty(window, 'innerHeight', { configurable: true, value: 600 });
    uiPrefsStore.getState().setOpenZoom(null);
  });

  const column = (v: { container: HTMLElement }) => v.container.querySelector<HTMLElement>('.qvn-start-column')!;

  it('follows the window at 900 × 600; A+ starts from the automatic factor; the label goes back to AUTO', async () => {
    const view = await show();
    expect(Number(column(view).style.zoom)).toBeCloseTo(0.8333, 3);
    expect(view.getByTitle('Size follows the window').textContent).toBe('AUTO');
    fireEvent.click(view.getByTitle('Larger'));
    expect(view.getByTitle('Back to window size').textContent).toBe('93%');
    expect(localStorage.getItem('qvn-open-zoom')).toBe('0.93');
    fireEvent.click(view.getByTitle('Back to window size'));
    expect(view.getByTitle('Size follows the window').textContent).toBe('AUTO');
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 1300 });
    Object.defineProperty(window, 'innerHeight', { configurable: true, value: 900 });
    act(() => void window.dispatchEvent(new Event('resize')));
    expect(Number(column(view).style.zoom)).toBeCloseTo(1.25, 6);
    fireEvent.click(view.getByTitle('Smaller'));
    expect(view.getByTitle('Back to window size').textContent).toBe('115%');
  });

  it.each([
    [0.5, 'Smaller', '50%'],
    [2.5, 'Larger', '250%'],
  ])('at %f, %s stays at %s', async (zoom, key, label) => {
    uiPrefsStore.getState().setOpenZoom(zoom);
    const view = await show();
    fireEvent.click(view.getByTitle(key));
    expect(view.getByTitle('Back to window size').textContent).toBe(label);
  });

  it('plays the reveal on the first showing of the page only', async () => {
    vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockReturnValue(400);
    const first = await show();
    const rising = (v: { container: HTMLElement }) =>
      [...v.container.querySelectorAll<HTMLElement>('.qvn-intro')].map((e) => e.style.animationDelay);
    expect(rising(first)).toEqual(['2300ms', '2450ms', '2560ms', '2650ms']);
    expect(first.container.querySelector('.qvn-logo')!.className).toContain('vq-play');
    cleanup();
    const again = await show();
    expect(rising(again)).toEqual([]);
    expect(again.container.querySelector('.qvn-logo')!.className).not.toContain('vq-play');
  });

  it('? opens the help at its first topic, the version line at ABOUT; closing forgets the topic', async () => {
    const view = await show();
    fireEvent.click(view.getByTitle('Help — what the app can do'));
    // The help loads on its first opening.
    expect((await view.findByRole('dialog', { name: 'HELP' }, LOADED)).querySelector('h2')!.textContent).toBe('WHAT THIS IS');
    fireEvent.click(view.getByText('KEYBOARD'));
    expect(view.getByRole('dialog').querySelectorAll('tr')).toHaveLength(8);
    fireEvent.click(view.getByTitle('Close'));
    expect(view.queryByRole('dialog')).toBeNull();
    fireEvent.click(view.getByTitle('About, privacy policy and support'));
    await view.findByRole('dialog', {}, LOADED);
    expect(view.getAllByRole('dialog')).toHaveLength(1);
    expect(view.getByRole('dialog').querySelector('h2')!.textContent).toBe('ABOUT');
    expect(view.getByRole('dialog').textContent).toContain(BUILD_COMMIT);
  });

  it('IMPORT opens its popup and changes nothing', async () => {
    const view = await show();
    fireEvent.click(view.getByText('IMPORT'));
    expect(await view.findByRole('dialog', { name: 'IMPORT FROM CONSOLE' }, LOADED)).toBeTruthy();
    expect(view.getByText('Which console is the show on?')).toBeTruthy();
    fireEvent.click(view.getByTitle('Close'));
    expect(view.queryByRole('dialog')).toBeNull();
    expect(documentStore.getState().pkg).toBeNull();
  });

  it('a show made by IMPORT opens changed, with no file and nothing to undo', async () => {
    const xml = readFileSync(join(__dirname, '../import/readers/fixtures/ma2-patch.xml'));
    host.putFile('/home/u/stick/rig.xml', new Uint8Array(xml));
    host.openDialogAnswers.push('/home/u/stick/rig.xml');
    const view = await show();
    fireEvent.click(view.getByText('IMPORT'));
    fireEvent.click(await view.findByText('grandMA2 / MA3', {}, LOADED));
    fireEvent.click(view.getByText('CHOOSE FILE…'));
    const main = await view.findByText('IMPORT', { selector: '.qvn-import-card button' }, LOADED);
    fireEvent.click(main);
    await act(() => settle());
    const st = documentStore.getState();
    expect(st.pkg?.fixtures.length).toBeGreaterThan(0);
    expect({ dirty: st.dirty, filePath: st.filePath, undo: st.undoStack.length }).toEqual({ dirty: true, filePath: null, undo: 0 });
  });
});
