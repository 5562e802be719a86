// Saving documents on the real program: a show opened from Documents is
// saved, edited and saved again (one ".bak" of the file as it was, no
// temporary file left), and a program killed while it saves leaves the
// document whole, old or new, for the next start to open.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, watch, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { parsePackage } from '../../web/package';
import { openArchive } from '../../web/package/zip/reader';
import { HANG_GUARD_MS, removeFolders, running, startApp, until, type AppFolders, type RunningApp } from './harness';
import { chord, clickOn, KEY, typeKeys } from './input';
import { showFile, userWithDocuments } from './shows';

const MIB = 1024 * 1024;

/** What a file on disk holds, read by the package reader (which checks every entry's checksum). */
async function readShow(path: string): Promise<{ title: string; photos: number }> {
  const pkg = await parsePackage(readFileSync(path), { warn: () => undefined, onMissingPhoto: (m) => { throw new Error(`photo missing: ${m.entry}`); } });
  const photos = pkg.fixtures.reduce((n, f) => n + f.photos.filter(Boolean).length, 0);
  return { title: String(pkg.show.title), photos };
}

/** The main window's title as the X server has it. */
function windowTitle(app: RunningApp): string {
  const out = execFileSync('xdotool', ['search', '--onlyvisible', '--name', 'QUORVANE', 'getwindowname', '%@'], {
    env: { ...process.env, DISPLAY: app.display },
  });
  return String(out).trim().split('\n')[0];
}

const temporaryFiles = (folder: string) => readdirSync(folder).filter((n) => n.includes('.tmp-'));
const inode = (path: string) => statSync(path).ino;

async function startWith(folders: AppFolders, path: string): Promise<RunningApp> {
  const app = await startApp({ folders, args: [path], readySelector: 'input.qvn-show-title' });
  return app;
}

/** The title the page shows in its editable field, once the start-up file has opened. */
const shownTitle = (app: RunningApp) =>
  app.waitFor(() => {
    const input = document.querySelector<HTMLInputElement>('input.qvn-show-title');
    return input && !document.querySelector('.qvn-busy') ? input.value : null;
  });

const errorLine = (app: RunningApp) => app.run(() => document.querySelector('.qvn-error-box')?.textContent ?? null);

/** Types a new title into the show's title field, then presses SAVE. */
function editAndSave(app: RunningApp, title: string): Promise<null> {
  return app.run((t: string) => {
    const input = document.querySelector<HTMLInputElement>('input.qvn-show-title')!;
    input.focus();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, t);
    input.dispatchEvent(new Event('input', { bubbles: true }));
    const save = Array.from(document.querySelectorAll('button')).find((b) => b.textContent === 'SAVE')!;
    save.click();
    return null;
  }, title);
}

/** Waits until the save has replaced the file and the page has put its busy card away. */
async function saved(app: RunningApp, path: string, before: number): Promise<void> {
  await until(() => inode(path) !== before, `the save to replace ${path}`).catch(async () => {
    throw new Error(`the save did not replace ${path}; error line: ${await errorLine(app)}`);
  });
  await app.waitFor(() => !document.querySelector('.qvn-busy'));
}

