// The application frame and the main window, on the real program under a
// window manager: the title follows the document, closing with unsaved
// changes asks, a file dropped on the window opens, the window comes back
// where it was left, and input through the X server lands where it aims.
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makeFolders, removeFolders, REPO_ROOT, sleep, startApp, until, type PageWindow, type RunningApp } from './harness';
import { DRAG_LET_GO_PAST, dragOnto } from './drag';
import { elementCenter, xClick } from './input';
import { findWindow, mainWindow, prepareWindow } from './xwindow';

const DEMO = join(REPO_ROOT, 'assets', 'demo', 'Waiting_For_The_Focus_Call.tessary');

// The drag source is a small GTK program of our own, built for this run.
const toolDir = mkdtempSync(join(tmpdir(), 'qvn-e2e-tools-'));
const DRAG_SOURCE = join(toolDir, 'drag_source');
beforeAll(() => {
  const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0']).toString().trim().split(/\s+/);
  execFileSync('cc', ['-o', DRAG_SOURCE, join(__dirname, 'tools', 'drag_source.c'), ...flags]);
});
afterAll(() => rmSync(toolDir, { recursive: true, force: true }));

function x(app: RunningApp) {
  const env = { ...process.env, DISPLAY: app.display };
  return (cmd: string, ...args: string[]) => execFileSync(cmd, args, { env, timeout: 60000 }).toString().trim();
}

async function waitTitle(app: RunningApp, win: string, expected: string): Promise<void> {
  let last = '';
  await until(() => (last = x(app)('xdotool', 'getwindowname', win)) === expected, `the window title ${JSON.stringify(expected)}`).catch(() => {
    throw new Error(`window title stayed ${JSON.stringify(last)}, expected ${JSON.stringify(expected)}`);
  });
}

async function openDemo(app: RunningApp): Promise<void> {
  await app.run(() => (document.querySelector('.qvn-demo-key') as HTMLButtonElement).click());
  await app.waitFor(() => document.querySelector('.qvn-top-bar .qvn-bar-title'));
}

/** Types a new show title into the editor's title field, as the user would. */
async function retitle(app: RunningApp, title: string): Promise<void> {
  await app.run((t: string) => {
    const input = document.querySelector('input.qvn-show-title') as HTMLInputElement;
    input.focus();
    const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    set.call(input, t);
    input.dispatchEvent(new Event('input', { bubbles: true }));
    // The field stores its text when it loses the focus.
    input.blur();
  }, title);
}

const choose = (app: RunningApp, label: string) =>
  app.run((l: string) => (document.querySelector(`[data-qvn-choice="${l}"]`) as HTMLButtonElement).click(), label);

describe('main window', () => {
  it('keeps the window title in step with the document', async () => {
    const app = await startApp({ windowManager: true, readySelector: '.qvn-start' });
    try {
      const win = await mainWindow(app);
      await waitTitle(app, win, 'QUORVANE');
      await openDemo(app);
      await waitTitle(app, win, 'Waiting For The Focus Call — QUORVANE');
      await retitle(app, 'Focus Call, Second Cast');
      await waitTitle(app, win, '● Focus Call, Second Cast — QUORVANE');
    } finally {
      await app.close();
    }
  });

  it('asks before closing with unsaved changes; CANCEL keeps the window, CLOSE WITHOUT SAVING closes it', async () => {
    const app = await startApp({ windowManager: true, readySelector: '.qvn-start' });
    try {
      const win = await mainWindow(app);
      await openDemo(app);
      await retitle(app, 'Changed');
      x(app)('wmctrl', '-i', '-c', win);
      expect(await app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent)).toBe('UNSAVED CHANGES');
      // The question puts the work aside first.
      const snapshot = join(app.folders.dataHome, 'com.drobnic.quorvane.desktop', 'autosave.json');
      expect(JSON.parse(readFileSync(snapshot, 'utf8')).title).toBe('Changed');
      await choose(app, 'CANCEL');
      await app.waitFor(() => document.querySelector('.qvn-choice-head') === null);
      expect(app.programPid()).not.toBeNull();
      expect(await app.run(() => document.querySelector('input.qvn-show-title') !== null)).toBe(true);

      x(app)('wmctrl', '-i', '-c', win);
      await app.waitFor(() => document.querySelector('.qvn-choice-head'));
      await choose(app, 'CLOSE WITHOUT SAVING').catch(() => undefined);
      await until(() => app.programPid() === null, 'the program to end').catch(() => undefined);
      expect(app.programPid()).toBeNull();
    } finally {
      await app.close();
    }
  });

  it('opens a document dropped on the window', async () => {
    const app = await startApp({ windowManager: true, readySelector: '.qvn-start' });
    try {
      const file = join(app.folders.home, 'Dropped Show.tessary');
      copyFileSync(DEMO, file);
      const win = await mainWindow(app);
      const run = x(app);
      const source = spawn(DRAG_SOURCE, [join(app.folders.home, 'notes.txt'), file], { env: { ...process.env, DISPLAY: app.display }, stdio: 'ignore' });
      try {
        const sourceWin = await findWindow(app, 'the drag source', '--name', 'qvn-drag-source');
        run('xdotool', 'mousemove', '--window', sourceWin, '40', '40', 'mousedown', '1');
        for (let step = 1; step <= 10; step++) {
          run('xdotool', 'mousemove', '--window', win, String(60 * step), String(40 * step));
          await sleep(50);
        }
        expect(await app.waitFor(() => document.querySelector('.qvn-drop-zone')?.getAttribute('data-active') === 'true')).toBe(true);
        expect(await app.run(() => document.querySelector('.qvn-drop-zone')?.textContent)).toBe('DROP THE FILE TO OPEN');
        run('xdotool', 'mousemove', '--window', win, '640', '420', 'mouseup', '1');
        expect(await app.waitFor(() => document.querySelector('.qvn-top-bar .qvn-bar-title')?.textContent)).toBe('Waiting For The Focus Call');
        await waitTitle(app, win, 'Dropped Show.tessary — QUORVANE');
      } finally {
        source.kill();
      }
    } finally {
      await app.close();
    }
  });
});

