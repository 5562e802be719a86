// One user runs the program twice on one show (a second double-click on the
// file): neither program's saved or unsaved work is lost without a word.
// A save over a file the other program saved since asks first; each
// program's unsaved work has a snapshot of its own that only it replaces or
// removes, so every order of saves and kills leaves all unsaved work on offer.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { parsePackage } from '../../web/package';
import { removeFolders, startApp, until, type AppFolders, type RunningApp } from './harness';
import { saveShots, xClick, xKey, xType } from './input';
import { mainWindow } from './xwindow';
import { showFile, userWithDocuments } from './shows';

const x = (app: RunningApp, ...args: string[]) =>
  execFileSync(args[0], args.slice(1), { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 }).toString().trim();

const dataFolder = (f: AppFolders) => join(f.dataHome, 'com.drobnic.quorvane.desktop');
const snapshots = (f: AppFolders) =>
  existsSync(dataFolder(f)) ? readdirSync(dataFolder(f)).filter((n) => /^autosave(-\d+)?\.json$/.test(n)).sort() : [];
const snapshotTitles = (f: AppFolders) => snapshots(f).map((n) => JSON.parse(readFileSync(join(dataFolder(f), n), 'utf8')).title as string).sort();

async function titleIn(path: string): Promise<string> {
  return String((await parsePackage(readFileSync(path), { warn: () => undefined })).show.title);
}

interface Program {
  app: RunningApp;
  win: string;
}


/** Starts a program on the show, as a double-click on the file does. */
async function openShow(folders: AppFolders, path: string): Promise<Program> {
  const app = await startApp({ folders, args: [path], windowManager: true, readySelector: '.qvn-show-title' });
  const win = await mainWindow(app);
  x(app, 'xdotool', 'windowactivate', '--sync', win);
  await app.waitFor(() => !document.querySelector('.qvn-busy'));
  return { app, win };
}

/** Types a new title into the show's field with real keys. */
async function retitle(p: Program, title: string): Promise<void> {
  await xClick(p.app, p.win, '.qvn-show-title');
  await xKey(p.app, 'ctrl+a');
  await xType(p.app, title);
  await p.app.waitFor((t: string) => document.querySelector<HTMLInputElement>('.qvn-show-title')?.value === t, {}, title);
}

const question = (p: Program) => p.app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent ?? null);
const noQuestion = (p: Program) => p.app.waitFor(() => !document.querySelector('.qvn-choice-head') && !document.querySelector('.qvn-busy'));

/** Ctrl+S, with the title field still focused, as a user in a hurry presses it. */
function pressSave(p: Program): Promise<void> {
  return xKey(p.app, 'ctrl+s');
}

/** The window's title as the window manager shows it ("● " first while the show has unsaved changes). */
const windowTitle = (p: Program) => x(p.app, 'xdotool', 'getwindowname', p.win);

async function savedAs(p: Program, path: string, title: string): Promise<void> {
  await until(async () => existsSync(path) && (await titleIn(path)) === title, `${path} to hold "${title}"`);
  await until(() => !windowTitle(p).startsWith('●'), 'the window title to show the show saved');
}

/** Asks to close the window: the program puts its work aside and asks UNSAVED CHANGES. */
async function askToClose(p: Program, title: string, folders: AppFolders): Promise<void> {
  x(p.app, 'wmctrl', '-i', '-c', p.win);
  expect(await question(p)).toBe('UNSAVED CHANGES');
  await until(() => snapshotTitles(folders).includes(title), `the snapshot of "${title}"`);
}

async function ended(p: Program): Promise<void> {
  await until(() => p.app.programPid() === null, 'the program to end');
}

function kill(p: Program): Promise<void> {
  process.kill(p.app.programPid()!, 'SIGKILL');
  return ended(p);
}

/** What the start screen of a later run offers, one line per strip. */
async function offersAtStart(folders: AppFolders): Promise<string[]> {
  const app = await startApp({ folders, readySelector: '.qvn-start[data-qvn-snapshot-looked="true"]' });
  try {
    await saveShots(app, `offers-${snapshots(folders).length}`, 3500);
    return await app.run(() => [...document.querySelectorAll('.qvn-restore-strip')].map((s) => s.textContent ?? ''));
  } finally {
    await app.close();
  }
}

async function twoOnOneShow(): Promise<{ folders: AppFolders & { documents: string }; path: string }> {
  const folders = userWithDocuments();
  const path = join(folders.documents, 'Shared.tessary');
  writeFileSync(path, await showFile('First', 2, 32 * 1024));
  return { folders, path };
}

