// What the configured main window does on the real program under a window
// manager: its icon reaches the X server, the title bar offers maximise and
// minimise, and the page's local storage lies in the application data folder
// (a store an earlier version left in the cache folder is taken over once).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, renameSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { makeFolders, removeFolders, startApp, type AppFolders, type RunningApp } from './harness';
import { mainWindow } from './xwindow';

const ID = 'com.drobnic.quorvane.desktop';
const newStore = (f: AppFolders) => join(f.dataHome, ID, 'webkit');
const oldStore = (f: AppFolders) => join(f.cacheHome, ID, 'webkit');

const x = (app: RunningApp, ...args: string[]) =>
  execFileSync(args[0], args.slice(1), { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 }).toString().trim();


/** Writes a value to local storage and closes the program, whose end puts it on disk. */
async function remember(folders: AppFolders, value: string): Promise<void> {
  const app = await startApp({ folders });
  try {
    await app.run((v: string) => localStorage.setItem('qvn-theme', v), value);
  } finally {
    await app.close();
  }
}

describe('main window settings', () => {
  it('shows the program icon and offers maximise and minimise', async () => {
    const app = await startApp({ windowManager: true });
    try {
      const win = await mainWindow(app);
      // _NET_WM_ICON: width, height, then the pixels as ARGB; the 32-pixel icon comes first.
      const icon = x(app, 'xprop', '-id', win, '-notype', '-f', '_NET_WM_ICON', '32c', '=$0+', '_NET_WM_ICON');
      const values = icon.slice(icon.indexOf('=') + 1).split(',').map((v) => Number(v.trim()));
      expect(values.slice(0, 2)).toEqual([32, 32]);
      const pixels = values.slice(2, 2 + 32 * 32);
      expect(pixels).toHaveLength(1024);
      const argb = (px: number, py: number) => (pixels[py * 32 + px] >>> 0).toString(16).padStart(8, '0');
      expect(argb(0, 0).slice(0, 2)).toBe('00'); // the clear corner
      expect(argb(16, 27)).toBe('ffe2e2e2'); // the initial's ring
      expect(argb(16, 6)).toBe('ffe8a33d'); // the upright ray
      const actions = x(app, 'xprop', '-id', win, '_NET_WM_ALLOWED_ACTIONS');
      expect(actions).toMatch(/_NET_WM_ACTION_MAXIMIZE_HORZ/);
      expect(actions).toMatch(/_NET_WM_ACTION_MINIMIZE/);
      x(app, 'wmctrl', '-i', '-r', win, '-b', 'add,maximized_vert,maximized_horz');
      await app.waitFor(() => window.innerWidth > 1280);
    } finally {
      await app.close();
    }
  });

  it('keeps local storage in the application data folder, not in the cache', async () => {
    const folders = makeFolders();
    try {
      await remember(folders, 'light');
      expect(existsSync(newStore(folders))).toBe(true);
      expect(existsSync(oldStore(folders))).toBe(false);
      // A cache cleaner empties the cache folder: the preference stays.
      for (const name of readdirSync(folders.cacheHome)) execFileSync('rm', ['-rf', join(folders.cacheHome, name)]);
      const app = await startApp({ folders });
      try {
        expect(await app.run(() => localStorage.getItem('qvn-theme'))).toBe('light');
      } finally {
        await app.close();
      }
    } finally {
      removeFolders(folders);
    }
  });

  it('takes over a store that an earlier version left in the cache folder, once', async () => {
    const folders = makeFolders();
    try {
      await remember(folders, 'light');
      // Put it where earlier versions kept it.
      mkdirSync(dirname(oldStore(folders)), { recursive: true });
      renameSync(newStore(folders), oldStore(folders));
      const app = await startApp({ folders });
      try {
        expect(await app.run(() => localStorage.getItem('qvn-theme'))).toBe('light');
      } finally {
        await app.close();
      }
      expect(existsSync(newStore(folders))).toBe(true);
      expect(existsSync(oldStore(folders))).toBe(false);
    } finally {
      removeFolders(folders);
    }
  });
});
