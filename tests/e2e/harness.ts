// End-to-end harness: starts the real program under its own Xvfb through
// WebKitWebDriver, with a fresh HOME and XDG folders, and runs scripts in its
// page.
//
//   const app = await startApp({ args: ['/tmp/show.tessary'] });
//   const label = await app.run(() => window.__QVN__.label);           // async function, in the page
//   const got = await app.run((p) => window.__QVN__.invoke('x', { p }), 'arg');
//   await app.close();
//
// The binary is $QVN_BINARY (scripts/test.sh sets it), else build/quorvane-desktop.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebDriverSession, waitForDriver } from './webdriver';

export const REPO_ROOT = fileURLToPath(new URL('../..', import.meta.url));

/**
 * How long a wait on the program's state may last before it counts as a hang.
 * Not a deadline: on a busy two-core machine a start-up or a save takes many
 * times what it takes on a quiet one, and a wait ends as soon as the state is there.
 */
export const HANG_GUARD_MS = 120000;
export const BINARY = process.env.QVN_BINARY ?? join(REPO_ROOT, 'build', 'quorvane-desktop');

export interface AppFolders {
  /** $HOME; XDG folders below it follow the defaults unless `xdg` is set. */
  home: string;
  dataHome: string;
  cacheHome: string;
  configHome: string;
  runtimeDir: string;
  tmpDir: string;
}

export interface StartOptions {
  /** Arguments after the program; --automation goes before them (the program takes it out again). */
  args?: string[];
  /** Extra environment of the program. */
  env?: Record<string, string>;
  /** Reuse the folders of an earlier run (to see what it kept); they are then not removed on close. */
  folders?: AppFolders;
  /** Start openbox, for tests that need a window manager (moving, maximising, decorations). */
  windowManager?: boolean;
  /** Screen size of the Xvfb server. */
  screen?: { width: number; height: number };
  /** The program to start instead of $QVN_BINARY (a copy elsewhere, say). */
  binary?: string;
  /** Wait until the page shows its root (default: the application root's `[data-qvn-root]`); null: do not wait. */
  readySelector?: string | null;
}

export interface RunningApp {
  folders: AppFolders;
  display: string;
  session: WebDriverSession;
  /** Calls `fn` in the page (an async function is awaited) and gives its result; a rejection throws its text. */
  run<A extends unknown[], T>(fn: (...args: A) => T | Promise<T>, ...args: A): Promise<Awaited<T>>;
  /** Polls `fn` in the page until it gives a truthy value. */
  waitFor<A extends unknown[], T>(fn: (...args: A) => T | Promise<T>, opts?: { timeoutMs?: number }, ...args: A): Promise<Awaited<T>>;
  /** Everything the driver and the program wrote to stderr and stdout so far. */
  output(): string;
  /** The program's process id (a child of the driver), or null once it has ended. */
  programPid(): number | null;
  close(): Promise<void>;
}

export function makeFolders(): AppFolders {
  const home = mkdtempSync(join(tmpdir(), 'qvn-e2e-'));
  const f: AppFolders = {
    home,
    dataHome: join(home, '.local', 'share'),
    cacheHome: join(home, '.cache'),
    configHome: join(home, '.config'),
    runtimeDir: join(home, '.runtime'),
    tmpDir: join(home, 'tmp'),
  };
  for (const d of [f.dataHome, f.cacheHome, f.configHome, f.runtimeDir, f.tmpDir]) mkdirSync(d, { recursive: true, mode: 0o700 });
  return f;
}

export function removeFolders(f: AppFolders): void {
  // The web view's processes end a moment after the program and may still
  // write their caches: retry while a folder is not empty yet.
  for (let attempt = 0; ; attempt++) {
    try {
      rmSync(f.home, { recursive: true, force: true });
      return;
    } catch (e) {
      const code = (e as NodeJS.ErrnoException).code;
      if (attempt >= 50 || (code !== 'ENOTEMPTY' && code !== 'EBUSY')) throw e;
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 100);
    }
  }
}

// The driver's port lies below the system's ephemeral ports: WebKitWebDriver
// picks the program's inspector port among those (a port free a moment before
// the program binds it), and a driver of another test given that very port by
// the system in between left the program without its inspector, and the test
// without a session.
function driverPorts(): { from: number; to: number } {
  let low = 32768;
  try {
    low = Number(readFileSync('/proc/sys/net/ipv4/ip_local_port_range', 'utf8').trim().split(/\s+/)[0]) || low;
  } catch {
    // the usual range
  }
  const to = Math.max(low, 2048);
  return { from: Math.max(1024, to - 12000), to };
}
const DRIVER_PORTS = driverPorts();

