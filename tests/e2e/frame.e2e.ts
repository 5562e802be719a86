// The application frame on the real program: the page start-up, the start
// screen stand-in, the compiled-in demo show and the stored theme.
import { describe, expect, it } from 'vitest';
import { makeFolders, removeFolders, startApp, type RunningApp } from './harness';
import { saveShot } from './input';

describe('application frame', () => {
  it('opens the demo show from the compiled-in assets, without a path', async () => {
    const app = await startApp({ readySelector: '.qvn-start' });
    try {
      const key = await app.run(() => document.querySelector('.qvn-demo-key')?.textContent ?? null);
      expect(key).toBe('DEMO SHOWWAITING FOR THE FOCUS CALL');
      await app.run(() => (document.querySelector('.qvn-demo-key') as HTMLButtonElement).click());
      const title = await app.waitFor(() => document.querySelector('.qvn-top-bar .qvn-bar-title')?.textContent ?? null);
      expect(title).toBe('Waiting For The Focus Call');
      expect(await app.run(() => document.querySelector('.qvn-error-box')?.textContent ?? null)).toBeNull();
      await app.run(() => (Array.from(document.querySelectorAll('[data-qvn-tab="fixtures"]')).find((b) => /^FIXTURES\d*$/.test(b.textContent ?? '')) as HTMLButtonElement).click());
      // The list holds the demo's twenty fixtures; the grid draws the rows in view (then a window beyond them), never a gap.
      const drawn = await app.waitFor(() => {
        const grid = document.querySelector('[data-qvn-entity="FIXTURE"] .qvn-tile-grid');
        const tiles = Array.from(document.querySelectorAll('[data-qvn-entity="FIXTURE"] .qvn-tile'));
        if (grid?.getAttribute('data-qvn-shown') !== '20' || tiles.length === 0) return null;
        const view = document.querySelector('[data-qvn-entity="FIXTURE"] .qvn-table-scroller')!.getBoundingClientRect();
        const last = tiles[tiles.length - 1].getBoundingClientRect();
        return { filled: tiles.length === 20 || last.bottom >= view.bottom };
      });
      expect(drawn?.filled).toBe(true);
      await saveShot(app, 'editor-dark');
      // The photos came through the packing worker as byte objects and show through object addresses.
      await app.run(() => (document.querySelector('[data-qvn-entity="FIXTURE"] [data-qvn-tile="0"] .qvn-photo-cell') as HTMLElement).click());
      const shown = await app.waitFor(() => {
        const imgs = Array.from(document.querySelectorAll<HTMLImageElement>('.qvn-frames-panel img'));
        return imgs.length > 0 && imgs.every((i) => i.complete && i.naturalWidth > 0) ? imgs.map((i) => [i.naturalWidth, i.naturalHeight]) : null;
      });
      // The large view and the four filled cells of the strip.
      expect(shown).toEqual([[960, 540], [960, 540], [960, 540], [960, 540], [960, 540]]);
      await saveShot(app, 'photos-dark');
    } finally {
      await app.close();
    }
  });

  it('keeps the theme switched on the start screen for the next run', async () => {
    const folders = makeFolders();
    const first = await startApp({ folders, readySelector: '.qvn-start' });
    try {
      expect(await first.run(() => document.documentElement.getAttribute('data-theme'))).toBe('dark');
      await saveShot(first, 'start-dark');
      await first.run(() => (document.querySelector('.qvn-theme-key') as HTMLButtonElement).click());
      expect(await first.run(() => document.documentElement.getAttribute('data-theme'))).toBe('light');
      // Closed straight after the switch: the program's end puts local storage on disk.
    } finally {
      await first.close();
    }
    const second = await startApp({ folders, readySelector: '.qvn-start' });
    try {
      expect(await second.run(() => document.documentElement.getAttribute('data-theme'))).toBe('light');
      expect(await second.run(() => localStorage.getItem('qvn-theme'))).toBe('light');
      if (process.env.QVN_SCREENSHOT_DIR) {
        await saveShot(second, 'start-light');
        await second.run(() => (document.querySelector('.qvn-demo-key') as HTMLButtonElement).click());
        await second.waitFor(() => document.querySelector('.qvn-top-bar .qvn-bar-title'));
        await saveShot(second, 'editor-light');
      }
    } finally {
      await second.close();
      removeFolders(folders);
    }
  });
});
