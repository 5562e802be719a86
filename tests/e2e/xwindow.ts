// The program's windows on the X server, through xdotool: finding the main
// window, sizing and focusing it, and answering a GTK file dialog as a user
// types into it.
import { execFileSync } from 'node:child_process';
import { sleep, type PageWindow, type RunningApp } from './harness';

export function xdo(app: RunningApp, ...args: string[]): string {
  return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 }).toString().trim();
}

export async function mainWindow(app: RunningApp): Promise<string> {
  const pid = app.programPid();
  for (let i = 0; i < 100; i++) {
    try {
      const ids = xdo(app, 'search', '--onlyvisible', '--pid', String(pid)).split('\n').filter(Boolean);
      // After a drop the program also holds a tiny window; the main one is the largest.
      const area = (id: string) => {
        const g = Object.fromEntries(xdo(app, 'getwindowgeometry', '--shell', id).split('\n').map((l) => l.split('=')));
        return Number(g.WIDTH) * Number(g.HEIGHT);
      };
      if (ids.length > 0) return ids.reduce((a, b) => (area(b) > area(a) ? b : a));
    } catch {
      // not mapped yet
    }
    await sleep(100);
  }
  throw new Error('no window of the program');
}

/** Sizes the window to 1280 × 800 and gives it the keyboard. */
export async function prepareWindow(app: RunningApp): Promise<string> {
  const win = await mainWindow(app);
  xdo(app, 'windowsize', '--sync', win, '1280', '800');
  xdo(app, 'windowfocus', '--sync', win);
  await app.waitFor(() => window.innerWidth === 1280);
  return win;
}

/** Types the path into the GTK file dialog with this title (Ctrl+L, the path, Return). */
export async function answerFileDialog(app: RunningApp, title: string, path: string): Promise<void> {
  const win = xdo(app, 'search', '--sync', '--onlyvisible', '--name', `^${title}$`).split('\n')[0];
  xdo(app, 'windowactivate', '--sync', win);
  await sleep(300);
  xdo(app, 'key', 'ctrl+l');
  await sleep(200);
  xdo(app, 'type', '--delay', '20', path);
  await sleep(200);
  xdo(app, 'key', 'Return');
}

/** Switches the driver to the web view of the window whose page has this label. */
export async function switchToWindow(app: RunningApp, label: string, ms = 15000): Promise<void> {
  const until = Date.now() + ms;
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
    if (Date.now() > until) throw new Error(`no web view for window ${label}`);
    await sleep(200);
  }
}