function portFree(port: number): Promise<boolean> {
  return new Promise((ok) => {
    const s = createServer();
    s.unref();
    s.on('error', () => ok(false));
    s.listen(port, '127.0.0.1', () => s.close(() => ok(true)));
  });
}

async function freePort(): Promise<number> {
  for (;;) {
    const port = DRIVER_PORTS.from + Math.floor(Math.random() * (DRIVER_PORTS.to - DRIVER_PORTS.from));
    if (await portFree(port)) return port;
  }
}

// Children left by a test process that dies or times out are ended with it.
const live = new Set<ChildProcess>();
process.once('exit', () => {
  for (const p of live) p.kill('SIGKILL');
});
function track<P extends ChildProcess>(p: P): P {
  live.add(p);
  p.once('exit', () => live.delete(p));
  return p;
}

function stop(p: ChildProcess | undefined, signal: NodeJS.Signals = 'SIGTERM'): Promise<void> {
  if (!p || p.exitCode !== null || p.signalCode !== null) return Promise.resolve();
  return new Promise((ok) => {
    const t = setTimeout(() => {
      p.kill('SIGKILL');
      ok();
    }, 3000);
    p.once('exit', () => {
      clearTimeout(t);
      ok();
    });
    p.kill(signal);
  });
}

/** An Xvfb server of its own; resolves with its display (":N"). */
export function startXvfb(screen = { width: 1600, height: 1000 }): Promise<{ display: string; process: ChildProcess }> {
  return new Promise((ok, fail) => {
    const p = track(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${screen.width}x${screen.height}x24`, '-nolisten', 'tcp', '-noreset'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    }));
    let text = '';
    let err = '';
    p.stderr?.on('data', (d) => (err += String(d)));
    const fd3 = p.stdio[3] as NodeJS.ReadableStream;
    fd3.on('data', (d) => {
      text += String(d);
      const m = /^(\d+)\n/.exec(text);
      if (m) ok({ display: `:${m[1]}`, process: p });
    });
    p.on('error', fail);
    p.on('exit', (code) => fail(new Error(`Xvfb exited (${code}): ${err.slice(-500)}`)));
  });
}

export async function startApp(opts: StartOptions = {}): Promise<RunningApp> {
  const ownFolders = !opts.folders;
  const folders = opts.folders ?? makeFolders();
  const procs: ChildProcess[] = [];
  let log = '';
  let session: WebDriverSession | undefined;
  const runId = randomUUID();
  const cleanup = async () => {
    if (session) await session.delete().catch(() => undefined);
    session = undefined;
    for (const p of procs.reverse()) await stop(p);
    procs.length = 0;
    // The run is over, and what it writes (local storage, caches) is on disk, once
    // the program and the web view's processes have all ended.
    await until(() => processesOf(runId).length === 0, 'the program and its web processes to end').catch(() => {
      for (const pid of processesOf(runId)) process.kill(pid, 'SIGKILL');
    });
    if (ownFolders) removeFolders(folders);
  };
  try {
    const x = await startXvfb(opts.screen);
    procs.push(x.process);
    const env: Record<string, string> = {
      PATH: process.env.PATH ?? '/usr/bin:/bin',
      LANG: 'C.UTF-8',
      DISPLAY: x.display,
      HOME: folders.home,
      XDG_DATA_HOME: folders.dataHome,
      XDG_CACHE_HOME: folders.cacheHome,
      XDG_CONFIG_HOME: folders.configHome,
      XDG_RUNTIME_DIR: folders.runtimeDir,
      TMPDIR: folders.tmpDir,
      // No accessibility bus or portals on a bare X server.
      NO_AT_BRIDGE: '1',
      GTK_A11Y: 'none',
      // Marks this run's processes: another run on the same folders has processes of its own.
      QVN_E2E_RUN: runId,
      ...opts.env,
    };
    if (opts.windowManager) {
      const wm = track(spawn('openbox', ['--sm-disable'], { env, stdio: 'ignore' }));
      procs.push(wm);
      // The window manager manages windows mapped once it has announced itself on the root window.
      await until(() => {
        try {
          return /window id #/.test(execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env, timeout: 10000 }).toString());
        } catch {
          return false;
        }
      }, 'the window manager');
    }
    const port = await freePort();
    const driver = track(spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'pipe', 'pipe'] }));
    procs.push(driver);
    driver.stdout?.on('data', (d) => (log += String(d)));
    driver.stderr?.on('data', (d) => (log += String(d)));
    const base = `http://127.0.0.1:${port}`;
    await waitForDriver(base);
    session = await WebDriverSession.create(base, {
      'webkitgtk:browserOptions': { binary: opts.binary ?? BINARY, args: ['--automation', ...(opts.args ?? [])] },
    });
    await session.setScriptTimeout(HANG_GUARD_MS);

    const s = session;
    const run = async <A extends unknown[], T>(fn: (...args: A) => T | Promise<T>, ...args: A): Promise<Awaited<T>> => {
      const body = `const done = arguments[arguments.length - 1];
        const fn = (${fn.toString()});
        Promise.resolve().then(() => fn.apply(null, Array.prototype.slice.call(arguments, 0, -1))).then(
          (v) => done({ ok: v === undefined ? null : v }),
          (e) => done({ err: typeof e === 'string' ? e : String(e && e.message || e) }));`;
      const r = await s.executeAsync<{ ok?: Awaited<T>; err?: string }>(body, args);
      if (r && typeof r === 'object' && 'err' in r) throw new Error(r.err);
      return r.ok as Awaited<T>;
    };
    const waitFor = async <A extends unknown[], T>(
      fn: (...args: A) => T | Promise<T>,
      o: { timeoutMs?: number } = {},
      ...args: A
    ): Promise<Awaited<T>> => {
      const end = Date.now() + (o.timeoutMs ?? HANG_GUARD_MS);
      let last: unknown;
      for (;;) {
        try {
          const v = await run(fn, ...args);
          if (v) return v;
        } catch (e) {
          last = e;
        }
        if (Date.now() > end) throw new Error(`waitFor timed out: ${fn.toString().slice(0, 120)} ${last ? String(last) : ''}`);
        await new Promise((r) => setTimeout(r, 100));
      }
    };
    const app: RunningApp = {
      folders,
      display: x.display,
      session: s,
      run,
      waitFor,
      output: () => log,
      programPid: () => (driver.pid ? findChild(driver.pid, opts.binary ?? BINARY) : null),
      close: cleanup,
    };
    const ready = opts.readySelector === undefined ? '[data-qvn-root]' : opts.readySelector;
    // The page's first frame is drawn before its scripts run and answers no key or click:
    // what a test waits for is the application root that replaces it (and, with it, the frame's template).
    await waitFor(
      (sel: string | null) => document.getElementById('qvn-first-frame') === null && (sel === null || document.querySelector(sel) !== null),
      {},
      ready,
    );
    return app;
  } catch (e) {
    await cleanup();
    throw new Error(`${(e as Error).message}\n--- driver and program output ---\n${log.slice(-3000)}`);
  }
}

/** A live (not zombie) child process of `parent` whose command is `binary`. */
export function findChild(parent: number, binary: string): number | null {
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) !== parent || fields[0] === 'Z') continue;
      const argv0 = readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0')[0];
      if (argv0 === binary) return Number(name);
    } catch {
      // gone meanwhile
    }
  }
  return null;
}

