// Saving under names and over files the disk makes hard, on the real
// program: a SAVE ANYWAY whose backup cannot be made writes nothing and says
// why; a file whose status alone changed (chmod, an extended attribute) is
// saved over without a question, also after restoring work an earlier build
// put aside; legal names up to 255 bytes save, save as and export; and a
// name an exFAT stick refuses is answered with the characters it refuses.
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { parsePackage } from '../../web/package';
import { removeFolders, startApp, until, type AppFolders, type RunningApp } from './harness';
import { chord, clickOn, KEY, saveShots, typeKeys } from './input';
import { showFile, userWithDocuments } from './shows';
import { answerDialog, clipboardOffers, mainWindow, prepareWindow, xdo } from './xwindow';

type User = AppFolders & { documents: string };

const bytesOf = (text: string) => Buffer.byteLength(text, 'utf8');
const namesIn = (dir: string) => readdirSync(dir).filter((n) => n !== 'lost+found').sort();
const temporaries = (dir: string) => namesIn(dir).filter((n) => n.includes('.tmp-'));

async function titleIn(path: string): Promise<string> {
  return String((await parsePackage(readFileSync(path), { warn: () => undefined })).show.title);
}

const errorLine = (app: RunningApp) => app.run(() => document.querySelector('.qvn-error-box')?.textContent ?? null);
const question = (app: RunningApp) => app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent ?? null);
const windowTitle = async (app: RunningApp) => xdo(app, 'getwindowname', await mainWindow(app));

/** A folder on a disk image of its own, mounted where `dir` is; the function unmounts it. */
function mountDisk(folders: AppFolders, dir: string, kind: 'ext4' | 'exfat'): () => void {
  mkdirSync(dir, { recursive: true });
  const image = join(folders.home, `${kind}-${Date.now()}.img`);
  execFileSync('truncate', ['-s', '64M', image]);
  if (kind === 'ext4') {
    execFileSync('mkfs.ext4', ['-q', '-F', image]);
    execFileSync('mount', ['-o', 'loop', image, dir]);
  } else {
    // As a USB stick: exFAT, through the FUSE driver many systems mount sticks with.
    execFileSync('mkfs.exfat', [image], { stdio: 'ignore' });
    execFileSync('mount', ['-t', 'exfat-fuse', '-o', 'loop', image, dir]);
  }
  return () => {
    try {
      execFileSync('umount', [dir]);
    } catch {
      execFileSync('umount', ['-l', dir]);
    }
  };
}

async function openShow(folders: User, path: string): Promise<RunningApp> {
  const app = await startApp({ folders, args: [path], windowManager: true, readySelector: 'input.qvn-show-title' });
  await app.waitFor(() => (document.querySelector('input.qvn-show-title') && !document.querySelector('.qvn-busy') ? true : null));
  return app;
}

/** Types a new title into the show's title field with real keys. */
async function retitle(app: RunningApp, title: string): Promise<void> {
  await clickOn(app, 'input.qvn-show-title');
  await chord(app, [KEY.control], 'a');
  await typeKeys(app, title, KEY.tab);
  await app.waitFor((t: string) => document.querySelector<HTMLInputElement>('input.qvn-show-title')?.value === t, {}, title);
}

/** Waits for a save's end: `done` true, or the error line; then the busy card gone. Gives the error line. */
async function saveEnds(app: RunningApp, done: () => boolean | Promise<boolean>, what: string): Promise<string | null> {
  await until(async () => (await done()) || (await errorLine(app)) !== null, what);
  await app.waitFor(() => !document.querySelector('.qvn-busy'));
  return errorLine(app);
}

const holds = (path: string, title: string) => async () => existsSync(path) && (await titleIn(path).catch(() => '')) === title;

/** The window at 1280 × 800 in both themes, pointer out of the way. */
async function shots(app: RunningApp, name: string): Promise<void> {
  if (!process.env.QVN_SCREENSHOT_DIR) return;
  await prepareWindow(app);
  xdo(app, 'mousemove', '--sync', '1590', '990');
  await saveShots(app, name);
}

