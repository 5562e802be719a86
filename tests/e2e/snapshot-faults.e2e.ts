// The snapshot of unsaved work when it cannot be trusted: a damaged one is
// set aside with a notice (never silently dropped or overwritten), the strip
// names the show the snapshot holds, work whose file now holds another show
// takes no photos from it and asks before a save over it, and a data folder
// that takes no snapshot says so once.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { removeFolders, startApp, startScreenAtRest, until, type AppFolders, type RunningApp } from './harness';
import { saveShots, xClick, xKey, xType } from './input';
import { mainWindow } from './xwindow';
import { showFile, userWithDocuments } from './shows';

const x = (app: RunningApp, ...args: string[]) =>
  execFileSync(args[0], args.slice(1), { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 }).toString().trim();

const dataFolder = (f: AppFolders) => join(f.dataHome, 'com.drobnic.quorvane.desktop');
const inData = (f: AppFolders) => (existsSync(dataFolder(f)) ? readdirSync(dataFolder(f)).sort() : []);


async function windowOf(app: RunningApp): Promise<string> {
  const win = await mainWindow(app);
  x(app, 'xdotool', 'windowactivate', '--sync', win);
  return win;
}

async function retitle(app: RunningApp, win: string, title: string): Promise<void> {
  await xClick(app, win, '.qvn-show-title');
  await xKey(app, 'ctrl+a');
  await xType(app, title);
  await app.waitFor((t: string) => document.querySelector<HTMLInputElement>('.qvn-show-title')?.value === t, {}, title);
}

const notice = (app: RunningApp) =>
  app.waitFor(() => {
    const box = document.querySelector('.qvn-notice-box');
    return box ? { title: box.querySelector('.qvn-notice-title')?.textContent, text: box.querySelector('.qvn-notice-text')?.textContent } : null;
  });

/** A snapshot as a program writes it, of a show with this title, id and file. */
function snapshotText(title: string, showId: string, filePath: string | null, extra: Record<string, unknown> = {}): string {
  const six = [null, null, null, null, null, null];
  const pkg = { version: 11, meta: { showId }, show: { title, photos: six, photoMarks: six }, fixtures: [], presets: [], cues: [], groups: [] };
  return JSON.stringify({ at: '2026-03-07T21:40:00.000Z', filePath, title, pkg, photoBytes: { show: six, fixtures: [], presets: [], cues: [], groups: [] }, ...extra });
}

describe('a damaged snapshot', () => {
  const whole = snapshotText('Whole work', 'show-1', null);
  const damages: [string, Buffer][] = [
    ['empty', Buffer.alloc(0)],
    ['cut short', Buffer.from(whole.slice(0, Math.floor(whole.length / 2)))],
    ['not UTF-8', Buffer.concat([Buffer.from(whole.slice(0, 40)), Buffer.from([0xff, 0xfe, 0xc3]), Buffer.from(whole.slice(40))])],
  ];
  it.each(damages)('%s: is set aside with a notice, not offered, and the next snapshot does not overwrite it', async (_what, bytes) => {
    const folders = userWithDocuments();
    mkdirSync(dataFolder(folders), { recursive: true });
    writeFileSync(join(dataFolder(folders), 'autosave.json'), bytes);
    const app = await startApp({ folders, windowManager: true, readySelector: '.qvn-start[data-qvn-snapshot-looked="true"]' });
    try {
      const shown = await notice(app);
      expect(shown!.title).toBe('Unsaved work set aside');
      await saveShots(app, `snapshot-set-aside-${_what.replace(/ /g, '-')}`, 3500);
      expect(shown!.text).toMatch(/^A snapshot of unsaved work could not be read \(it is .+\), so it cannot be offered for restore\. The damaged file was kept as .+autosave\.json\.damaged-\d+\.$/);
      expect(await app.run(() => document.querySelectorAll('.qvn-restore-strip').length)).toBe(0);
      const kept = inData(folders).filter((n) => n.startsWith('autosave.json.damaged-'));
      expect(kept).toHaveLength(1);
      expect(Buffer.compare(readFileSync(join(dataFolder(folders), kept[0])), bytes)).toBe(0);
      expect(inData(folders)).not.toContain('autosave.json');

      // New work goes into a new snapshot; the damaged one stays as it was.
      const win = await windowOf(app);
      await startScreenAtRest(app);
      await xClick(app, win, '.qvn-start-row button:nth-child(2)');
      await app.waitFor(() => document.querySelector('.qvn-show-title'));
      await retitle(app, win, 'New work');
      x(app, 'wmctrl', '-i', '-c', win);
      expect(await app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent)).toBe('UNSAVED CHANGES');
      const fresh = join(dataFolder(folders), 'autosave.json');
      await until(() => existsSync(fresh), 'the new snapshot');
      expect(JSON.parse(readFileSync(fresh, 'utf8')).title).toBe('New work');
      expect(Buffer.compare(readFileSync(join(dataFolder(folders), kept[0])), bytes)).toBe(0);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });
});