/** Polls `check` in the test until it gives a truthy value; `what` names the awaited state in the error. */
export async function until<T>(check: () => T | Promise<T>, what: string, timeoutMs = HANG_GUARD_MS): Promise<T> {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** Whether the process runs (a zombie has ended: only its parent has not read its status yet). */
export function running(pid: number): boolean {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ')[0] !== 'Z';
  } catch {
    return false;
  }
}

/**
 * The running processes of one run (its QVN_E2E_RUN): its program and the web
 * view's processes it started, also those that outlive the program for a moment.
 */
export function processesOf(runId: string): number[] {
  const mark = `QVN_E2E_RUN=${runId}`;
  const out: number[] = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (readFileSync(`/proc/${name}/environ`, 'utf8').split('\0').includes(mark) && running(Number(name))) out.push(Number(name));
    } catch {
      // gone meanwhile, or not ours
    }
  }
  return out;
}

/** Sleeps in the test (not in the page). */
export const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

/**
 * The page's globals as the tests see them; use inside page functions as
 * `(window as unknown as PageWindow).__QVN__` (types only: page functions are
 * sent as source and cannot use imports).
 */
export interface PageWindow extends Window {
  __QVN__: {
    readonly os: string;
    readonly label: string;
    invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
    invokeBinary(cmd: string, args?: Record<string, unknown>, body?: BodyInit | null): Promise<ArrayBuffer>;
    listen(event: string, handler: (record: { event: string; id: number; payload: unknown }) => void): Promise<number>;
    unlisten(event: string, eventId: number): Promise<unknown>;
    __emit(handlerId: number, record: unknown): boolean;
  };
  webkit: { messageHandlers: Record<string, { postMessage(message: unknown): Promise<unknown> }> };
}

/** The start screen's reveal has played out: every block is where a user can press it. */
export function startScreenAtRest(app: RunningApp): Promise<unknown> {
  return app.waitFor(
    () =>
      document.querySelector('.qvn-logo[data-qvn-measured="true"]') !== null &&
      document.getAnimations().every((a) => a.playState === 'finished' || a.playState === 'idle') &&
      [...document.querySelectorAll('.qvn-intro')].every((e) => getComputedStyle(e).opacity === '1'),
  );
}
