// Windows, web-view windows, printing and host events from the running
// program, with a window manager (openbox) where the system's own requests
// are needed: closing a window as the user does, moving it.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makeFolders, removeFolders, sleep, startApp, until, type AppFolders, type PageWindow, type RunningApp } from './harness';
import { findWindow, switchToWindow, windowArea } from './xwindow';

const SHEET =
  '<!DOCTYPE html><html><head><title>SHEET</title><style>@page { size: A4 landscape; margin: 12mm 0 } body { margin: 0 }</style></head>' +
  '<body><h1>PRINTED SHEET</h1></body></html>';

/** Opens the print window on a sheet written to the temporary folder, as the export does. */
async function openPrintWindow(app: RunningApp, html = SHEET): Promise<string[]> {
  return app.run(async (html: string) => {
    const q = (window as unknown as PageWindow).__QVN__;
    const tmp = (await q.invoke('plugin:path|folder_path', { kind: 'temporary' })) as string;
    const path = (await q.invoke('plugin:path|path_join', { folder: tmp, name: 'qvn-sheet-e2e.html' })) as string;
    await q.invokeBinary('plugin:fs|file_write', { path }, new TextEncoder().encode(html));
    await q.invoke('plugin:webview|webview_window_open', {
      label: 'print',
      url: `index.html?sheet=${encodeURIComponent(path)}&paper=A4&w=297&h=210&m=12`,
      title: 'PRINT',
      width: 980,
      height: 760,
      theme: 'light',
    });
    return (await q.invoke('plugin:window|window_list')) as string[];
  }, html);
}

function x11(app: RunningApp, cmd: string, ...args: string[]): string {
  return execFileSync(cmd, args, { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 }).toString().trim();
}

/** Waits until the program says the print into this file is finished. */
async function printed(app: RunningApp, path: string): Promise<void> {
  await until(() => app.output().includes(`print finished: ${path}`), `the print into ${path}`);
}

