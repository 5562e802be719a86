// What the photo paths share on the real program: files dragged from a file
// manager onto the window, the frames panel of a fixture opened by a click,
// real pointer paths, and the web process's memory.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { type PageWindow, type RunningApp } from './harness';
import { dragOnto } from './drag';
import { mainWindow } from './xwindow';
import { clickOn } from './input';
import { normalizePackage } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';

export type Point = { x: number; y: number };

/** A real pointer path: pressed at the first point, moved through the others in small steps, released at the last. */
export async function pointerPath(app: RunningApp, points: Point[], opts: { holdMs?: number } = {}): Promise<void> {
  const actions: Record<string, unknown>[] = [{ type: 'pointerMove', origin: 'viewport', x: points[0].x, y: points[0].y, duration: 0 }, { type: 'pointerDown', button: 0 }];
  for (let i = 1; i < points.length; i++) actions.push({ type: 'pointerMove', origin: 'viewport', x: Math.round(points[i].x), y: Math.round(points[i].y), duration: 60 });
  if (opts.holdMs) actions.push({ type: 'pause', duration: opts.holdMs });
  actions.push({ type: 'pointerUp', button: 0 });
  await app.session.command('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
  await app.session.command('DELETE', '/actions');
}

/** Drags the files from the GTK drag source onto the program's window, and lets go once the page has heard them come in. */
export async function dropFiles(app: RunningApp, files: string[]): Promise<void> {
  // What the page hears of the drag, beside its own listener.
  await app.run(async () => {
    const w = window as unknown as PageWindow & { __e2eDrags?: string[] };
    if (!w.__e2eDrags) await w.__QVN__.listen('file_drag', (e) => w.__e2eDrags!.push((e.payload as { type: string }).type));
    w.__e2eDrags = [];
  });
  const ready = () => app.waitFor(() => (window as unknown as { __e2eDrags: string[] }).__e2eDrags.includes('enter'));
  const end = await dragOnto(app, await mainWindow(app), files, { ready });
  if (end !== 'dropped') throw new Error('the window refused the dropped files');
}

/** A show of one fixture without photos. */
export async function oneFixtureShow(title: string): Promise<Uint8Array> {
  const pkg = normalizePackage({ show: { title }, fixtures: [{ channel: '1' }], presets: [], cues: [] } as never);
  return (await buildPackage(pkg, { photoSource: blobPhotoSource })).data;
}

/** Opens the frames panel of the first fixture by a click on its photo cell; the one-time hint is dismissed. */
export async function openFixturePanel(app: RunningApp): Promise<void> {
  await app.waitFor(() => document.querySelector('.qvn-top-bar'), { timeoutMs: 30000 });
  await app.run(() => (Array.from(document.querySelectorAll('[data-qvn-tab="fixtures"]')).find((b) => /^FIXTURES\d*$/.test(b.textContent ?? '')) as HTMLButtonElement).click());
  await clickOn(app, '[data-qvn-entity="FIXTURE"] [data-qvn-tile="0"] .qvn-photo-cell');
  await app.waitFor(() => document.querySelector('.qvn-frames-panel'));
  // Hints and the demonstration are not part of these paths.
  await app.run(() => {
    const got = Array.from(document.querySelectorAll('.qvn-frames-panel button')).find((b) => b.textContent?.includes('GOT IT'));
    (got as HTMLButtonElement | undefined)?.click();
  });
}

/** The web processes started under the program: their pids. */
function webProcesses(app: RunningApp): number[] {
  const root = app.programPid();
  if (!root) return [];
  const parentOf = new Map<number, number>();
  const nameOf = new Map<number, string>();
  for (const n of readdirSync('/proc')) {
    if (!/^\d+$/.test(n)) continue;
    try {
      const stat = readFileSync(`/proc/${n}/stat`, 'utf8');
      nameOf.set(Number(n), stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')));
      parentOf.set(Number(n), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const under = (pid: number): boolean => {
    for (let p = parentOf.get(pid); p && p > 1; p = parentOf.get(p)) if (p === root) return true;
    return false;
  };
  return [...nameOf].filter(([pid, name]) => name.startsWith('WebKitWebProces') && under(pid)).map(([pid]) => pid);
}

/** The largest peak resident memory of the program's web processes, in MiB. */
export function webProcessPeakMiB(app: RunningApp): number {
  let most = 0;
  for (const pid of webProcesses(app)) {
    try {
      const m = /VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
      if (m) most = Math.max(most, Number(m[1]) / 1024);
    } catch {
      // gone meanwhile
    }
  }
  return most;
}