/**
 * Gives the save dialog this path, as a user does: typed where it is ASCII;
 * else pasted from the clipboard, as xdotool types long non-Latin texts
 * unreliably.
 */
async function enterPath(app: RunningApp, path: string): Promise<void> {
  if (/^[\x20-\x7e]*$/.test(path)) return answerDialog(app, 'Save File', ['key', 'ctrl+a'], ['type', '--delay', '10', path], ['key', 'Return']);
  const owner = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-t', 'UTF8_STRING', '-i'], { env: { ...process.env, DISPLAY: app.display }, stdio: ['pipe', 'ignore', 'ignore'] });
  try {
    owner.stdin!.end(path);
    await clipboardOffers(app, 'UTF8_STRING', 'the path on the clipboard');
    await answerDialog(app, 'Save File', ['key', 'ctrl+a'], ['key', 'ctrl+v'], ['key', 'Return']);
  } finally {
    owner.kill();
  }
}

/** A document name of exactly `bytes` bytes: `unit` repeated, Latin letters to fill, then `ext`. */
function nameOf(bytes: number, unit: string, ext = '.tessary'): string {
  let stem = '';
  while (bytesOf(stem + unit + ext) <= bytes) stem += unit;
  while (bytesOf(stem + ext) < bytes) stem += 'x';
  return stem + ext;
}

/** The title's longest start, cut between whole characters, that leaves `ext` room in 255 bytes. */
function fitted(title: string, ext: string): string {
  let stem = '';
  for (const c of title) {
    if (bytesOf(stem + c + ext) > 255) break;
    stem += c;
  }
  return stem + ext;
}

