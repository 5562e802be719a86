// The program's windows on the X server, through xdotool: finding the main
// window, sizing and focusing it, and answering a GTK file dialog as a user
// types into it.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { WHOLE_SHADOWS_PENDING_ATTR } from '../../web/styles/wholeShadows';
import { HANG_GUARD_MS, sleep, until, type PageWindow, type RunningApp } from './harness';

export function xdo(app: RunningApp, ...args: string[]): string {
  return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 }).toString().trim();
}

/**
 * Where the window's own area lies on the screen, and its size. Under a
 * window manager the window sits in a frame, and `xdotool getwindowgeometry`
 * adds the window's place in that frame to its place on the screen (openbox:
 * a title bar lower), so a point placed by it lands below its aim; xwininfo's
 * absolute corner is the window's own.
 */
export function windowArea(app: RunningApp, id: string): { x: number; y: number; w: number; h: number } {
  const info = execFileSync('xwininfo', ['-id', id], { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 }).toString();
  const field = (name: string) => {
    const m = new RegExp(`^\\s*${name}:\\s*(-?\\d+)`, 'm').exec(info);
    if (!m) throw new Error(`xwininfo gave no ${name} for window ${id}: ${info}`);
    return Number(m[1]);
  };
  return { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), w: field('Width'), h: field('Height') };
}

/** The screen point of a point of the window (in window pixels). */
export function toScreen(app: RunningApp, win: string, p: { x: number; y: number }): { x: number; y: number } {
  const area = windowArea(app, win);
  return { x: Math.round(area.x + p.x), y: Math.round(area.y + p.y) };
}

/** Waits until the X clipboard of the program's display offers `target` (a MIME type or X atom). */
export async function clipboardOffers(app: RunningApp, target: string, what: string): Promise<void> {
  await until(() => {
    try {
      return execFileSync('xclip', ['-o', '-selection', 'clipboard', '-t', 'TARGETS'], { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 }).toString().includes(target);
    } catch {
      return false;
    }
  }, what);
}

/**
 * The first shown window that `xdotool search` finds with these terms, once
 * there is one. A search fails when a window goes while it looks (a tooltip,
 * a dialog's passing window): it then looks again.
 */
export async function findWindow(app: RunningApp, what: string, ...terms: string[]): Promise<string> {
  return (await until(() => {
    try {
      return xdo(app, 'search', '--onlyvisible', ...terms).split('\n').filter(Boolean)[0] ?? null;
    } catch {
      return null; // none yet, or one went during the search
    }
  }, what))!;
}

export async function mainWindow(app: RunningApp): Promise<string> {
  const pid = String(app.programPid());
  return (await until(() => {
    try {
      const ids = xdo(app, 'search', '--onlyvisible', '--pid', pid).split('\n').filter(Boolean);
      // After a drop the program also holds a tiny window; the main one is the largest.
      const area = (id: string) => {
        const g = Object.fromEntries(xdo(app, 'getwindowgeometry', '--shell', id).split('\n').map((l) => l.split('=')));
        return Number(g.WIDTH) * Number(g.HEIGHT);
      };
      return ids.length > 0 ? ids.reduce((a, b) => (area(b) > area(a) ? b : a)) : null;
    } catch {
      return null; // none yet, or one went during the search
    }
  }, 'a window of the program'))!;
}

/** A picture of the main window (PNG), once the page has painted. */
export async function windowPicture(app: RunningApp): Promise<Buffer> {
  // Shadows still to be drawn whole swap in one by one, each a repaint of its own place: not in the middle of a picture.
  await app.waitFor((attr: string) => !document.querySelector(`[${attr}]`), {}, WHOLE_SHADOWS_PENDING_ATTR);
  await app.run(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 200)))));
  // The X server's picture of the window: the driver's snapshot of a view drawn without compositing can stall.
  return execFileSync('import', ['-window', await mainWindow(app), 'png:-'], { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 });
}

/** The pixels of a window picture in a rectangle of window pixels, as RGB bytes. */
export const windowPixels = (png: Buffer, r: { x: number; y: number; w: number; h: number }): Buffer =>
  execFileSync('convert', ['png:-', '-crop', `${r.w}x${r.h}+${r.x}+${r.y}`, '+repage', '-depth', '8', 'rgb:-'], { input: png, maxBuffer: 1 << 26 });