describe('a snapshot whose file now holds another show', () => {
  it('the strip names the show the snapshot holds; RESTORE says the file holds another show, takes no photos from it and SAVE asks first', async () => {
    const folders = userWithDocuments();
    const path = join(folders.documents, 'Reused name.tessary');
    const other = await showFile('Another show', 2, 16 * 1024);
    writeFileSync(path, other);
    mkdirSync(dataFolder(folders), { recursive: true });
    // Its title line says one thing; the show inside, the one RESTORE brings back, is another.
    writeFileSync(join(dataFolder(folders), 'autosave.json'), snapshotText('Not this one', 'show-of-the-snapshot', path, { title: 'Not this one' }).replace('"show":{"title":"Not this one"', '"show":{"title":"Real work"'));
    const app = await startApp({ folders, windowManager: true, readySelector: '.qvn-start[data-qvn-snapshot-looked="true"]' });
    try {
      const strip = await app.waitFor(() => document.querySelector('.qvn-restore-strip')?.textContent ?? null);
      expect(strip).toContain('REAL WORK · photos will be taken from the saved file');
      expect(strip).not.toContain('NOT THIS ONE');
      await saveShots(app, 'strip-names-the-show', 3500);
      const win = await windowOf(app);
      await startScreenAtRest(app);
      // RESTORE by the keyboard: a pointer click on it lands on the strip around it (seen on the unchanged program too).
      await app.run(() => (document.querySelector('.qvn-restore-strip button') as HTMLButtonElement).focus());
      await xKey(app, 'Return');
      const after = await app.waitFor(() => {
        const error = document.querySelector('.qvn-error-box')?.textContent;
        const title = document.querySelector<HTMLInputElement>('.qvn-show-title')?.value;
        return error || title !== undefined ? { error: error ?? null, title } : null;
      });
      expect(after).toEqual({ error: null, title: 'Real work' });
      const shown = await notice(app);
      await saveShots(app, 'restored-other-show');
      expect(shown).toEqual({
        title: 'The file holds another show',
        text: 'Reused name.tessary now holds another show, so the restored work took no photos from it. SAVE asks before it writes over that file.',
      });
      await xClick(app, win, '.qvn-show-title');
      await xKey(app, 'ctrl+s');
      expect(await app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent)).toBe('FILE CHANGED ON DISK');
      await xClick(app, win, '[data-qvn-choice="CANCEL"]');
      await app.waitFor(() => !document.querySelector('.qvn-choice-head'));
      expect(Buffer.compare(readFileSync(path), other)).toBe(0);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });
});

describe('a full data folder', () => {
  it('says once, where the user sees it, that unsaved work is not being put aside', async (ctx) => {
    const folders = userWithDocuments();
    const path = join(folders.documents, 'Show.tessary');
    writeFileSync(path, await showFile('On disk', 0, 0));
    const data = dataFolder(folders);
    mkdirSync(data, { recursive: true });
    try {
      execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=1m', 'tmpfs', data], { stdio: 'pipe' });
    } catch (e) {
      console.warn(`skipped: cannot mount a tmpfs (${String((e as Error).message).split('\n')[0]})`);
      removeFolders(folders);
      return ctx.skip();
    }
    try {
      // Filled to the last block, as a disk in use fills up.
      try {
        execFileSync('dd', ['if=/dev/zero', `of=${join(data, 'filler')}`, 'bs=4096'], { stdio: 'pipe' });
      } catch {
        // stops at "No space left on device"
      }
      const app = await startApp({ folders, args: [path], windowManager: true, readySelector: '.qvn-show-title' });
      try {
        const win = await windowOf(app);
        await app.waitFor(() => !document.querySelector('.qvn-busy'));
        await retitle(app, win, 'Nowhere to put it');
        x(app, 'wmctrl', '-i', '-c', win);
        expect(await app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent)).toBe('UNSAVED CHANGES');
        // The question itself does not claim the work was put aside.
        expect(await app.run(() => document.querySelector('.qvn-choice-note')?.textContent)).toMatch(/could not be put aside \(.*No space left on device.*\): closing without saving loses them\.$/);
        const shown = await notice(app);
        expect(shown!.title).toBe('Unsaved work is not being put aside');
        await saveShots(app, 'not-put-aside');
        expect(shown!.text).toMatch(/^QUORVANE cannot write its snapshot of unsaved work \(.*No space left on device.*\), so a crash now would lose the changes since the last save\./);
        await xClick(app, win, '[data-qvn-choice="CANCEL"]');
        await app.waitFor(() => !document.querySelector('.qvn-choice-head'));
        await xClick(app, win, '.qvn-notice-box');
        await app.waitFor(() => !document.querySelector('.qvn-notice-box'));
        // The next failure says nothing more: the question is asked once the write has failed.
        x(app, 'wmctrl', '-i', '-c', win);
        expect(await app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent)).toBe('UNSAVED CHANGES');
        expect(await app.run(() => document.querySelector('.qvn-notice-box'))).toBeNull();
        expect(readdirSync(data).filter((n) => n.startsWith('autosave'))).toEqual([]);
        expect(await app.run(() => document.querySelector<HTMLInputElement>('.qvn-show-title')?.value)).toBe('Nowhere to put it');
      } finally {
        await app.close();
      }
    } finally {
      try {
        execFileSync('umount', ['-l', data], { stdio: 'pipe' });
      } catch {
        // already gone
      }
      removeFolders(folders);
    }
  });
});