describe('two programs on one show', () => {
  it('a save over the other program\'s save asks first, and whichever way it goes the other work stays in the file or the .bak', async () => {
    const { folders, path } = await twoOnOneShow();
    const a = await openShow(folders, path);
    const b = await openShow(folders, path);
    try {
      await retitle(a, 'Saved by A');
      await pressSave(a);
      await savedAs(a, path, 'Saved by A');
      // A read and wrote the file itself: its own saves go on without a question.
      await retitle(a, 'Saved by A again');
      await pressSave(a);
      await savedAs(a, path, 'Saved by A again');
      expect(await titleIn(`${path}.bak`)).toBe('First');

      await retitle(b, 'Saved by B');
      await pressSave(b);
      expect(await question(b)).toBe('FILE CHANGED ON DISK');
      expect(await b.app.run(() => document.querySelector('.qvn-choice-note')?.textContent)).toContain('Shared.tessary was changed on disk');
      await saveShots(b.app, 'file-changed-on-disk');
      await xClick(b.app, b.win, '[data-qvn-choice="CANCEL"]');
      await noQuestion(b);
      expect(await titleIn(path)).toBe('Saved by A again');
      expect(windowTitle(b)).toMatch(/^● /);

      await pressSave(b);
      expect(await question(b)).toBe('FILE CHANGED ON DISK');
      await xClick(b.app, b.win, '[data-qvn-choice="SAVE ANYWAY"]');
      await savedAs(b, path, 'Saved by B');
      // What B wrote over is kept.
      expect(await titleIn(`${path}.bak`)).toBe('Saved by A again');

      await retitle(a, 'Saved by A last');
      await pressSave(a);
      expect(await question(a)).toBe('FILE CHANGED ON DISK');
      await xClick(a.app, a.win, '[data-qvn-choice="SAVE ANYWAY"]');
      await savedAs(a, path, 'Saved by A last');
      expect(await titleIn(`${path}.bak`)).toBe('Saved by B');
    } finally {
      await Promise.all([a.app.close(), b.app.close()]);
      removeFolders(folders);
    }
  });

  // Each program edits and asks to close (its work is put aside), then the two end in this order.
  const orders: { name: string; first: 'A' | 'B'; firstEnds: 'save' | 'kill'; then: 'save' | 'kill'; offered: string[]; file: string }[] = [
    { name: 'A saves, then B is killed', first: 'A', firstEnds: 'save', then: 'kill', offered: ['WORK OF B'], file: 'Work of A' },
    { name: 'B saves, then A is killed', first: 'B', firstEnds: 'save', then: 'kill', offered: ['WORK OF A'], file: 'Work of B' },
    { name: 'A is killed, then B saves', first: 'A', firstEnds: 'kill', then: 'save', offered: ['WORK OF A'], file: 'Work of B' },
    { name: 'both are killed', first: 'B', firstEnds: 'kill', then: 'kill', offered: ['WORK OF A', 'WORK OF B'], file: 'First' },
  ];

  it.each(orders)('both with unsaved work, $name: the next start offers every piece of work not in the file', async (order) => {
    const { folders, path } = await twoOnOneShow();
    const programs = { A: await openShow(folders, path), B: await openShow(folders, path) };
    try {
      await retitle(programs.A, 'Work of A');
      await retitle(programs.B, 'Work of B');
      await askToClose(programs.A, 'Work of A', folders);
      await askToClose(programs.B, 'Work of B', folders);
      expect(snapshots(folders)).toEqual(['autosave-2.json', 'autosave.json']);

      const end = async (who: 'A' | 'B', how: 'save' | 'kill') => {
        const p = programs[who];
        if (how === 'kill') return kill(p);
        await xClick(p.app, p.win, '[data-qvn-choice="SAVE"]');
        await ended(p);
      };
      await end(order.first, order.firstEnds);
      await end(order.first === 'A' ? 'B' : 'A', order.then);

      expect(await titleIn(path)).toBe(order.file);
      expect(snapshotTitles(folders)).toEqual(order.offered.map((t) => t.replace('WORK OF', 'Work of')));
      const offers = await offersAtStart(folders);
      expect(offers.map((o) => /WORK OF [AB]/.exec(o)?.[0]).sort()).toEqual(order.offered);
      expect(offers.every((o) => o.startsWith('UNSAVED WORK FROM'))).toBe(true);
    } finally {
      await Promise.all([programs.A.app.close(), programs.B.app.close()]);
      removeFolders(folders);
    }
  });
});
