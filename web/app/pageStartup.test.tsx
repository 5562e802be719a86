// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act } from '@testing-library/react';

const print = vi.hoisted(() => ({ runPrintWindow: vi.fn(() => Promise.resolve()) }));
const geometry = vi.hoisted(() => ({ restoreWindowGeometry: vi.fn(() => Promise.resolve()) }));

vi.mock('../print/printPage', async (original) => ({ ...(await original<object>()), runPrintWindow: print.runPrintWindow }));
vi.mock('../frame/geometry/windowGeometry', async (original) => ({ ...(await original<object>()), restoreWindowGeometry: geometry.restoreWindowGeometry }));

import { startPage } from './pageStartup';
import { rootPage } from './rootTesting';
import { PAGE_STOPPED_NOTICE } from './pageStopped';
import { documentStore } from '../frame/store/documentStore';

afterEach(() => {
  vi.clearAllMocks();
  history.replaceState(null, '', '/');
});

describe('page start-up', () => {
  it('a "sheet" address makes the print page and starts nothing else', async () => {
    await rootPage({ label: 'print' });
    history.replaceState(null, '', '/index.html?sheet=%2Ftmp%2Fsheet.html&paper=A4');
    const root = document.createElement('div');
    startPage(root);
    // The print page's own code is fetched only here.
    await vi.waitFor(() => expect(print.runPrintWindow).toHaveBeenCalledWith('/tmp/sheet.html'));
    expect(geometry.restoreWindowGeometry).not.toHaveBeenCalled();
    expect(root.childElementCount).toBe(0);
  });

  it('a "sheet" address in the main window starts the application and reads no file', async () => {
    const { host } = await rootPage();
    history.replaceState(null, '', '/index.html?sheet=%2Fhome%2Fu%2FDocuments%2FHamlet.tessary&paper=A4');
    const root = document.createElement('div');
    document.body.appendChild(root);
    await act(async () => startPage(root));
    expect(print.runPrintWindow).not.toHaveBeenCalled();
    expect(root.querySelector('.qvn-start')).not.toBeNull();
    expect(host.calls.filter((c) => c.cmd.endsWith('|file_read') || c.cmd.endsWith('|file_remove'))).toEqual([]);
    root.remove();
  });

  it('an empty "sheet" value starts the application', async () => {
    await rootPage();
    history.replaceState(null, '', '/index.html?sheet=');
    const root = document.createElement('div');
    document.body.appendChild(root);
    await act(async () => startPage(root));
    expect(print.runPrintWindow).not.toHaveBeenCalled();
    expect(geometry.restoreWindowGeometry).toHaveBeenCalledTimes(1);
    expect(root.querySelector('.qvn-start')).not.toBeNull();
    root.remove();
  });

  it('after the shell restarted a stopped page: the notice, and the address without its parameter', async () => {
    await rootPage();
    history.replaceState(null, '', '/index.html?stopped=1#x');
    const root = document.createElement('div');
    document.body.appendChild(root);
    await act(async () => startPage(root));
    expect(documentStore.getState().notice).toEqual(PAGE_STOPPED_NOTICE);
    expect(`${location.pathname}${location.search}${location.hash}`).toBe('/index.html#x');
    documentStore.getState().setNotice(null);
    await act(async () => startPage(document.createElement('div')));
    expect(documentStore.getState().notice).toBeNull();
    root.remove();
  });
});
