// A settings file that breaks the reader (nested 300,000 deep under
// recentFiles) on the real program: it starts with defaults, says so, and
// keeps the damaged file under another name; page code cannot turn the
// settings service on other files of the application data folder.
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { makeFolders, removeFolders, startApp, type AppFolders, type PageWindow, type RunningApp, startScreenAtRest } from './harness';
import { clickOn, saveShot } from './input';
import { prepareWindow, xdo } from './xwindow';

const DEEP = 300000;
const deepSettings = `{"recentFiles":${'['.repeat(DEEP)}${']'.repeat(DEEP)},"identity":{"user":"Ann"}}`;
const dataFolder = (f: AppFolders) => join(f.dataHome, 'com.drobnic.quorvane.desktop');
const kept = (f: AppFolders) => readdirSync(dataFolder(f)).filter((n) => n.startsWith('settings.json.damaged-'));

function plant(f: AppFolders, name: string, text: string): string {
  mkdirSync(dataFolder(f), { recursive: true });
  const path = join(dataFolder(f), name);
  writeFileSync(path, text);
  return path;
}


const notice = (app: RunningApp) =>
  app.waitFor(() => {
    const box = document.querySelector('.qvn-notice-box');
    return box ? { title: box.querySelector('.qvn-notice-title')!.textContent, text: box.querySelector('.qvn-notice-text')!.textContent } : null;
  });

describe('a settings file nested too deep', () => {
  it('the program starts with defaults, says so, and keeps the file aside; the next start is plain', async () => {
    const folders = makeFolders();
    plant(folders, 'settings.json', deepSettings);
    try {
      const app = await startApp({ folders, readySelector: '.qvn-start' });
      try {
        const said = (await notice(app))!;
        expect(said.title).toBe('Settings set aside');
        expect(said.text).toContain('(it is nested deeper than 256 levels)');
        const aside = kept(folders);
        expect(aside).toHaveLength(1);
        expect(said.text).toContain(join(dataFolder(folders), aside[0]));
        // Nothing of it lost, nothing of it used.
        expect(readFileSync(join(dataFolder(folders), aside[0]), 'utf8')).toBe(deepSettings);
        expect(await app.run(() => document.querySelectorAll('.qvn-recent-entry').length)).toBe(0);
        expect(app.programPid()).not.toBeNull();
        // The settings work again: the program's page stores and reads a value.
        const stored = await app.run(async () => {
          const q = (window as unknown as PageWindow).__QVN__;
          const h = (await q.invoke('plugin:store|settings_open', { name: 'settings.json' })) as number;
          await q.invoke('plugin:store|settings_set', { handle: h, key: 'lastSaveDir', value: '/home/x' });
          return q.invoke('plugin:store|settings_get', { handle: h, key: 'lastSaveDir' });
        });
        expect(stored).toEqual({ value: '/home/x' });

        await prepareWindow(app);
        // The X pointer off the window: over a key it would bring up that key's tooltip.
        xdo(app, 'mousemove', '--sync', '1590', '990');
        await startScreenAtRest(app);
        await saveShot(app, 'settings-set-aside-dark');
        await clickOn(app, '.qvn-theme-key');
        await app.waitFor(() => document.documentElement.getAttribute('data-theme') === 'light');
        expect((await notice(app))!.title).toBe('Settings set aside');
        await startScreenAtRest(app);
        await saveShot(app, 'settings-set-aside-light');
        // A click puts the notice away.
        await clickOn(app, '.qvn-notice-box');
        await app.waitFor(() => document.querySelector('.qvn-notice-box') === null);
      } finally {
        await app.close();
      }
      expect(JSON.parse(readFileSync(join(dataFolder(folders), 'settings.json'), 'utf8'))).toMatchObject({ lastSaveDir: '/home/x' });

      const again = await startApp({ folders, readySelector: '.qvn-start' });
      try {
        // Once the page has read the settings, nothing is said and nothing more set aside.
        await again.waitFor(() => document.querySelector('.qvn-start') !== null);
        expect(await again.run(async () => {
          const q = (window as unknown as PageWindow).__QVN__;
          const h = await q.invoke('plugin:store|settings_open', { name: 'settings.json' });
          return typeof h === 'number' ? q.invoke('plugin:store|settings_get', { handle: h, key: 'lastSaveDir' }) : h;
        })).toEqual({ value: '/home/x' });
        expect(await again.run(() => document.querySelector('.qvn-notice-box') === null)).toBe(true);
        expect(kept(folders)).toHaveLength(1);
      } finally {
        await again.close();
      }
    } finally {
      removeFolders(folders);
    }
  }, 180000);

  it('page code that plants a deep file and opens it as settings is refused; the program stays', async () => {
    const folders = makeFolders();
    try {
      const app = await startApp({ folders, readySelector: '.qvn-start' });
      const junk = `{"junk":${'['.repeat(DEEP)}${']'.repeat(DEEP)}}`;
      try {
        const outcome = await app.run(async (text: string) => {
          const q = (window as unknown as PageWindow).__QVN__;
          const folder = (await q.invoke('plugin:path|folder_path', { kind: 'appData' })) as string;
          const path = (await q.invoke('plugin:path|path_join', { folder, name: 'autosave.json' })) as string;
          await q.invokeBinary('plugin:fs|file_write', { path }, new TextEncoder().encode(text));
          const open = await q.invoke('plugin:store|settings_open', { name: 'autosave.json' }).then(
            (h) => q.invoke('plugin:store|settings_get', { handle: h, key: 'junk' }).then(() => 'read'),
            (e) => String(e),
          );
          return { path, open };
        }, junk);
        expect(outcome.open).toBe("the settings file name autosave.json is not one of the program's settings files");
        expect(outcome.path).toBe(join(dataFolder(folders), 'autosave.json'));
        // Still alive, and the planted file is as it was written.
        expect(readFileSync(outcome.path, 'utf8')).toBe(junk);
        expect(app.programPid()).not.toBeNull();
      } finally {
        await app.close();
      }
    } finally {
      removeFolders(folders);
    }
  }, 180000);
});