describe('the print window', () => {
  let folders: AppFolders;
  let app: RunningApp;
  let pdf: string;
  beforeAll(async () => {
    folders = makeFolders();
    pdf = join(folders.home, 'printed.pdf');
    app = await startApp({ folders, windowManager: true, env: { QVN_TEST_PRINT_TO_PDF: pdf } });
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  it('prints the sheet from the print window into a PDF on the sheet’s paper', async () => {
    expect(await openPrintWindow(app)).toEqual(['main', 'print']);
    // The print page reads its sheet through file_read and calls print_sheet with its own label.
    await printed(app, pdf);
    const info = execFileSync('pdfinfo', [pdf]).toString();
    expect(info).toMatch(/Title:\s+SHEET/);
    expect(info).toMatch(/Page size:\s+842 x 595 pts \(A4\)/);
    // The page rule's 12 mm top margin, as the page setup gives it: the heading starts below it.
    const box = /yMin="([\d.]+)"[^>]*>PRINTED</.exec(execFileSync('pdftotext', ['-bbox', pdf, '-']).toString());
    expect(Number(box?.[1])).toBeGreaterThan(12 * 2.83);
    expect(Number(box?.[1])).toBeLessThan(24 * 2.83);
  });

  it('shares the main window’s storage and answers a wrong label with the window-not-found text', async () => {
    await app.run(() => localStorage.setItem('qvn-e2e-shared', 'from main'));
    await switchToWindow(app, 'print');
    expect(await app.run(() => localStorage.getItem('qvn-e2e-shared'))).toBe('from main');
    const r = await app.run(async () => {
      const q = (window as unknown as PageWindow).__QVN__;
      const fail = (p: Promise<unknown>) => p.then((v) => ({ ok: v }), (e) => ({ err: String(e) }));
      return {
        wrong: await fail(q.invoke('print_sheet', { label: 'nowhere', widthMm: 297, heightMm: 210, marginMm: 12 })),
        empty: await fail(q.invoke('print_sheet', { label: '', widthMm: 297, heightMm: 210, marginMm: 12 })),
        text: await fail(q.invoke('print_sheet', { label: 'print', widthMm: '297', heightMm: 210, marginMm: 12 })),
      };
    });
    expect(r).toEqual({
      wrong: { err: 'окно «nowhere» не найдено' },
      empty: { err: 'окно «» не найдено' },
      text: { err: 'invalid args `widthMm` for command `print_sheet`: expected a number, got a string' },
    });
    await switchToWindow(app, 'main');
  });

  it('reports a close request while the page listens, and the page closes the window itself', async () => {
    await switchToWindow(app, 'print');
    await app.run(async () => {
      const q = (window as unknown as PageWindow).__QVN__;
      const w = window as unknown as { __closeAsked: number };
      w.__closeAsked = 0;
      await q.listen('close_requested', () => {
        w.__closeAsked += 1;
      });
    });
    const win = x11(app, 'xdotool', 'search', '--name', '^PRINT$').split('\n')[0];
    x11(app, 'wmctrl', '-i', '-c', `0x${Number(win).toString(16)}`);
    // The request is told instead of closing the window: once it is heard the window has stayed.
    expect(await app.waitFor(() => (window as unknown as { __closeAsked: number }).__closeAsked)).toBe(1);
    expect(await app.run(() => (window as unknown as PageWindow).__QVN__.invoke('plugin:window|window_list'))).toEqual(['main', 'print']);
    // The page agrees: window_destroy closes it at once, without another request. (A moment
    // after this script has answered the driver; should the closing win all the same, the
    // driver has no answer to give.)
    await app
      .run(() => void setTimeout(() => (window as unknown as PageWindow).__QVN__.invoke('plugin:window|window_destroy', { label: 'print' }), 300))
      .catch(() => undefined);
    await switchToWindow(app, 'main');
    expect(await app.waitFor(async () => {
      const l = (await (window as unknown as PageWindow).__QVN__.invoke('plugin:window|window_list')) as string[];
      return l.length === 1 ? l : null;
    })).toEqual(['main']);
  });

  it('closes a window as usual when its page does not listen, and the program lives on with main', async () => {
    expect(await openPrintWindow(app)).toEqual(['main', 'print']);
    await switchToWindow(app, 'print');
    await switchToWindow(app, 'main');
    const win = x11(app, 'xdotool', 'search', '--name', '^PRINT$').split('\n')[0];
    x11(app, 'wmctrl', '-i', '-c', `0x${Number(win).toString(16)}`);
    expect(await app.waitFor(async () => {
      const l = (await (window as unknown as PageWindow).__QVN__.invoke('plugin:window|window_list')) as string[];
      return l.length === 1 ? l : null;
    })).toEqual(['main']);
    expect(app.programPid()).not.toBeNull();
  });
});

describe('window geometry in physical pixels', () => {
  it('sets and reads sizes and positions, and tells the page of the changes', async () => {
    const app = await startApp({ windowManager: true });
    try {
      const r = await app.run(async () => {
        const q = (window as unknown as PageWindow).__QVN__;
        const w = window as unknown as { __resized: unknown[]; __moved: unknown[] };
        w.__resized = [];
        w.__moved = [];
        await q.listen('window_resized', (e) => w.__resized.push(e.payload));
        await q.listen('window_moved', (e) => w.__moved.push(e.payload));
        return {
          inner: await q.invoke('plugin:window|window_inner_size', { label: 'main' }),
          monitors: await q.invoke('plugin:window|monitor_list'),
          minimized: await q.invoke('plugin:window|window_is_minimized', { label: 'main' }),
        };
      });
      expect(r.inner).toEqual({ width: 1280, height: 800 });
      expect(r.minimized).toBe(false);
      expect(r.monitors).toEqual([
        expect.objectContaining({ scaleFactor: 1, position: { x: 0, y: 0 }, size: { width: 1600, height: 1000 } }),
      ]);
      await app.run(async () => {
        const q = (window as unknown as PageWindow).__QVN__;
        await q.invoke('plugin:window|window_set_size', { label: 'main', width: 1100, height: 700 });
        await q.invoke('plugin:window|window_set_position', { label: 'main', x: 40, y: 30 });
      });
      const resized = await app.waitFor(() => {
        const w = window as unknown as { __resized: { width: number; height: number }[] };
        return w.__resized.find((s) => s.width === 1100 && s.height === 700) ?? null;
      });
      expect(resized).toEqual({ width: 1100, height: 700 });
      const moved = await app.waitFor(() => {
        const w = window as unknown as { __moved: { x: number; y: number }[] };
        return w.__moved.find((p) => p.x === 40 && p.y === 30) ?? null;
      });
      expect(moved).toEqual({ x: 40, y: 30 });
      const after = await app.run(async () => {
        const q = (window as unknown as PageWindow).__QVN__;
        return {
          inner: await q.invoke('plugin:window|window_inner_size', { label: 'main' }),
          outer: await q.invoke('plugin:window|window_outer_size', { label: 'main' }),
          position: await q.invoke('plugin:window|window_outer_position', { label: 'main' }),
          page: { w: window.innerWidth, h: window.innerHeight },
        };
      });
      expect(after.inner).toEqual({ width: 1100, height: 700 });
      expect(after.page).toEqual({ w: 1100, h: 700 });
      expect(after.position).toEqual({ x: 40, y: 30 });
      const outer = after.outer as { width: number; height: number };
      expect(outer.width).toBeGreaterThanOrEqual(1100); // the frame of the window manager around it
      expect(outer.height).toBeGreaterThan(700);
      await app.run(() => (window as unknown as PageWindow).__QVN__.invoke('plugin:window|window_maximize', { label: 'main' }));
      expect(await app.waitFor(() => (window as unknown as PageWindow).__QVN__.invoke('plugin:window|window_is_maximized', { label: 'main' }))).toBe(true);
    } finally {
      await app.close();
    }
  });

  it('multiplies by the scale factor on a scaled display', async () => {
    const app = await startApp({ env: { GDK_SCALE: '2' } });
    try {
      const r = await app.run(async () => {
        const q = (window as unknown as PageWindow).__QVN__;
        return {
          dpr: window.devicePixelRatio,
          inner: await q.invoke('plugin:window|window_inner_size', { label: 'main' }),
          primary: await q.invoke('plugin:window|monitor_primary'),
          monitors: await q.invoke('plugin:window|monitor_list'),
        };
      });
      expect(r.dpr).toBe(2);
      expect(r.inner).toEqual({ width: 2560, height: 1600 });
      expect(r.monitors).toEqual([expect.objectContaining({ scaleFactor: 2, size: { width: 1600, height: 1000 } })]);
      await app.run(() => (window as unknown as PageWindow).__QVN__.invoke('plugin:window|window_set_size', { label: 'main', width: 2000, height: 1400 }));
      expect(await app.waitFor(() => (window.innerWidth === 1000 ? window.innerHeight : null))).toBe(700);
    } finally {
      await app.close();
    }
  });
});

describe('files dropped on the window', () => {
  it('reach the page as file_drag events with absolute paths, readable when the drop arrives', async () => {
    const { mkdtempSync, writeFileSync, rmSync } = await import('node:fs');
    const { spawn } = await import('node:child_process');
    const { BINARY } = await import('./harness');
    // Outside every user folder: only the drop admits it.
    const outside = mkdtempSync('/tmp/qvn-drop-');
    const file = join(outside, 'dropped notes.txt');
    writeFileSync(file, 'dropped bytes');
    const app = await startApp({ windowManager: true });
    const source = spawn(join(BINARY, '..', 'qvn_drag_source'), [file], { env: { ...process.env, DISPLAY: app.display }, stdio: ['ignore', 'pipe', 'ignore'] });
    // What the source says of its drags: a line "drag-begin" or "drag-end …" each.
    let said = '';
    source.stdout.on('data', (d) => (said += String(d)));
    const saidTimes = (line: string) => said.split('\n').filter((l) => l === line || l.startsWith(`${line} `)).length;
    try {
      const before = await app.run(async (file: string) => {
        const q = (window as unknown as PageWindow).__QVN__;
        const w = window as unknown as { __drags: { type: string; paths?: string[]; position?: unknown; read?: string }[]; __domDrops: number };
        w.__drags = [];
        w.__domDrops = 0;
        window.addEventListener('drop', () => (w.__domDrops += 1), true);
        await q.listen('file_drag', (e) => {
          const p = e.payload as { type: string; paths?: string[] };
          const rec: { type: string; paths?: string[]; read?: string } = { ...p };
          w.__drags.push(rec);
          if (p.type === 'drop' && p.paths)
            void q.invokeBinary('plugin:fs|file_read', { path: p.paths[0] }).then(
              (b) => (rec.read = new TextDecoder().decode(b)),
              (err) => (rec.read = `failed: ${String(err)}`),
            );
        });
        return q.invokeBinary('plugin:fs|file_read', { path: file }).then(() => 'read', (e) => String(e));
      }, file);
      expect(before).toBe(`forbidden path: ${file}`);

      const geometry = async (name: string) => windowArea(app, await findWindow(app, name, '--name', name));
      const src = await geometry('^qvn-drag-source$');
      const dst = await geometry('QUORVANE');
      const from = { x: src.x + Math.floor(src.w / 2), y: src.y + Math.floor(src.h / 2) };
      const to = { x: dst.x + 400, y: dst.y + 300 };
      // A hand's glide, step by step.
      const glide = async (a: { x: number; y: number }, b: { x: number; y: number }, steps = 20) => {
        for (let i = 1; i <= steps; i++) {
          x11(app, 'xdotool', 'mousemove', String(Math.round(a.x + ((b.x - a.x) * i) / steps)), String(Math.round(a.y + ((b.y - a.y) * i) / steps)));
          await sleep(40);
        }
      };
      const heard = (type: string) => app.waitFor((t: string) => (window as unknown as { __drags: { type: string }[] }).__drags.some((e) => e.type === t), {}, type);
      /** Pressed on the source and moved until its drag has begun, then over the window until the page has heard the files come in. */
      const dragIn = async () => {
        const begun = saidTimes('drag-begin');
        x11(app, 'xdotool', 'mousemove', '--sync', String(from.x), String(from.y));
        x11(app, 'xdotool', 'mousedown', '1');
        const start = { x: from.x + 30, y: from.y + 30 };
        await glide(from, start, 5);
        await until(() => saidTimes('drag-begin') > begun, 'the drag to begin');
        await glide(start, to);
        await heard('enter');
      };
      // Over the window and away again: enter, over, leave, and nothing admitted.
      await dragIn();
      await glide(to, from);
      x11(app, 'xdotool', 'mouseup', '1');
      const away = (await app.waitFor(() => {
        const w = window as unknown as { __drags: { type: string }[] };
        return w.__drags.some((e) => e.type === 'leave') ? w.__drags.map((e) => e.type) : null;
      })) as string[];
      expect(away[0]).toBe('enter');
      expect(away).toContain('over');
      expect(away[away.length - 1]).toBe('leave');
      expect(away).not.toContain('drop');
      expect(await app.run((f: string) => (window as unknown as PageWindow).__QVN__.invokeBinary('plugin:fs|file_read', { path: f }).then(() => 'read', (e) => String(e)), file)).toBe(
        `forbidden path: ${file}`,
      );
      await app.run(() => void ((window as unknown as { __drags: unknown[] }).__drags.length = 0));
      // The source's failed drag winds down before the next one.
      await until(() => saidTimes('drag-end') >= 1, 'the first drag to end');
      // Now the drop.
      await dragIn();
      x11(app, 'xdotool', 'mousemove', String(to.x + 5), String(to.y + 5));
      await heard('over');
      x11(app, 'xdotool', 'mouseup', '1');

      type Drag = { type: string; paths?: string[]; position?: unknown; read?: string };
      const drops = (await app.waitFor(() => {
        const w = window as unknown as { __drags: Drag[] };
        const d = w.__drags.find((e) => e.type === 'drop');
        return d && d.read !== undefined ? w.__drags : null;
      })) as Drag[];
      const enter = drops.find((e) => e.type === 'enter');
      const drop = drops.find((e) => e.type === 'drop');
      expect(enter?.paths).toEqual([file]);
      expect(drops.some((e) => e.type === 'over')).toBe(true);
      expect(drop?.paths).toEqual([file]);
      expect(drop?.read).toBe('dropped bytes');
      const pos = drop?.position as { x: number; y: number };
      expect(pos.x).toBeGreaterThan(300);
      expect(pos.y).toBeGreaterThan(200);
      expect(drops.indexOf(enter!)).toBeLessThan(drops.indexOf(drop!));
      // The page's own DOM saw no drop, and the view stayed on its page.
      expect(await app.run(() => ({ dom: (window as unknown as { __domDrops: number }).__domDrops, href: location.href }))).toEqual({
        dom: 0,
        href: 'qvn://app/index.html',
      });
    } finally {
      source.kill();
      await app.close();
      rmSync(outside, { recursive: true, force: true });
    }
  });
});
