// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { documentStore } from '../frame/store/documentStore';
import { makeShow, setTitle } from '../frame/testing/fixtures';
import { settle, SNAPSHOT } from '../frame/testing/setup';
import { AppRoot } from './AppRoot';
import { CRASH_NOTE, CRASH_NOTE_PUT_ASIDE, crashDetailsText, ErrorBoundary } from './ErrorBoundary';
import { rootPage } from './rootTesting';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const st = () => documentStore.getState();

function Bomb() {
  const title = documentStore((s) => s.pkg?.show.title);
  if (title === 'boom') throw new Error('cell renderer failed');
  return null;
}

function crashApp() {
  const consoleError = vi.spyOn(console, 'error').mockImplementation(() => undefined);
  const view = render(
    <ErrorBoundary>
      <AppRoot />
      <Bomb />
    </ErrorBoundary>,
  );
  return { view, consoleError };
}

describe('crash screen', () => {
  it('puts a changed document aside before it takes over, and says so', async () => {
    const { host } = await rootPage();
    const { view, consoleError } = crashApp();
    await act(() => settle());
    act(() => st().setDocument(makeShow(), '/home/u/Documents/Hamlet.tessary'));
    act(() => st().updatePackage(setTitle('boom')));
    await vi.waitFor(() => expect(host.files.has(SNAPSHOT)).toBe(true));
    const snapshot = JSON.parse(host.text(SNAPSHOT)!);
    expect(snapshot).toMatchObject({ title: 'boom', filePath: '/home/u/Documents/Hamlet.tessary' });
    expect(view.container.querySelector('h1')!.textContent).toBe('SOMETHING BROKE');
    expect(view.container.querySelector('.qvn-crash-note')!.textContent).toBe(CRASH_NOTE_PUT_ASIDE);
    const details = view.container.querySelector('.qvn-crash-details')!.textContent!;
    expect(details.startsWith('cell renderer failed\n\n')).toBe(true);
    expect(details).toContain('Bomb');
    expect(consoleError.mock.calls.some((c) => c[0] === 'UI crashed')).toBe(true);
  });

  it('an unchanged document is not written, and the note is the plain one', async () => {
    const { host } = await rootPage();
    crashApp();
    await act(() => settle());
    act(() => st().setDocument(makeShow({ show: { title: 'boom' } }), null));
    await act(() => settle());
    expect(host.files.has(SNAPSHOT)).toBe(false);
    expect(document.querySelector('.qvn-crash-note')!.textContent).toBe(CRASH_NOTE);
  });

  it('after the crash the root is gone: no shortcuts, and closing no longer asks', async () => {
    const { host } = await rootPage();
    crashApp();
    await vi.waitFor(() => expect(host.listenerCount('close_requested')).toBe(1));
    act(() => st().setDocument(makeShow(), null));
    act(() => st().updatePackage(setTitle('boom')));
    await act(() => settle());
    expect(host.listenerCount('close_requested')).toBe(0);
    expect(host.listenerCount('file_drag')).toBe(0);
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'z', ctrlKey: true }));
    expect(st().pkg!.show.title).toBe('boom');
    expect(host.requestClose()).toBe(true);
  });

  it('COPY THE DETAILS puts the details text on the clipboard', async () => {
    await rootPage();
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    crashApp();
    act(() => st().setDocument(makeShow({ show: { title: 'boom' } }), null));
    fireEvent.click(document.querySelector('.qvn-crash button')!);
    expect(writeText).toHaveBeenCalledWith(document.querySelector('.qvn-crash-details')!.textContent);
  });
});

describe('crash details', () => {
  it('joins message, trace and the chain of views, leaving out the empty ones', () => {
    const e = new Error('bad');
    e.stack = '';
    expect(crashDetailsText(e, 'at Cell\nat Row')).toBe('bad\n\nat Cell\nat Row');
    expect(crashDetailsText('plain text', '')).toBe('plain text');
    const f = new Error('x');
    f.stack = 'Error: x\n    at f';
    expect(crashDetailsText(f, 'at View')).toBe('x\n\nError: x\n    at f\n\nat View');
  });
});