/** Sizes the window to 1280 × 800 and gives it the keyboard. */
export async function prepareWindow(app: RunningApp): Promise<string> {
  const win = await mainWindow(app);
  xdo(app, 'windowsize', '--sync', win, '1280', '800');
  xdo(app, 'windowfocus', '--sync', win);
  await app.waitFor(() => window.innerWidth === 1280);
  return win;
}

const shown = (app: RunningApp, win: string): boolean => {
  try {
    return xdo(app, 'search', '--onlyvisible', '--name', '.').split('\n').includes(win);
  } catch {
    return false;
  }
};

/**
 * Presses the key in the dialog until the dialog has closed. A GTK file dialog
 * turns its OPEN key on only once it has looked up the typed path, and ignores
 * Return until then; a key pressed while the dialog has the keyboard goes to
 * the dialog, and one it gets after closing is dropped with it.
 */
export async function pressUntilClosed(app: RunningApp, win: string, key: string): Promise<void> {
  await until(async () => {
    if (!shown(app, win)) return true;
    if (xdo(app, 'getwindowfocus') === win) xdo(app, 'key', key);
    else xdo(app, 'windowactivate', '--sync', win);
    await until(() => !shown(app, win), 'the dialog to close', 2000).catch(() => undefined);
    return !shown(app, win);
  }, `the dialog to take ${key}`);
}

/**
 * Gives the keyboard to the dialog with this title, once it is shown, and plays
 * the xdotool steps into it. The X server sends the keys to the window with the
 * focus in their order, so each step follows the one before; the Return or
 * Escape that answers the dialog is pressed until the dialog has closed.
 */
export async function answerDialog(app: RunningApp, title: string, ...steps: string[][]): Promise<void> {
  const win = await findWindow(app, `the dialog "${title}"`, '--name', `^${title}$`);
  xdo(app, 'windowactivate', '--sync', win);
  for (const s of steps) {
    if (s.length === 2 && s[0] === 'key' && (s[1] === 'Return' || s[1] === 'Escape')) await pressUntilClosed(app, win, s[1]);
    else xdo(app, ...s);
  }
}

/** Types the path into the GTK file dialog with this title (Ctrl+L, the path, Return). */
export function answerFileDialog(app: RunningApp, title: string, path: string): Promise<void> {
  return answerDialog(app, title, ['key', 'ctrl+l'], ['type', '--delay', '20', path], ['key', 'Return']);
}

/** Switches the driver to the web view of the window whose page has this label. */
export async function switchToWindow(app: RunningApp, label: string, ms = HANG_GUARD_MS): Promise<void> {
  const end = Date.now() + ms;
  for (;;) {
    const handles = await app.session.command<string[]>('GET', '/window/handles');
    for (const h of handles) {
      // A window may go while this looks (the print window closing itself).
      const l = await app.session
        .command('POST', '/window', { handle: h })
        .then(() => app.run(() => (window as unknown as PageWindow).__QVN__?.label ?? null))
        .catch(() => null);
      if (l === label) return;
    }
    if (Date.now() > end) throw new Error(`no web view for window ${label}`);
    await sleep(200);
  }
}

/**
 * Pixels that differ by more than `fuzzPercent` between two pictures, within
 * `r` when it is given (ImageMagick's count).
 */
export function differingPixels(a: Buffer, b: Buffer, fuzzPercent: number, r?: { x: number; y: number; w: number; h: number }): number {
  const dir = mkdtempSync(join(tmpdir(), 'qvn-compare-'));
  try {
    const file = (png: Buffer, name: string) => {
      const path = join(dir, name);
      if (r) execFileSync('convert', ['png:-', '-crop', `${r.w}x${r.h}+${r.x}+${r.y}`, '+repage', path], { input: png });
      else writeFileSync(path, png);
      return path;
    };
    // The count is on the error output; the status is 1 when the pictures differ.
    const run = spawnSync('compare', ['-metric', 'AE', '-fuzz', `${fuzzPercent}%`, file(a, 'a.png'), file(b, 'b.png'), 'null:'], { encoding: 'utf8' });
    const count = Number.parseFloat(run.stderr);
    if ((run.status !== 0 && run.status !== 1) || !Number.isFinite(count)) throw new Error(`compare failed: ${run.stderr}`);
    return count;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
