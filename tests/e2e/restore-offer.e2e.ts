// The restore offer of the start screen on the real program: a window closed
// with SAVE leaves no snapshot behind, so the next start offers nothing; a
// program killed with unsaved work still has it offered.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { parsePackage } from '../../web/package';
import { removeFolders, startApp, until, type AppFolders, type RunningApp } from './harness';
import { mainWindow } from './xwindow';
import { showFile, userWithDocuments } from './shows';

const x = (app: RunningApp, ...args: string[]) =>
  execFileSync(args[0], args.slice(1), { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 }).toString().trim();


/** Clicks the middle of the first element matching `selector` with the real pointer. */
async function click(app: RunningApp, win: string, selector: string): Promise<void> {
  const at = await app.waitFor((s: string) => {
    const r = document.querySelector(s)?.getBoundingClientRect();
    return r && r.width > 0 ? { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) } : null;
  }, {}, selector);
  x(app, 'xdotool', 'mousemove', '--window', win, String(at!.x), String(at!.y), 'click', '1');
}

const snapshotOf = (f: AppFolders) => join(f.dataHome, 'com.drobnic.quorvane.desktop', 'autosave.json');

/** Opens the show from the command line, types a new title into its field with real keys and asks to close. */
async function editAndAskToClose(folders: AppFolders, path: string, title: string): Promise<{ app: RunningApp; win: string }> {
  const app = await startApp({ folders, args: [path], windowManager: true, readySelector: '.qvn-show-title' });
  const win = await mainWindow(app);
  x(app, 'xdotool', 'windowactivate', '--sync', win);
  await app.waitFor(() => !document.querySelector('.qvn-busy'));
  await click(app, win, '.qvn-show-title');
  x(app, 'xdotool', 'key', 'ctrl+a');
  x(app, 'xdotool', 'type', '--delay', '30', title);
  await app.waitFor((t: string) => document.querySelector<HTMLInputElement>('.qvn-show-title')?.value === t, {}, title);
  x(app, 'wmctrl', '-i', '-c', win);
  expect(await app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent)).toBe('UNSAVED CHANGES');
  return { app, win };
}

async function ended(app: RunningApp): Promise<void> {
  await until(() => app.programPid() === null, 'the program to end').catch(() => undefined);
  expect(app.programPid()).toBeNull();
}

/** Starts the program without a document; what the start screen offers once it has looked for a snapshot. */
async function offerAtStart(folders: AppFolders): Promise<string | null> {
  const app = await startApp({ folders, readySelector: '.qvn-start[data-qvn-snapshot-looked="true"]' });
  try {
    return await app.run(() => document.querySelector('.qvn-restore-strip')?.textContent ?? null);
  } finally {
    await app.close();
  }
}

describe('restore offer after closing', () => {
  it('edit, close, SAVE: the file holds the edit and the next start offers nothing', async () => {
    const folders = userWithDocuments();
    const path = join(folders.documents, 'Closing.tessary');
    writeFileSync(path, await showFile('Before', 2, 64 * 1024));
    try {
      const { app, win } = await editAndAskToClose(folders, path, 'Saved on close');
      try {
        expect(JSON.parse(readFileSync(snapshotOf(folders), 'utf8')).title).toBe('Saved on close');
        await click(app, win, '[data-qvn-choice="SAVE"]');
        await ended(app);
      } finally {
        await app.close();
      }
      const pkg = await parsePackage(readFileSync(path), { warn: () => undefined });
      expect(pkg.show.title).toBe('Saved on close');
      expect(existsSync(snapshotOf(folders))).toBe(false);
      expect(await offerAtStart(folders)).toBeNull();
    } finally {
      removeFolders(folders);
    }
  });

  it('a program killed with unsaved work offers it at the next start', async () => {
    const folders = userWithDocuments();
    const path = join(folders.documents, 'Crashing.tessary');
    writeFileSync(path, await showFile('Before', 2, 64 * 1024));
    try {
      const { app } = await editAndAskToClose(folders, path, 'Not saved');
      try {
        process.kill(app.programPid()!, 'SIGKILL');
        await ended(app);
      } finally {
        await app.close();
      }
      expect(await offerAtStart(folders)).toContain('UNSAVED WORK FROM');
    } finally {
      removeFolders(folders);
    }
  });
});
