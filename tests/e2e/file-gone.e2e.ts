// A show whose file goes while it is open (deleted, its folder renamed, its
// disk unmounted) on the real program: SAVE and SAVE AS still write every
// photo, from what the program read; a program killed with unsaved work of
// such a show says at the next start, before RESTORE, that its photos are
// gone, and says it again once restored. And a recent-files list with
// entries that are not paths still reaches the start screen.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { parsePackage } from '../../web/package';
import { makeFolders, removeFolders, startApp, startScreenAtRest, until, type AppFolders, type RunningApp } from './harness';
import { chord, clickOn, KEY, saveShot, typeKeys } from './input';
import { showFile, userWithDocuments } from './shows';
import { answerDialog, mainWindow, prepareWindow, xdo } from './xwindow';

const PHOTOS = 12;

/** The title and a hash of every photo a file holds, read by the package reader (which checks every entry). */
async function contentOf(bytes: Uint8Array): Promise<{ title: string; photos: string[] }> {
  const pkg = await parsePackage(bytes, { warn: () => undefined, onMissingPhoto: (m) => { throw new Error(`photo missing: ${m.entry}`); } });
  const photos: string[] = [];
  for (const f of pkg.fixtures) for (const p of f.photos) if (p?.blob) photos.push(createHash('sha256').update(new Uint8Array(await p.blob.arrayBuffer())).digest('hex'));
  return { title: String(pkg.show.title), photos };
}

const errorLine = (app: RunningApp) => app.run(() => document.querySelector('.qvn-error-box')?.textContent ?? null);
const notBusy = (app: RunningApp) => app.waitFor(() => !document.querySelector('.qvn-busy'));

/** Types a new title into the show's title field with real keys. */
async function retitle(app: RunningApp, title: string): Promise<void> {
  await clickOn(app, 'input.qvn-show-title');
  await chord(app, [KEY.control], 'a');
  await typeKeys(app, title, KEY.tab);
  await app.waitFor((t: string) => document.querySelector<HTMLInputElement>('input.qvn-show-title')?.value === t, {}, title);
}

/** Waits for a save's end: the file written, or the error line. */
async function saveEnds(app: RunningApp, path: string): Promise<string | null> {
  await until(async () => existsSync(path) || (await errorLine(app)) !== null, `the save to ${path} to end`);
  await notBusy(app);
  return errorLine(app);
}

interface Road {
  name: string;
  /** The folder the show lies in, made ready. */
  place(f: AppFolders & { documents: string }): string;
  /** The show's file goes. */
  go(dir: string): void;
  /** After it went, a save to the same path finds its folder. */
  folderStays: boolean;
  cleanUp(dir: string): void;
}

const mounted = (dir: string) => execFileSync('findmnt', ['-n', '-o', 'TARGET', '--mountpoint', dir], { encoding: 'utf8' }).trim() !== '';

const ROADS: Road[] = [
  {
    name: 'deleted',
    place: (f) => f.documents,
    go: (dir) => rmSync(join(dir, 'Deleted.tessary')),
    folderStays: true,
    cleanUp: () => undefined,
  },
  {
    name: 'its folder renamed',
    place: (f) => {
      const dir = join(f.documents, 'Act 1');
      mkdirSync(dir, { recursive: true });
      return dir;
    },
    go: (dir) => renameSync(dir, `${dir} (old ${Date.now()})`),
    folderStays: false,
    cleanUp: () => undefined,
  },
  {
    name: 'its disk unmounted',
    place: (f) => {
      const dir = join(f.documents, 'Stick');
      mkdirSync(dir, { recursive: true });
      const image = join(f.home, `stick-${Date.now()}.img`);
      execFileSync('truncate', ['-s', '32M', image]);
      execFileSync('mkfs.ext4', ['-q', '-F', image]);
      execFileSync('mount', ['-o', 'loop', image, dir]);
      return dir;
    },
    // Lazily, as a pulled stick: the program holds nothing open there.
    go: (dir) => execFileSync('umount', ['-l', dir]),
    folderStays: true,
    cleanUp: (dir) => {
      try {
        if (mounted(dir)) execFileSync('umount', ['-l', dir]);
      } catch {
        // already gone
      }
    },
  },
];

async function openShow(folders: AppFolders, path: string, title: string): Promise<RunningApp> {
  const app = await startApp({ folders, args: [path], windowManager: true, readySelector: 'input.qvn-show-title' });
  await app.waitFor(() => (document.querySelector('input.qvn-show-title') && !document.querySelector('.qvn-busy') ? true : null));
  expect(await app.run(() => document.querySelector<HTMLInputElement>('input.qvn-show-title')!.value)).toBe(title);
  return app;
}