describe('window geometry', () => {
  let folders: ReturnType<typeof makeFolders>;
  beforeAll(() => {
    folders = makeFolders();
  });
  afterAll(() => removeFolders(folders));

  it('comes back at its last size and place after a restart', async () => {
    const first = await startApp({ folders, windowManager: true });
    let before: string;
    try {
      const win = await mainWindow(first);
      x(first)('wmctrl', '-i', '-r', win, '-e', '0,150,120,1000,700');
      await first.waitFor(() => window.innerWidth === 1000 && window.innerHeight === 700);
      before = x(first)('xdotool', 'getwindowgeometry', win).split('\n').slice(1).join('\n');
      // Stored 400 ms after the last move or resize; the program's end puts it on disk.
      await first.waitFor(() => localStorage.getItem('qvn-window') !== null);
    } finally {
      await first.close();
    }
    const second = await startApp({ folders, windowManager: true });
    try {
      const win = await mainWindow(second);
      await second.waitFor(() => window.innerWidth === 1000 && window.innerHeight === 700);
      // The place may come a moment after the size.
      const geometry = () => x(second)('xdotool', 'getwindowgeometry', win).split('\n').slice(1).join('\n');
      await until(() => geometry() === before, 'the window at its old place').catch(() => undefined);
      expect(geometry()).toBe(before);
    } finally {
      await second.close();
    }
  });
});

describe('input through the X server under a window manager', () => {
  type Hit = { probe: string | null; x: number; y: number };

  it('a click lands on the element it aims at, and a dragged file is dropped where it is let go', async () => {
    const app = await startApp({ windowManager: true, readySelector: '.qvn-start' });
    try {
      const win = await prepareWindow(app);
      // Small targets near the corners and in the middle; every click in the window is
      // recorded with the target it reached and kept from the page below.
      await app.run(() => {
        const hits: Hit[] = [];
        (window as unknown as { __e2eHits: Hit[] }).__e2eHits = hits;
        for (const [i, [left, top]] of [[6, 6], [630, 390], [1254, 774]].entries()) {
          const probe = document.createElement('div');
          probe.dataset.e2eProbe = String(i);
          probe.style.cssText = `position:fixed;left:${left}px;top:${top}px;width:20px;height:20px;z-index:2147483647;background:#f0f`;
          document.body.appendChild(probe);
        }
        window.addEventListener(
          'click',
          (e) => {
            e.stopPropagation();
            e.preventDefault();
            const probe = (e.target as Element).closest<HTMLElement>('[data-e2e-probe]');
            hits.push({ probe: probe?.dataset.e2eProbe ?? null, x: e.clientX, y: e.clientY });
          },
          true,
        );
      });
      for (const probe of ['0', '1', '2']) {
        const selector = `[data-e2e-probe="${probe}"]`;
        const aim = await elementCenter(app, selector);
        await xClick(app, win, selector);
        const hit = (await app.waitFor(() => (window as unknown as { __e2eHits: Hit[] }).__e2eHits.shift() ?? null)) as Hit;
        expect({ probe: hit.probe, x: Math.abs(hit.x - aim.x) <= 1, y: Math.abs(hit.y - aim.y) <= 1 }, `aimed at ${JSON.stringify(aim)}, came at ${JSON.stringify(hit)}`).toEqual({
          probe,
          x: true,
          y: true,
        });
      }

      // A file dragged onto a point of the window: the drop's place is where the pointer let go.
      const file = join(app.folders.home, 'notes.txt');
      writeFileSync(file, 'notes');
      await app.run(async () => {
        const w = window as unknown as PageWindow & { __e2eDrops: { type: string; position?: { x: number; y: number } }[] };
        w.__e2eDrops = [];
        await w.__QVN__.listen('file_drag', (e) => w.__e2eDrops.push(e.payload as { type: string; position?: { x: number; y: number } }));
      });
      const at = { x: 400, y: 300 };
      const heard = () => app.waitFor(() => (window as unknown as { __e2eDrops: { type: string }[] }).__e2eDrops.some((d) => d.type === 'enter'));
      expect(await dragOnto(app, win, [file], { at, ready: heard })).toBe('dropped');
      const drop = (await app.waitFor(() => (window as unknown as { __e2eDrops: { type: string; position: { x: number; y: number } }[] }).__e2eDrops.find((d) => d.type === 'drop') ?? null)) as {
        position: { x: number; y: number };
      };
      // dragOnto lets go a few pixels past its aim, so that the window hears one more move.
      const letGo = { x: at.x + DRAG_LET_GO_PAST, y: at.y + DRAG_LET_GO_PAST };
      expect(Math.abs(drop.position.x - letGo.x) <= 1 && Math.abs(drop.position.y - letGo.y) <= 1, `let go at ${JSON.stringify(letGo)}, dropped at ${JSON.stringify(drop.position)}`).toBe(true);
    } finally {
      await app.close();
    }
  });
});
