// The shell from the running program: window, page, content policy, the
// command channel and its key, own commands, navigation limits, storage.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makeFolders, removeFolders, startApp, until, type PageWindow, type RunningApp } from './harness';

const DOC = '/home/someone/Шоу/Премьера.TESSARY';

describe('the running shell', () => {
  let app: RunningApp;
  beforeAll(async () => {
    app = await startApp({ args: [DOC] });
  });
  afterAll(async () => {
    await app?.close();
  });

  it('opens the main window with a content area of 1280 × 800', async () => {
    const size = await app.run(() => ({ w: window.innerWidth, h: window.innerHeight, dpr: window.devicePixelRatio }));
    expect(size).toEqual({ w: 1280, h: 800, dpr: 1 });
    expect(await app.run(() => document.title)).toBe('QUORVANE');
  });

  it('renders the page root, which tries to open the start-up file it got from the shell', async () => {
    expect(await app.waitFor(() => document.querySelector('#root [data-qvn-root="ready"] .qvn-logo')?.getAttribute('aria-label'))).toBe('QUORVANE');
    // The file is not there: opening it ends in the error box.
    expect(await app.waitFor(() => document.querySelector('.qvn-error-box')?.textContent)).toMatch(/\S/);
  });

  it('answers get_startup_file with the document path as typed on the command line', async () => {
    expect(await app.run(() => (window as unknown as PageWindow).__QVN__.invoke('get_startup_file'))).toBe(DOC);
  });

  it('blocks an inline script injected into the page', async () => {
    const r = await app.run(
      () =>
        new Promise<{ ran: boolean; directive: string | null }>((done) => {
          // An inline script runs as it is added; the refusal is reported a moment later.
          document.addEventListener(
            'securitypolicyviolation',
            (e) => done({ ran: (window as unknown as { __qvnInlineRan?: boolean }).__qvnInlineRan === true, directive: e.effectiveDirective }),
            { once: true },
          );
          const s = document.createElement('script');
          s.textContent = 'window.__qvnInlineRan = true;';
          document.body.appendChild(s);
        }),
    );
    expect(r.ran).toBe(false);
    expect(r.directive).toMatch(/^script-src/);
  });

  it('serves HTML with the content policy and other files without it', async () => {
    const r = await app.run(async () => {
      const page = await fetch('qvn://app/index.html');
      const script = document.querySelector('script[src]') as HTMLScriptElement;
      const js = await fetch(script.src);
      const missing = await fetch('qvn://app/assets/missing-00000000.js');
      return {
        pageType: page.headers.get('content-type'),
        csp: page.headers.get('content-security-policy') ?? '',
        jsType: js.headers.get('content-type'),
        jsCsp: js.headers.get('content-security-policy'),
        missingType: missing.headers.get('content-type'),
        missingBody: (await missing.text()).slice(0, 15),
      };
    });
    expect(r.pageType).toBe('text/html');
    expect(r.csp).toContain("default-src 'self'");
    expect(r.csp).toMatch(/script-src 'self'( 'sha256-[A-Za-z0-9+/=]{44}')+/);
    expect(r.csp).toContain("style-src 'self' 'unsafe-inline'");
    expect(r.jsType).toBe('text/javascript');
    expect(r.jsCsp).toBeNull();
    expect(r.missingType).toBe('text/html');
    expect(r.missingBody).toBe('<!DOCTYPE html>');
  });

  it('gives the page a frozen bridge for its window', async () => {
    const r = await app.run(() => {
      const w = window as unknown as PageWindow;
      const q = w.__QVN__;
      let replaced = true;
      try {
        (w as unknown as { __QVN__: unknown }).__QVN__ = {};
      } catch {
        // strict mode in some contexts
      }
      replaced = w.__QVN__ !== q;
      return { os: q.os, label: q.label, frozen: Object.isFrozen(q), replaced, keys: Object.keys(q).sort() };
    });
    expect(r).toEqual({
      os: 'linux',
      label: 'main',
      frozen: true,
      replaced: false,
      keys: ['__bytes', '__emit', 'blockCrcs', 'invoke', 'invokeBinary', 'label', 'listen', 'os', 'unlisten'],
    });
  });

  it('never answers a request with a wrong key, and refuses one without a key', async () => {
    const r = await app.run(async () => {
      const h = (window as unknown as PageWindow).webkit.messageHandlers.qvn;
      const timeout = (ms: number) => new Promise((ok) => setTimeout(() => ok('no answer'), ms));
      const settle = (p: Promise<unknown>) =>
        p.then(
          (v) => ({ answered: JSON.stringify(v) }),
          (e) => ({ failed: String(e && (e as Error).message ? (e as Error).message : e) }),
        );
      const wrong = await Promise.race([settle(h.postMessage({ k: 'AAAAAAAAAAAAAAAAAAAA', c: 'get_startup_file', a: {} })), timeout(1500)]);
      const rawWrong = await Promise.race([
        settle(fetch('qvn://app/__ipc/get_startup_file', { method: 'POST', headers: { 'X-Qvn-Key': 'AAAAAAAAAAAAAAAAAAAA' } })),
        timeout(1500),
      ]);
      const none = await settle(h.postMessage({ c: 'get_startup_file', a: {} }));
      const rawNone = await fetch('qvn://app/__ipc/get_startup_file', { method: 'POST' });
      // The channel still works for the page itself afterwards.
      const after = await (window as unknown as PageWindow).__QVN__.invoke('get_startup_file');
      return { wrong, rawWrong, none, rawNone: { status: rawNone.status, text: await rawNone.text() }, after };
    });
    expect(r.wrong).toBe('no answer');
    expect(r.rawWrong).toBe('no answer');
    expect(r.none).toEqual({ answered: JSON.stringify({ err: 'request refused: the per-run key is missing' }) });
    expect(r.rawNone).toEqual({ status: 400, text: 'request refused: the per-run key is missing' });
    expect(r.after).toBe(DOC);
    const out = app.output();
    expect(out).toContain('dropped a page request with a wrong key');
    expect(out).not.toContain('AAAAAAAAAAAAAAAAAAAA');
  });

  it('carries raw bytes: answers, errors and headers on the raw channel', async () => {
    const r = await app.run(async () => {
      const q = (window as unknown as PageWindow).__QVN__;
      const bytes = await q.invokeBinary('get_startup_file', {}, new Uint8Array([1, 2, 3]));
      const text = new TextDecoder().decode(bytes);
      const errors: string[] = [];
      for (const [cmd, args] of [
        ['plugin:fs|file_read', { path: '/tmp/x' }],
        ['bookmark_open', { bookmark: 'b' }],
        ['bookmark_open', {}],
        ['nope', {}],
      ] as const) {
        await q.invokeBinary(cmd, args).then(
          () => errors.push('resolved'),
          (e) => errors.push(String(e)),
        );
      }
      return { isBuffer: bytes instanceof ArrayBuffer, text, errors };
    });
    expect(r.isBuffer).toBe(true);
    expect(JSON.parse(r.text)).toBe(DOC);
    expect(r.errors).toEqual([
      'forbidden path: /tmp/x',
      'закладки нужны только на macOS',
      'invalid args `bookmark` for command `bookmark_open`: missing required key `bookmark`',
      'Command nope not found',
    ]);
  });

  it('answers the own commands and fails what no service offers yet with its name', async () => {
    const r = await app.run(async () => {
      const q = (window as unknown as PageWindow).__QVN__;
      const out: Record<string, unknown> = {};
      const take = async (name: string, p: Promise<unknown>) => {
        await p.then(
          (v) => (out[name] = { ok: v }),
          (e) => (out[name] = { err: e }),
        );
      };
      await take('bookmarkCreate', q.invoke('bookmark_create', { path: '/d/x.tessary' }));
      await take('bookmarkCreateBad', q.invoke('bookmark_create', { path: 5 }));
      await take('bookmarkOpen', q.invoke('bookmark_open', { bookmark: 'b' }));
      await take('capitals', q.invoke('Get_Startup_File'));
      await take('printNoWindow', q.invoke('print_sheet', { label: 'nowhere', widthMm: 210, heightMm: 297, marginMm: 10 }));
      await take('printBadArgs', q.invoke('print_sheet', { label: 'print', heightMm: 297, marginMm: 10 }));
      await take('fs', q.invoke('plugin:fs|dir_read', { path: '/tmp' }));
      await take('window', q.invoke('plugin:window|window_set_title', { label: 'nowhere', title: 'x' }));
      await take('unknown', q.invoke('plugin:nosuch|thing'));
      return out;
    });
    expect(r).toEqual({
      bookmarkCreate: { ok: null },
      bookmarkCreateBad: { err: 'invalid args `path` for command `bookmark_create`: expected a string, got a number' },
      bookmarkOpen: { err: 'закладки нужны только на macOS' },
      capitals: { err: 'Command Get_Startup_File not found' },
      printNoWindow: { err: 'окно «nowhere» не найдено' },
      printBadArgs: { err: 'invalid args `widthMm` for command `print_sheet`: missing required key `widthMm`' },
      fs: { err: 'Command plugin:fs|dir_read not found' },
      window: { err: 'window not found: nowhere' },
      unknown: { err: 'command plugin:nosuch|thing not allowed' },
    });
  });

  it('refuses navigation and new windows that leave the own scheme', async () => {
    const r = await app.run(async () => {
      const opened = window.open('https://example.com/', '_blank');
      const a = document.createElement('a');
      a.href = 'file:///etc/passwd';
      document.body.appendChild(a);
      a.click();
      location.href = 'https://example.com/';
      await new Promise((ok) => setTimeout(ok, 800));
      return { opened: opened === null, href: location.href };
    });
    expect(r.opened).toBe(true);
    expect(r.href).toMatch(/^qvn:\/\/app\//);
    // Still the same page with its bridge.
    expect(await app.run(() => typeof (window as unknown as PageWindow).__QVN__.invoke)).toBe('function');
  });
});

describe('storage across runs', () => {
  it('keeps local storage of the page between two runs of one user', async () => {
    const folders = makeFolders();
    const first = await startApp({ folders });
    try {
      // Closed straight after the change: the program's end puts it on disk.
      await first.run(() => localStorage.setItem('qvn-e2e', 'kept'));
    } finally {
      await first.close();
    }
    const second = await startApp({ folders });
    try {
      expect(await second.run(() => localStorage.getItem('qvn-e2e'))).toBe('kept');
      expect(await second.run(() => (window as unknown as PageWindow).__QVN__.invoke('get_startup_file'))).toBeNull();
    } finally {
      await second.close();
      removeFolders(folders);
    }
  });
});

describe('process life', () => {
  it('ends with status 101 when start-up fails (no display)', async () => {
    const { spawn } = await import('node:child_process');
    const { BINARY } = await import('./harness');
    const folders = makeFolders();
    try {
      const r = await new Promise<{ code: number | null; err: string }>((done) => {
        const p = spawn(BINARY, [], { env: { PATH: process.env.PATH ?? '', HOME: folders.home }, stdio: ['ignore', 'ignore', 'pipe'] });
        let err = '';
        p.stderr.on('data', (d) => (err += String(d)));
        p.on('exit', (code) => done({ code, err }));
      });
      expect(r.code).toBe(101);
      expect(r.err).toContain('cannot open the display');
    } finally {
      removeFolders(folders);
    }
  });

  it('ends when its last window is gone', async () => {
    const app = await startApp();
    try {
      const pid = app.programPid();
      expect(pid).not.toBeNull();
      await app.session.command('DELETE', '/window').catch(() => undefined);
      await until(() => app.programPid() === null, 'the program to end').catch(() => undefined);
      expect(app.programPid()).toBeNull();
    } finally {
      await app.close();
    }
  });

  it('cannot be made smaller than 900 × 600', async () => {
    const app = await startApp({ windowManager: true });
    try {
      await app.session.command('POST', '/window/rect', { width: 500, height: 400 }).catch(() => undefined);
      await new Promise((r) => setTimeout(r, 500));
      const size = await app.run(() => ({ w: window.innerWidth, h: window.innerHeight }));
      expect(size.w).toBeGreaterThanOrEqual(900);
      expect(size.h).toBeGreaterThanOrEqual(600);
      await app.session.command('POST', '/window/rect', { width: 1000, height: 700 });
      await app.waitFor(() => window.innerWidth < 1280);
      const grown = await app.run(() => ({ w: window.innerWidth, h: window.innerHeight }));
      expect(grown.w).toBeLessThan(1280); // the resize itself works
    } finally {
      await app.close();
    }
  });

  it('leaves the zoom of the page alone on Ctrl with +, - and the wheel', async () => {
    const app = await startApp({ windowManager: true });
    try {
      const { execFileSync } = await import('node:child_process');
      const env = { ...process.env, DISPLAY: app.display };
      const xdo = (...args: string[]) => execFileSync('xdotool', args, { env, timeout: 60000 }).toString().trim();
      // The page counts what reaches it, so the test knows the keys and the wheel arrived.
      await app.run(() => {
        const w = window as unknown as { __seen: string[] };
        w.__seen = [];
        window.addEventListener('keydown', (e: KeyboardEvent) => e.ctrlKey && w.__seen.push(e.key));
        window.addEventListener('wheel', (e: WheelEvent) => e.ctrlKey && w.__seen.push('wheel'), { passive: true });
      });
      const win = xdo('search', '--name', 'QUORVANE').split('\n')[0];
      xdo('windowactivate', win);
      xdo('mousemove', '--window', win, '400', '300');
      xdo('key', '--delay', '50', 'ctrl+plus', 'ctrl+equal', 'ctrl+minus');
      xdo('keydown', 'ctrl', 'click', '4', 'click', '5', 'keyup', 'ctrl');
      const seen = await app.waitFor(() => {
        const s = (window as unknown as { __seen: string[] }).__seen;
        return s.includes('wheel') && s.includes('-') ? s : null;
      });
      expect(seen).toEqual(expect.arrayContaining(['+', '=', '-', 'wheel']));
      expect(await app.run(() => ({ w: window.innerWidth, dpr: window.devicePixelRatio }))).toEqual({ w: 1280, dpr: 1 });
    } finally {
      await app.close();
    }
  });
});