describe('a show whose file is gone', () => {
  it.each(ROADS)('$name: SAVE and SAVE AS write every photo; killed unsaved work says its photos are gone before RESTORE', async (road) => {
    const folders = userWithDocuments();
    const dir = road.place(folders);
    const path = join(dir, 'Deleted.tessary');
    const original = await showFile('Deleted', PHOTOS, 96 * 1024);
    const photos = (await contentOf(original)).photos;
    expect(photos).toHaveLength(PHOTOS);
    try {
      // SAVE, then SAVE AS, with the file gone under the open show.
      writeFileSync(path, original);
      let app = await openShow(folders, path, 'Deleted');
      try {
        await retitle(app, 'Saved after it went');
        road.go(dir);
        expect(existsSync(path)).toBe(false);
        await clickOn(app, 'button', 'SAVE');
        const saveError = await saveEnds(app, path);
        if (road.folderStays) {
          expect(saveError).toBeNull();
          expect(await contentOf(readFileSync(path))).toEqual({ title: 'Saved after it went', photos });
          // Gone again, the file just written: SAVE AS must not need it either.
          rmSync(path);
        } else {
          // No folder to save into: a plain failure, and nothing claimed.
          expect(saveError).toMatch(/No such file or directory|forbidden path/);
          expect(saveError).not.toContain('cannot read');
        }
        await retitle(app, 'Saved as elsewhere');
        const elsewhere = join(folders.documents, 'Kept', 'Saved as.tessary');
        mkdirSync(join(folders.documents, 'Kept'));
        if (saveError !== null) {
          await clickOn(app, '.qvn-error-box');
          await app.waitFor(() => document.querySelector('.qvn-error-box') === null);
        }
        await clickOn(app, 'button', 'SAVE AS');
        await answerDialog(app, 'Save File', ['key', 'ctrl+a'], ['type', '--delay', '10', elsewhere], ['key', 'Return']);
        expect(await saveEnds(app, elsewhere)).toBeNull();
        expect(await contentOf(readFileSync(elsewhere))).toEqual({ title: 'Saved as elsewhere', photos });
      } finally {
        await app.close();
      }

      // Unsaved work of a show whose file went, and a program that dies.
      road.cleanUp(dir);
      const again = road.place(folders);
      writeFileSync(join(again, 'Deleted.tessary'), original);
      app = await openShow(folders, join(again, 'Deleted.tessary'), 'Deleted');
      try {
        await retitle(app, 'Not saved');
        road.go(again);
        const win = await mainWindow(app);
        xdo(app, 'windowactivate', '--sync', win);
        execFileSync('wmctrl', ['-i', '-c', win], { env: { ...process.env, DISPLAY: app.display } });
        expect(await app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent)).toBe('UNSAVED CHANGES');
        process.kill(app.programPid()!, 'SIGKILL');
        await until(() => app.programPid() === null, 'the killed program to end');
      } finally {
        await app.close();
      }

      app = await startApp({ folders, windowManager: true, readySelector: '.qvn-start[data-qvn-snapshot-looked="true"]' });
      try {
        const strip = await app.run(() => ({
          sub: document.querySelector('.qvn-restore-strip span:nth-child(2)')?.textContent ?? null,
          missing: document.querySelector('.qvn-restore-missing')?.textContent ?? null,
        }));
        expect(strip.sub).toBe('NOT SAVED · the saved file cannot be read');
        expect(strip.missing).toBe(`ALL ${PHOTOS} PHOTOS WILL BE MISSING: THE FILE IS GONE OR CANNOT BE READ`);
        if (road === ROADS[0]) await shots(app, 'restore-strip-photos-missing');
        await clickOn(app, 'button', 'RESTORE');
        const said = await app.waitFor(() => {
          const box = document.querySelector('.qvn-notice-box');
          return box ? { title: box.querySelector('.qvn-notice-title')!.textContent, text: box.querySelector('.qvn-notice-text')!.textContent } : null;
        });
        expect(said).toEqual({
          title: 'Photos missing',
          text: `${PHOTOS} photos of the unsaved work could not be brought back from the saved file. The show was restored without them.`,
        });
        expect(await app.waitFor(() => document.querySelector<HTMLInputElement>('input.qvn-show-title')?.value ?? null)).toBe('Not saved');
        if (road === ROADS[0]) await shots(app, 'restored-photos-missing-notice');
      } finally {
        await app.close();
      }
    } finally {
      road.cleanUp(dir);
      removeFolders(folders);
    }
  });
});

/** The window in both themes, as the screenshots of this change. */
async function shots(app: RunningApp, name: string): Promise<void> {
  if (!process.env.QVN_SCREENSHOT_DIR) return;
  await prepareWindow(app);
  xdo(app, 'mousemove', '--sync', '1590', '990');
  for (const theme of ['dark', 'light'] as const) {
    await app.run((t: string) => {
      document.documentElement.dataset.theme = t;
    }, theme);
    await saveShot(app, `${name}-${theme}`);
  }
}

describe('a recent-files list with entries that are not paths', () => {
  it.each([
    ['a number', [1]],
    ['null', [null]],
    ['a record', [{ path: '/home/u/Documents/x.tessary' }]],
  ])('%s: the start screen comes up with the paths there are, and the file is kept as it was', async (_what, odd) => {
    const folders = makeFolders();
    const data = join(folders.dataHome, 'com.drobnic.quorvane.desktop');
    mkdirSync(data, { recursive: true });
    const real = join(folders.home, 'Documents', 'Focus.tessary');
    const settings = JSON.stringify({ recentFiles: [...odd, real] });
    writeFileSync(join(data, 'settings.json'), settings);
    try {
      const app = await startApp({ folders, readySelector: '.qvn-start' });
      try {
        await startScreenAtRest(app);
        expect(await app.run(() => document.querySelector('.qvn-crash')?.textContent ?? null)).toBeNull();
        const rows = await app.waitFor(() => {
          const r = [...document.querySelectorAll('.qvn-recent-entry')].map((e) => e.getAttribute('title'));
          return r.length > 0 ? r : null;
        });
        expect(rows).toEqual([real]);
        expect(readFileSync(join(data, 'settings.json'), 'utf8')).toBe(settings);
      } finally {
        await app.close();
      }
    } finally {
      removeFolders(folders);
    }
  });
});
