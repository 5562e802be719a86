// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';

const geometry = vi.hoisted(() => ({ restoreWindowGeometry: vi.fn(() => Promise.resolve()) }));
const shadows = vi.hoisted(() => ({ installKeyShadowsLater: vi.fn() }));
vi.mock('../frame/geometry/windowGeometry', async (original) => ({ ...(await original<object>()), restoreWindowGeometry: geometry.restoreWindowGeometry }));
vi.mock('../styles/keyShadowsLater', () => shadows);

import { BOOT_ATTRIBUTE, BOOT_DONE_EVENT } from './firstFrame';
import { bootPage } from './pageBoot';
import { rootPage } from './rootTesting';

afterEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
  document.documentElement.removeAttribute(BOOT_ATTRIBUTE);
});

describe("the page's module", () => {
  it('puts the window back at once, and draws the application only once the first frame is up', async () => {
    await rootPage();
    document.body.innerHTML = '<div id="root"></div>';
    document.documentElement.setAttribute(BOOT_ATTRIBUTE, 'waiting');
    bootPage();
    expect(geometry.restoreWindowGeometry).toHaveBeenCalledTimes(1);
    // The application's chunk would have loaded by now.
    await import('./pageStartup');
    await new Promise((r) => setTimeout(r, 20));
    expect(document.querySelector('[data-qvn-root]')).toBeNull();
    document.documentElement.setAttribute(BOOT_ATTRIBUTE, 'done');
    document.dispatchEvent(new Event(BOOT_DONE_EVENT));
    await vi.waitFor(() => expect(document.querySelector('[data-qvn-root] .qvn-start')).not.toBeNull());
    expect(shadows.installKeyShadowsLater).toHaveBeenCalledTimes(1);
    expect(geometry.restoreWindowGeometry).toHaveBeenCalledTimes(1);
  });

  it('draws the application at once where no boot is waiting', async () => {
    await rootPage();
    document.body.innerHTML = '<div id="root"></div>';
    bootPage();
    await vi.waitFor(() => expect(document.querySelector('[data-qvn-root] .qvn-start')).not.toBeNull());
  });
});