describe('SAVE ANYWAY over work this program never saw', () => {
  it('writes nothing when its ".bak" cannot be made, and says why; an ordinary save goes on without it', async () => {
    const folders = userWithDocuments();
    const path = join(folders.documents, 'Focus.tessary');
    writeFileSync(path, await showFile('First', 6, 40 * 1024));
    // Something else holds the backup's name.
    mkdirSync(`${path}.bak`);
    const app = await openShow(folders, path);
    try {
      // An ordinary save: the backup fails, as it may, and the save goes on.
      await retitle(app, 'Mine');
      await clickOn(app, 'button', 'SAVE');
      expect(await saveEnds(app, holds(path, 'Mine'), 'the first save')).toBeNull();
      expect(statSync(`${path}.bak`).isDirectory()).toBe(true);

      // Another program saves the show; this one saves anyway.
      const theirs = await showFile('Saved by the other program', 6, 40 * 1024);
      writeFileSync(path, theirs);
      await retitle(app, 'Mine again');
      await clickOn(app, 'button', 'SAVE');
      expect(await question(app)).toBe('FILE CHANGED ON DISK');
      await clickOn(app, '[data-qvn-choice="SAVE ANYWAY"]');
      const said = await saveEnds(app, () => false, 'the error line');
      expect(said).toMatch(
        /^Nothing was saved: Focus\.tessary was changed on disk after this window opened or saved it, and its backup Focus\.tessary\.bak could not be made \(cannot copy to .*Focus\.tessary\.bak: Is a directory\), so saving over it would lose those changes\. Use SAVE AS to save this window's version under another name\.$/,
      );
      // The other program's work is on disk as it wrote it, and nothing else was made.
      expect(Buffer.compare(readFileSync(path), theirs)).toBe(0);
      expect(readdirSync(`${path}.bak`)).toEqual([]);
      expect(namesIn(folders.documents)).toEqual(['Focus.tessary', 'Focus.tessary.bak']);
      expect(await windowTitle(app)).toMatch(/^● Focus\.tessary/);
      await shots(app, 'save-anyway-without-backup');
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });
});

/** The stamp earlier builds kept of a file, from its status as the system gives it (their snapshots carry it). */
function earlierBuildsStamp(path: string): string {
  const st = statSync(path, { bigint: true });
  const M = (1n << 64n) - 1n;
  const mixed = (h: bigint, v: bigint) => {
    let z = (h ^ ((v + 0x9e3779b97f4a7c15n + ((h << 6n) & M) + (h >> 2n)) & M)) & M;
    z = ((z ^ (z >> 30n)) * 0xbf58476d1ce4e5b9n) & M;
    z = ((z ^ (z >> 27n)) * 0x94d049bb133111ebn) & M;
    return z ^ (z >> 31n);
  };
  let h = 0n;
  for (const v of [st.dev, st.ino, st.size, st.mtimeNs / 1000000000n, st.mtimeNs % 1000000000n, st.ctimeNs / 1000000000n, st.ctimeNs % 1000000000n]) h = mixed(h, v);
  return `${(h >> 32n).toString(16)}:${(h & 0xffffffffn).toString(16)}`;
}

describe('a file whose status alone changed', () => {
  const changes: { name: string; change: (path: string) => void; asks: boolean }[] = [
    { name: 'chmod', change: (p) => chmodSync(p, 0o600), asks: false },
    {
      name: 'an extended attribute set by a sync tool',
      change: (p) => execFileSync('python3', ['-c', 'import os, sys; os.setxattr(sys.argv[1], "user.sync.state", b"uploaded")', p]),
      asks: false,
    },
    // The same bytes, but a new modification time: its content may have changed.
    { name: 'its modification time moved', change: (p) => utimesSync(p, new Date(), new Date(Date.now() - 3600_000)), asks: true },
  ];

  it.each(changes)('$name: SAVE asks FILE CHANGED ON DISK: $asks', async ({ change, asks }) => {
    const folders = userWithDocuments();
    const path = join(folders.documents, 'Status.tessary');
    writeFileSync(path, await showFile('First', 3, 20 * 1024));
    chmodSync(path, 0o644);
    const app = await openShow(folders, path);
    try {
      await retitle(app, 'Saved after the change');
      change(path);
      await clickOn(app, 'button', 'SAVE');
      if (asks) {
        expect(await question(app)).toBe('FILE CHANGED ON DISK');
        await clickOn(app, '[data-qvn-choice="CANCEL"]');
        await app.waitFor(() => !document.querySelector('.qvn-choice-head'));
        expect(await titleIn(path)).toBe('First');
        return;
      }
      // The save goes through; a question would have held it.
      expect(await saveEnds(app, holds(path, 'Saved after the change'), 'the save')).toBeNull();
      expect(await app.run(() => document.querySelector('.qvn-choice-head')?.textContent ?? null)).toBeNull();
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  const dataFolder = (f: AppFolders) => join(f.dataHome, 'com.drobnic.quorvane.desktop');

  it.each([
    { name: 'untouched', change: (_p: string) => undefined, asks: false },
    { name: 'saved by another program meanwhile', change: (p: string) => writeFileSync(p, readFileSync(`${p}.theirs`)), asks: true },
  ])('work an earlier build put aside, its file $name: after RESTORE, SAVE asks first: $asks', async ({ change, asks }) => {
    const folders = userWithDocuments();
    const path = join(folders.documents, 'Aside.tessary');
    writeFileSync(path, await showFile('First', 3, 20 * 1024));
    writeFileSync(`${path}.theirs`, await showFile('Theirs', 3, 20 * 1024));
    let app = await openShow(folders, path);
    try {
      await retitle(app, 'Put aside');
      // Closing asks UNSAVED CHANGES, with the work put aside; the program then dies.
      const win = await mainWindow(app);
      xdo(app, 'windowactivate', '--sync', win);
      execFileSync('wmctrl', ['-i', '-c', win], { env: { ...process.env, DISPLAY: app.display } });
      expect(await question(app)).toBe('UNSAVED CHANGES');
      process.kill(app.programPid()!, 'SIGKILL');
      await until(() => app.programPid() === null, 'the killed program to end');
    } finally {
      await app.close();
    }
    // As an earlier build wrote it: its one stamp, of the file's status as it was read.
    const snapshotPath = join(dataFolder(folders), 'autosave.json');
    const snapshot = JSON.parse(readFileSync(snapshotPath, 'utf8'));
    expect(snapshot.fileStamp).toBe(earlierBuildsStamp(path));
    delete snapshot.fileContentStamp;
    writeFileSync(snapshotPath, JSON.stringify(snapshot));
    change(path);

    app = await startApp({ folders, windowManager: true, readySelector: '.qvn-start[data-qvn-snapshot-looked="true"]' });
    try {
      await clickOn(app, 'button', 'RESTORE');
      expect(await app.waitFor(() => document.querySelector<HTMLInputElement>('input.qvn-show-title')?.value ?? null)).toBe('Put aside');
      await app.waitFor(() => !document.querySelector('.qvn-busy'));
      const before = readFileSync(path);
      await clickOn(app, 'button', 'SAVE');
      if (asks) {
        expect(await question(app)).toBe('FILE CHANGED ON DISK');
        await clickOn(app, '[data-qvn-choice="CANCEL"]');
        await app.waitFor(() => !document.querySelector('.qvn-choice-head'));
        expect(Buffer.compare(readFileSync(path), before)).toBe(0);
        return;
      }
      expect(await saveEnds(app, holds(path, 'Put aside'), 'the save of the restored work')).toBeNull();
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });
});

describe('legal file names up to 255 bytes, on an ext4 disk', () => {
  const sizes = [200, 220, 255];
  const scripts = [
    ['Latin', 'a'],
    ['Cyrillic', 'ж'],
  ] as const;
  const cases = sizes.flatMap((bytes) => scripts.map(([script, unit]) => ({ bytes, script, unit })));

  it.each(cases)('SAVE over a $bytes-byte $script name keeps a backup and leaves no temporary file', async ({ bytes, unit }) => {
    const folders = userWithDocuments();
    const unmount = mountDisk(folders, folders.documents, 'ext4');
    try {
      const name = nameOf(bytes, unit);
      expect(bytesOf(name)).toBe(bytes);
      const path = join(folders.documents, name);
      writeFileSync(path, await showFile('Long name', 6, 40 * 1024));
      const app = await openShow(folders, path);
      try {
        await retitle(app, 'Saved under a long name');
        await clickOn(app, 'button', 'SAVE');
        expect(await saveEnds(app, holds(path, 'Saved under a long name'), `the save of ${name}`)).toBeNull();
        const [bak, ...others] = namesIn(folders.documents).filter((n) => n !== name);
        expect(others).toEqual([]);
        expect(bytesOf(bak)).toBeLessThanOrEqual(255);
        if (bytes + 4 <= 255) expect(bak).toBe(`${name}.bak`);
        else expect(bak).toMatch(/~[0-9a-f]{8}\.tessary\.bak$/);
        expect(name.startsWith(bak.replace(/~[0-9a-f]{8}\.tessary\.bak$/, '').replace(/\.bak$/, ''))).toBe(true);
        expect(await titleIn(join(folders.documents, bak))).toBe('Long name');
      } finally {
        await app.close();
      }
    } finally {
      unmount();
      removeFolders(folders);
    }
  });

  const titles = [
    { what: 'Latin, 200 bytes', title: 'L'.repeat(192) },
    { what: 'Cyrillic, 220 bytes', title: 'ж'.repeat(106) },
    { what: 'Latin, too long for a name', title: 'Focus call for the second act, '.repeat(10) },
    { what: 'Cyrillic, too long for a name', title: 'Гамлет, принц датский. Акт первый. '.repeat(5) },
  ];

  it.each(titles)('SAVE AS with the proposed name of a $what title', async ({ title }) => {
    const folders = userWithDocuments();
    const unmount = mountDisk(folders, folders.documents, 'ext4');
    try {
      const start = join(folders.documents, 'Start.tessary');
      writeFileSync(start, await showFile(title, 3, 20 * 1024));
      const proposed = fitted(title, '.tessary');
      expect(bytesOf(proposed)).toBeLessThanOrEqual(255);
      const path = join(folders.documents, proposed);
      const app = await openShow(folders, start);
      try {
        await clickOn(app, 'button', 'SAVE AS');
        await answerDialog(app, 'Save File', ['key', 'Return']);
        expect(await saveEnds(app, holds(path, title), `the save as ${proposed}`)).toBeNull();
        expect(namesIn(folders.documents)).toEqual([proposed, 'Start.tessary'].sort());
      } finally {
        await app.close();
      }
    } finally {
      unmount();
      removeFolders(folders);
    }
  });

  const sheets = [
    { what: 'the proposed name of an emoji title', title: '🎭'.repeat(90), chosen: null },
    ...sizes.flatMap((bytes) => scripts.map(([script, unit]) => ({ what: `a ${bytes}-byte ${script} name chosen in the dialog`, title: 'Sheet', chosen: nameOf(bytes, unit, '.html') }))),
  ];

  it.each(sheets)('EXPORT HTML under $what', async ({ title, chosen }) => {
    const folders = userWithDocuments();
    const unmount = mountDisk(folders, folders.documents, 'ext4');
    try {
      const start = join(folders.documents, 'Start.tessary');
      writeFileSync(start, await showFile(title, 3, 20 * 1024));
      const name = chosen ?? fitted(title, '.html');
      expect(bytesOf(name)).toBeLessThanOrEqual(255);
      const path = join(folders.documents, name);
      const app = await openShow(folders, start);
      try {
        await clickOn(app, 'button', 'EXPORT HTML');
        await app.waitFor(() => document.querySelector('[role="dialog"]') !== null);
        await clickOn(app, '[role="dialog"] button', 'EXPORT HTML');
        if (chosen) await enterPath(app, path);
        else await answerDialog(app, 'Save File', ['key', 'Return']);
        // The sheet takes its name by a rename once written whole.
        const whole = () => existsSync(path) && temporaries(folders.documents).length === 0;
        expect(await saveEnds(app, whole, `the export to ${name}`)).toBeNull();
        expect(namesIn(folders.documents)).toEqual([name, 'Start.tessary'].sort());
      } finally {
        await app.close();
      }
    } finally {
      unmount();
      removeFolders(folders);
    }
  });
});

describe('a name an exFAT stick refuses', () => {
  it('SAVE AS says which characters the stick refuses, writes nothing there, and a plain name saves', async () => {
    const folders = userWithDocuments();
    const stick = join(folders.documents, 'Stick');
    const unmount = mountDisk(folders, stick, 'exfat');
    try {
      const path = join(folders.documents, 'Act 1.tessary');
      writeFileSync(path, await showFile('Act 1', 3, 20 * 1024));
      const app = await openShow(folders, path);
      try {
        await retitle(app, 'Act 1, final');
        await clickOn(app, 'button', 'SAVE AS');
        const refused = join(stick, 'Act 1: Focus? "final" *.tessary');
        await answerDialog(app, 'Save File', ['key', 'ctrl+a'], ['type', '--delay', '10', refused], ['key', 'Return']);
        const said = await saveEnds(app, () => false, 'the error line');
        expect(said).toBe(
          `cannot write ${refused}: this disk does not allow the characters : ? " * in file names (exFAT and FAT disks, as most USB sticks and memory cards are, refuse : ? " * < > | \\); choose a name without them`,
        );
        expect(said).not.toContain('No such file or directory');
        expect(namesIn(stick)).toEqual([]);
        expect(await titleIn(path)).toBe('Act 1');
        expect(await windowTitle(app)).toMatch(/^● Act 1\.tessary/);
        await shots(app, 'name-refused-by-stick');

        await clickOn(app, '.qvn-error-box');
        await app.waitFor(() => document.querySelector('.qvn-error-box') === null);
        await clickOn(app, 'button', 'SAVE AS');
        const plain = join(stick, 'Act 1 Focus final.tessary');
        await answerDialog(app, 'Save File', ['key', 'ctrl+a'], ['type', '--delay', '10', plain], ['key', 'Return']);
        expect(await saveEnds(app, holds(plain, 'Act 1, final'), 'the save as on the stick')).toBeNull();
        expect(namesIn(stick)).toEqual(['Act 1 Focus final.tessary']);
      } finally {
        await app.close();
      }
    } finally {
      unmount();
      removeFolders(folders);
    }
  });
});
