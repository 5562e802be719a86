// Drags under the test's X server from the drag source tool
// (shell/tests/tools/drag_source.cpp) onto a window of the program, with
// the real pointer through xdotool: what a file manager, a browser or an
// editor offers when the user drags from it.
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { BINARY, sleep, until, type RunningApp } from './harness';
import { findWindow, windowArea, xdo } from './xwindow';

/** The drag types a browser or an editor offers for an address or a selection. */
export const ADDRESS_DRAG_TYPES = ['text/uri-list', '_NETSCAPE_URL', 'text/x-moz-url', 'text/plain', 'text/html'] as const;
export type AddressDragType = (typeof ADDRESS_DRAG_TYPES)[number];

/** What a drag offering `address` under `type` carries. */
export function addressDrag(type: AddressDragType, address: string): string[] {
  return ['--offer', type, type === 'text/html' ? `<a href="${address}">${address}</a>` : address];
}

/** How far past its aim (down and right, in pixels) dragOnto lets go: one more move for the target to hear. */
export const DRAG_LET_GO_PAST = 5;

/**
 * Presses the pointer on a drag source started with `sourceArgs` (files, or
 * addressDrag), moves it in small steps to the middle of the X window `target`
 * (or a point in it) and lets go once `ready` has resolved (say, once the page
 * has heard the files come in). Resolves with what the source heard at the
 * drag's end: whether the window took the drop.
 */
export async function dragOnto(
  app: RunningApp,
  target: string,
  sourceArgs: string[],
  opts: { at?: { x: number; y: number }; ready?: () => Promise<unknown> } = {},
): Promise<'dropped' | 'refused'> {
  const { at, ready } = opts;
  const source = spawn(join(BINARY, '..', 'qvn_drag_source'), sourceArgs, { env: { ...process.env, DISPLAY: app.display }, stdio: ['ignore', 'pipe', 'ignore'] });
  let said = '';
  const ended = new Promise<'dropped' | 'refused'>((resolve, reject) => {
    source.stdout!.on('data', (d) => {
      said += String(d);
      const m = /drag-end (dropped|refused)/.exec(said);
      if (m) resolve(m[1] as 'dropped' | 'refused');
    });
    source.once('exit', () => reject(new Error(`the drag source ended before the drag did: ${said}`)));
  });
  ended.catch(() => undefined);
  try {
    // Found by its process too, so that the window of an earlier drag, still closing, is not taken for it.
    const src = windowArea(app, await findWindow(app, 'the drag source', '--all', '--pid', String(source.pid), '--name', '^qvn-drag-source$'));
    const dst = windowArea(app, target);
    const from = { x: src.x + Math.floor(src.w / 2), y: src.y + Math.floor(src.h / 2) };
    const to = at ? { x: dst.x + at.x, y: dst.y + at.y } : { x: dst.x + Math.floor(dst.w / 2), y: dst.y + Math.floor(dst.h / 2) };
    xdo(app, 'mousemove', '--sync', String(from.x), String(from.y));
    xdo(app, 'mousedown', '1');
    // A hand's pace: GTK starts the drag past its threshold, the target hears each motion.
    const glide = async (a: { x: number; y: number }, b: { x: number; y: number }, steps: number) => {
      for (let i = 1; i <= steps; i++) {
        xdo(app, 'mousemove', '--sync', String(Math.round(a.x + ((b.x - a.x) * i) / steps)), String(Math.round(a.y + ((b.y - a.y) * i) / steps)));
        await sleep(40);
      }
    };
    const start = { x: from.x + 30, y: from.y + 30 };
    await glide(from, start, 5);
    await until(() => said.includes('drag-begin'), 'the drag to begin');
    await glide(start, to, 20);
    xdo(app, 'mousemove', '--sync', String(to.x + DRAG_LET_GO_PAST), String(to.y + DRAG_LET_GO_PAST));
    // A drag the page never hears of (an address, a selection) shows nothing to wait on: the
    // target answers each motion within a turn of its main loop.
    await (ready ? ready() : sleep(200));
    xdo(app, 'mouseup', '1');
    return await Promise.race([ended, sleep(30000).then(() => Promise.reject(new Error(`no end of the drag: ${said}`)))]);
  } finally {
    const gone = new Promise((done) => source.once('exit', done));
    source.kill();
    await gone;
  }
}