describe('document files on the real program', () => {
  it('saves over a show in Documents with one ".bak" of the file as it was and no temporary file left', async () => {
    const folders = userWithDocuments();
    const { documents } = folders;
    const path = join(documents, 'Focus.tessary');
    const first = await showFile('First version', 8, 256 * 1024);
    writeFileSync(path, first);
    const app = await startWith(folders, path);
    try {
      expect(await shownTitle(app)).toBe('First version');

      let before = inode(path);
      await editAndSave(app, 'Second version');
      expect(await windowTitle(app)).toMatch(/^(\u25CF )?Focus\.tessary \u2014 QUORVANE$/);
      await saved(app, path, before);
      expect(await errorLine(app)).toBeNull();
      expect(await readShow(path)).toEqual({ title: 'Second version', photos: 8 });
      expect(Buffer.compare(readFileSync(`${path}.bak`), first)).toBe(0);
      expect(temporaryFiles(documents)).toEqual([]);

      before = inode(path);
      await editAndSave(app, 'Third version');
      await saved(app, path, before);
      expect(await errorLine(app)).toBeNull();
      expect(await readShow(path)).toEqual({ title: 'Third version', photos: 8 });
      // The backup keeps the file as it was before the run's first save.
      expect(Buffer.compare(readFileSync(`${path}.bak`), first)).toBe(0);
      expect(temporaryFiles(documents)).toEqual([]);
      // The window's title no longer marks the document as changed.
      await expect.poll(() => windowTitle(app)).toBe('Focus.tessary \u2014 QUORVANE');
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('a show with a photo damaged in its file opens without that photo, and says so', async () => {
    const folders = userWithDocuments();
    const path = join(folders.documents, 'Scratched.tessary');
    // Photos of several blocks each (the host checksums the file's 4 KiB blocks as it reads).
    const bytes = await showFile('Scratched', 3, 50000);
    const archive = openArchive(bytes);
    const entry = archive.findFile('fuxturephoto/fixture_0_photo2.jpg')!;
    const data = entry.headerOffset + 30 + (bytes[entry.headerOffset + 26] | (bytes[entry.headerOffset + 27] << 8));
    bytes[data + 20000] ^= 0x40;
    writeFileSync(path, bytes);
    const app = await startWith(folders, path);
    try {
      expect(await shownTitle(app)).toBe('Scratched');
      const notice = await app.waitFor(() => {
        const box = document.querySelector('.qvn-notice-box');
        return box ? { title: box.querySelector('.qvn-notice-title')!.textContent, text: box.querySelector('.qvn-notice-text')!.textContent } : null;
      });
      expect(notice!.title).toBe('Photos missing');
      expect(notice!.text).toMatch(/^1 photo listed in this file is damaged: .*The show opened without it\.$/);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('a show whose file another program replaced is saved with its own photos, from what the page read, whole', async () => {
    const folders = userWithDocuments();
    const { documents } = folders;
    const path = join(documents, 'Tour.tessary');
    // More photo bytes than the page hands the host in one call.
    const photos = 24;
    const mine = await showFile('Tour', photos, 1024 * 1024);
    writeFileSync(path, mine);
    const photoHashes = async (bytes: Uint8Array) => {
      const pkg = await parsePackage(bytes, { warn: () => undefined });
      const hashes: string[] = [];
      for (const f of pkg.fixtures) for (const p of f.photos) if (p?.blob) hashes.push(createHash('sha256').update(new Uint8Array(await p.blob.arrayBuffer())).digest('hex'));
      return { title: String(pkg.show.title), hashes };
    };
    const app = await startWith(folders, path);
    try {
      expect(await shownTitle(app)).toBe('Tour');
      // Another program puts a show with other photos of the same sizes in the file's place.
      const theirs = await showFile('Theirs', photos, 1024 * 1024);
      writeFileSync(`${path}.other`, theirs);
      execFileSync('mv', [`${path}.other`, path]);
      const before = inode(path);
      // As a user: the title typed anew, then SAVE.
      await clickOn(app, 'input.qvn-show-title');
      await chord(app, [KEY.control], 'a');
      await typeKeys(app, 'Tour, saved', KEY.tab);
      await clickOn(app, 'button', 'SAVE');
      // The file is not the one this program read: it asks before it writes over it.
      expect(await app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent)).toBe('FILE CHANGED ON DISK');
      expect(inode(path)).toBe(before);
      await clickOn(app, '[data-qvn-choice="SAVE ANYWAY"]');
      await saved(app, path, before);
      expect(await errorLine(app)).toBeNull();
      const written = await photoHashes(readFileSync(path));
      expect(written.title).toBe('Tour, saved');
      expect(written.hashes).toEqual((await photoHashes(mine)).hashes);
      // The backup keeps the file as it was on disk before this first save.
      expect(Buffer.compare(readFileSync(`${path}.bak`), theirs)).toBe(0);
      expect(temporaryFiles(documents)).toEqual([]);
      await expect.poll(() => windowTitle(app)).toBe('Tour.tessary \u2014 QUORVANE');
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('a program killed while it saves leaves the old or the new document, whole, and the next start opens it', async () => {
    const folders = userWithDocuments();
    const { documents } = folders;
    const path = join(documents, 'Big show.tessary');
    // Big enough that a save takes a while, so that a kill lands inside it.
    const photos = 48;
    writeFileSync(path, await showFile('Saved 0', photos, MIB));
    const outcomes: string[] = [];
    try {
      // A save to learn how long building and writing take here.
      let app = await startWith(folders, path);
      let timing: { build: number; write: number };
      try {
        expect(await shownTitle(app)).toBe('Saved 0');
        const before = inode(path);
        const t0 = Date.now();
        let tmpAt = 0;
        const watcher = watch(documents, (_, name) => {
          if (!tmpAt && name?.includes('.tmp-')) tmpAt = Date.now();
        });
        await editAndSave(app, 'Saved 1');
        await saved(app, path, before);
        watcher.close();
        const done = Date.now();
        timing = { build: (tmpAt || done) - t0, write: done - (tmpAt || done) };
        expect(await readShow(path)).toEqual({ title: 'Saved 1', photos });
      } finally {
        await app.close();
      }

      // Kill points: inside the build, the moment the temporary file appears,
      // halfway through writing it, and as soon as it has been renamed.
      const killPoints: { name: string; after: 'click' | 'tmp' | 'rename'; ms: number }[] = [
        { name: 'during the build', after: 'click', ms: Math.max(50, timing.build * 0.4) },
        { name: 'as the temporary file appears', after: 'tmp', ms: 0 },
        { name: 'halfway through the write', after: 'tmp', ms: Math.max(1, timing.write * 0.5) },
        { name: 'right after the rename', after: 'rename', ms: 0 },
      ];
      const target = basename(path);
      let onDisk = readFileSync(path);
      let title = 'Saved 1';
      for (const [i, point] of killPoints.entries()) {
        app = await startWith(folders, path);
        try {
          expect(await shownTitle(app)).toBe(title);
          const next = `Saved ${i + 2}`;
          const pid = app.programPid();
          expect(pid).not.toBeNull();
          let fire!: () => void;
          const killed = new Promise<void>((resolve) => {
            fire = () =>
              setTimeout(() => {
                try {
                  process.kill(pid!, 'SIGKILL');
                } catch {
                  // already gone
                }
                resolve();
              }, point.ms);
          });
          let fired = false;
          let tmpSeen = false;
          const watcher = watch(documents, (_, name) => {
            if (fired || !name) return;
            if (name.includes('.tmp-')) tmpSeen = true;
            const now = point.after === 'tmp' ? tmpSeen : point.after === 'rename' && tmpSeen && name === target;
            if (now) {
              fired = true;
              fire();
            }
          });
          // Should the watcher miss the temporary file, the kill still comes.
          const fallback = setTimeout(() => {
            if (!fired) {
              fired = true;
              fire();
            }
          }, HANG_GUARD_MS);
          await editAndSave(app, next);
          if (point.after === 'click') {
            fired = true;
            fire();
          }
          await killed;
          clearTimeout(fallback);
          watcher.close();
          await until(() => !running(pid!), 'the killed program to end');
          // Whatever the moment, the file is one of the two documents, whole.
          const now = readFileSync(path);
          const show = await readShow(path);
          expect([title, next]).toContain(show.title);
          expect(show.photos).toBe(photos);
          if (show.title === title) expect(Buffer.compare(now, onDisk)).toBe(0);
          if (point.after === 'rename') expect(show.title).toBe(next);
          outcomes.push(`${point.name}: ${show.title === title ? 'old' : 'new'} document, ${temporaryFiles(documents).length} temporary file(s) left`);
          onDisk = now;
          title = show.title;
        } finally {
          await app.close();
        }
      }

      // The next start opens what is on disk.
      app = await startWith(folders, path);
      try {
        expect(await shownTitle(app)).toBe(title);
        expect(await errorLine(app)).toBeNull();
      } finally {
        await app.close();
      }
      console.log(`kills: ${outcomes.join('; ')}`);
    } finally {
      removeFolders(folders);
    }
  });
});
