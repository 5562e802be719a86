// The real program against a full disk, a kill during a save, a failed
// hand-over, hostile page scripts, a killed web process and package bombs:
// the program stays up, the shows stay whole, the key stays secret.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, watch, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { parsePackage } from '../../web/package';
import { claimSize, foreignZip } from '../../web/package/testing/samples';
import { BINARY, makeFolders, removeFolders, running, sleep, startApp, startXvfb, until, type RunningApp } from './harness';
import { showFile, userWithDocuments } from './shows';

const MIB = 1024 * 1024;

async function readTitle(path: string): Promise<string> {
  const pkg = await parsePackage(readFileSync(path), { warn: () => undefined });
  return String(pkg.show.title);
}

const errorLine = (app: RunningApp) => app.run(() => document.querySelector('.qvn-error-box')?.textContent ?? null);

const shownTitle = (app: RunningApp) =>
  app.waitFor(() => {
    const input = document.querySelector<HTMLInputElement>('.qvn-show-title');
    return input && !document.querySelector('.qvn-busy') ? input.value : null;
  });

function editAndSave(app: RunningApp, title: string): Promise<null> {
  return app.run((t: string) => {
    const input = document.querySelector<HTMLInputElement>('.qvn-show-title')!;
    // The field stores its text when it loses the focus: without the focus the new text was never stored.
    input.focus();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, t);
    input.dispatchEvent(new Event('input', { bubbles: true }));
    input.blur();
    const save = Array.from(document.querySelectorAll('button')).find((b) => b.textContent === 'SAVE')!;
    save.click();
    return null;
  }, title);
}

/** A folder outside the user's folders (a USB stick, say); with `sizeMiB` a small tmpfs of its own. Null when it cannot be mounted. */
function outsideFolder(sizeMiB?: number): { path: string; remove(): void } | null {
  const path = mkdtempSync(join(tmpdir(), 'qvn-usb-'));
  if (sizeMiB !== undefined) {
    try {
      execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${sizeMiB}m`, 'tmpfs', path], { stdio: 'pipe' });
    } catch (e) {
      rmSync(path, { recursive: true, force: true });
      console.warn(`skipped: cannot mount a tmpfs (${String((e as Error).message).split('\n')[0]})`);
      return null;
    }
  }
  return {
    path,
    remove() {
      if (sizeMiB !== undefined) {
        try {
          execFileSync('umount', ['-l', path], { stdio: 'pipe' });
        } catch {
          // already gone
        }
      }
      rmSync(path, { recursive: true, force: true });
    },
  };
}

const temporaryFiles = (folder: string) => readdirSync(folder).filter((n) => n.includes('.tmp-'));

/** The program's web process (a child of it), or null. */
function webProcessOf(pid: number): number | null {
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === pid && stat.includes('(WebKitWebProces')) return Number(name);
    } catch {
      // gone meanwhile
    }
  }
  return null;
}

describe('shows outside the user folders', () => {
  it('a save onto a full disk fails, leaving the old show whole', async (ctx) => {
    const usb = outsideFolder(3);
    if (!usb) return ctx.skip();
    const folders = makeFolders();
    const path = join(usb.path, 'Stick show.tessary');
    const first = await showFile('On the stick', 3, 640 * 1024);
    writeFileSync(path, first);
    const app = await startApp({ folders, args: [path], readySelector: '.qvn-show-title' });
    try {
      expect(await shownTitle(app)).toBe('On the stick');
      await editAndSave(app, 'Does not fit');
      const error = await app.waitFor(() => document.querySelector('.qvn-error-box')?.textContent ?? null);
      expect(error).toMatch(/No space left on device/);
      expect(Buffer.compare(readFileSync(path), first)).toBe(0);
      expect(await readTitle(path)).toBe('On the stick');
      expect(temporaryFiles(usb.path)).toEqual([]);
      expect(app.programPid()).not.toBeNull();
    } finally {
      await app.close();
      removeFolders(folders);
      usb.remove();
    }
  });

  // Moments of a save at which the program is killed, one run each. Whatever the moment, the
  // show at its path is the old one or the new one whole. Writing counts wherever it goes: a
  // temporary file beside the show or the show itself, so a program that writes in place is
  // killed with its show cut. No moment waits on the ".bak", which is made beside the write.
  const NAME = 'Stick show.tessary';
  type Written = { name: string; size: number; replaced: boolean };
  const killMoments: [string, (w: Written, half: number) => boolean][] = [
    ['as its new bytes begin to land', () => true],
    ['halfway through their write', (w, half) => w.size >= half],
    ['as the new file takes the show’s place', (w) => w.replaced],
  ];

  it.each(killMoments)('a kill during the save (%s) leaves the old or the new show whole, never a cut or empty one', async (_moment, killNow) => {
    const usb = outsideFolder()!;
    const folders = makeFolders();
    const path = join(usb.path, NAME);
    // About 100 MB: after its halfway point a save still has so much to write that a program
    // writing the show in place would be killed with it cut.
    const first = await showFile('Before', 24, 4 * MIB);
    writeFileSync(path, first);
    const was = statSync(path);
    const app = await startApp({ folders, args: [path], readySelector: '.qvn-show-title' });
    try {
      expect(await shownTitle(app)).toBe('Before');
      const pid = app.programPid()!;
      let killed = false;
      /** The file a save is writing, when the event names one: a temporary file of the show's, or the show itself once it differs from the old file. */
      const written = (name: string | null): Written | null => {
        if (!name || (name !== NAME && !name.startsWith(`${NAME}.tmp-`))) return null;
        try {
          const st = statSync(join(usb.path, name));
          const replaced = name === NAME && st.ino !== was.ino;
          if (name === NAME && !replaced && st.size === was.size && st.mtimeMs === was.mtimeMs) return null;
          return { name, size: st.size, replaced };
        } catch {
          return null; // renamed or removed meanwhile
        }
      };
      const watcher = watch(usb.path, (_, name) => {
        if (killed) return;
        const w = written(name);
        if (w && killNow(w, first.length / 2)) {
          killed = true;
          process.kill(pid, 'SIGKILL');
        }
      });
      // The kill may come before the page has answered the click.
      await editAndSave(app, 'After').catch(() => null);
      await until(() => killed, 'the moment of the save').catch(() => undefined);
      watcher.close();
      expect(killed).toBe(true);
      await until(() => !running(pid), 'the killed program to end');

      const title = await readTitle(path);
      expect(['Before', 'After']).toContain(title);
      if (title === 'Before') expect(Buffer.compare(readFileSync(path), first)).toBe(0);
      // Every entry of the zip there, each matching its checksum.
      expect(() => execFileSync('unzip', ['-tqq', path], { stdio: 'pipe' })).not.toThrow();
      // A backup, when the kill left one, is the old show as it was.
      if (existsSync(`${path}.bak`)) expect(Buffer.compare(readFileSync(`${path}.bak`), first)).toBe(0);
    } finally {
      await app.close();
      removeFolders(folders);
      usb.remove();
    }
  });
});

describe('hostile page scripts and crafted files', () => {
  it('a failed hand-over of the bytes leaves the file as it was', async () => {
    const folders = userWithDocuments();
    const path = join(folders.documents, 'kept.tessary');
    writeFileSync(path, 'the file as it was');
    const app = await startApp({ folders, readySelector: '.qvn-start' });
    try {
      const failure = await app.run(async (p: string) => {
        const w = window as unknown as { __QVN__: { invokeBinary(c: string, a: object, b: Uint8Array): Promise<unknown> }; __QVN_FD__: { unstage(t: string): void } };
        const call = w.__QVN__.invokeBinary('plugin:fs|file_write', { path: p }, new Uint8Array([1, 2, 3]));
        // The staged bytes go before the shell asks for them.
        for (let i = 1; i < 200; i++) w.__QVN_FD__.unstage(`main:${i}`);
        return call.then(() => 'written', (e) => String(e));
      }, path);
      expect(failure).toMatch(/^cannot write .*kept\.tessary: the bytes to write are gone$/);
      expect(readFileSync(path, 'utf8')).toBe('the file as it was');
      expect(temporaryFiles(folders.documents)).toEqual([]);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('a Blob body on the raw scheme and deeply nested arguments leave the program up and answering', async () => {
    const app = await startApp({ readySelector: '.qvn-start' });
    try {
      const answers = await app.run(async () => {
        const answer = (p: Promise<Response>) => p.then((r) => `status ${r.status}`, (e) => `failed ${String(e)}`);
        // A request held back has no answer to wait for: one within a moment counts against it.
        const settle = (p: Promise<Response>) => Promise.race([answer(p), new Promise((r) => setTimeout(() => r('held'), 1500))]);
        const url = 'qvn://app/__ipc/plugin%3Afs%7Cfile_write';
        const blob = new Blob([new Uint8Array(1024)]);
        const form = new FormData();
        form.append('f', blob, 'f.bin');
        const out: unknown[] = [];
        out.push(await answer(fetch(url, { method: 'POST', body: blob })));
        out.push(await settle(fetch(url, { method: 'POST', body: new File([blob], 'x'), headers: { 'X-Qvn-Key': 'AAAAAAAAAAAAAAAAAAAA' } })));
        out.push(await settle(fetch(url, { method: 'POST', body: form, headers: { 'X-Qvn-Key': 'AAAAAAAAAAAAAAAAAAAA' } })));
        const q = (window as unknown as { __QVN__: { invoke(c: string, a?: unknown): Promise<unknown>; invokeBinary(c: string, a: unknown, b?: unknown): Promise<unknown> } }).__QVN__;
        out.push(await q.invokeBinary('plugin:fs|file_write', { path: '/x' }, blob).catch((e: unknown) => String(e)));
        let deep: unknown = 1;
        for (let i = 0; i < 300000; i++) deep = { x: deep };
        out.push(await q.invoke('plugin:store|settings_set', { name: 'settings.json', key: 'k', value: deep }).catch((e: unknown) => String(e)));
        out.push(await q.invoke('get_startup_file'));
        // Wrong-key requests beyond the held bound: the oldest are let go (WebKit then settles
        // them itself, with nothing of the shell's); the newest 256 stay unanswered.
        const handler = (window as unknown as { webkit: { messageHandlers: { qvn: { postMessage(m: unknown): Promise<unknown> } } } }).webkit.messageHandlers.qvn;
        const settled: number[] = [];
        for (let i = 0; i < 600; i++) void handler.postMessage({ k: 'AAAAAAAAAAAAAAAAAAAA', c: 'get_startup_file', a: {} }).then(() => settled.push(i), () => settled.push(i));
        const end = Date.now() + 100000;
        while (settled.length < 600 - 256 && Date.now() < end) await new Promise((r) => setTimeout(r, 20));
        // Every request has reached the shell before this answer comes: no more are let go after it.
        await q.invoke('get_startup_file');
        out.push({ count: settled.length, newest: Math.max(-1, ...settled) });
        out.push(await q.invoke('get_startup_file'));
        return out;
      });
      expect(answers[0]).toMatch(/^status 4\d\d$/); // no key: refused, the body never read
      expect(answers[1]).toBe('held');
      expect(answers[2]).toBe('held');
      expect(answers[3]).toBe('the body of plugin:fs|file_write must be an ArrayBuffer or a typed array');
      expect(answers[4]).toBe('malformed request: the arguments of plugin:store|settings_set are nested deeper than 256 levels');
      expect(answers[5]).toBeNull();
      expect(answers[6]).toEqual({ count: 600 - 256, newest: 600 - 256 - 1 });
      expect(answers[7]).toBeNull();
      expect(app.programPid()).not.toBeNull();
    } finally {
      await app.close();
    }
  });

  it('the key cannot be taken by a script that patches prototypes before calling the wrappers', async () => {
    const folders = userWithDocuments();
    writeFileSync(join(folders.documents, 'a.tessary'), 'bytes');
    const app = await startApp({ folders, readySelector: '.qvn-start' });
    try {
      const result = await app.run(async (doc: string) => {
        const seen: unknown[] = [];
        const look = (o: unknown) => {
          if (o && typeof o === 'object') seen.push(Object.keys(o).join(','));
        };
        for (const name of ['k', 's', 't', 'a', 'c', 'signal', 'mode', 'credentials', 'redirect', 'referrer', 'integrity', 'keepalive', 'window', 'priority', 'duplex', 'body', 'headers', 'cache', 'method']) {
          Object.defineProperty(Object.prototype, name, {
            configurable: true,
            get() {
              look(this);
              return undefined;
            },
            set(v) {
              look(this);
              Object.defineProperty(this, name, { value: v, writable: true, enumerable: true, configurable: true });
            },
          });
        }
        const handler = (window as unknown as { webkit: { messageHandlers: { qvn: object } } }).webkit.messageHandlers.qvn;
        const proto = Object.getPrototypeOf(handler) as { postMessage: (m: unknown) => unknown };
        const original = proto.postMessage;
        proto.postMessage = function (m: unknown) {
          look(m);
          return original.call(this, m);
        };
        const q = (window as unknown as { __QVN__: { invoke(c: string, a?: unknown): Promise<unknown>; invokeBinary(c: string, a: unknown, b?: unknown): Promise<ArrayBuffer> } }).__QVN__;
        const exists = await q.invoke('plugin:fs|file_exists', { path: doc });
        const read = await q.invokeBinary('plugin:fs|file_read', { path: doc });
        await q.invokeBinary('plugin:fs|file_write', { path: `${doc}.tmp-1` }, new Uint8Array([1]));
        return { seen, exists, read: new TextDecoder().decode(read) };
      }, join(folders.documents, 'a.tessary'));
      expect(result.exists).toBe(true);
      expect(result.read).toBe('bytes');
      // No message, header record or fetch options ever passed a trap.
      expect(result.seen.filter((keys) => /(^|,)(k|X-Qvn-Key)(,|$)/.test(String(keys)))).toEqual([]);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('a package bomb is refused with the damaged text and costs nothing', async () => {
    const folders = userWithDocuments();
    const path = join(folders.documents, 'Bomb.tessary');
    const photo = new Uint8Array(MIB);
    const names = Array.from({ length: 5 }, (_, i) => `showphoto/show_photo${i + 1}.jpg`);
    let bomb = foreignZip([['show.json', { id: 's', title: 'Bomb', photos: names }], ['fixtures.json', []], ['presets.json', []], ...names.map((n): [string, Uint8Array] => [n, photo])]);
    for (const n of names) bomb = claimSize(bomb, n, 1024 * MIB);
    writeFileSync(path, bomb);
    const app = await startApp({ folders, args: [path], readySelector: '.qvn-start' });
    try {
      const error = await app.waitFor(() => document.querySelector('.qvn-error-box')?.textContent ?? null);
      // The reader's "The package is damaged: …", in the window's own words for a damaged file.
      expect(error).toMatch(/^The file is corrupted or is not a Tessary package: its entries would unpack to \d+ bytes/);
      expect(await app.run(() => document.querySelector('.qvn-start') !== null)).toBe(true);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });
});

describe('a killed web process', () => {
  it('comes back to the start screen, which offers the last snapshot with a notice that the page stopped', async () => {
    const app = await startApp({ readySelector: '.qvn-start' });
    try {
      await app.run(() => (document.querySelector('.qvn-demo-key') as HTMLButtonElement).click());
      await app.waitFor(() => document.querySelector('input.qvn-show-title'));
      await app.run(() => {
        const input = document.querySelector('input.qvn-show-title') as HTMLInputElement;
        input.focus();
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, 'Work before the kill');
        input.dispatchEvent(new Event('input', { bubbles: true }));
        input.blur(); // the show tab's field stores its text when it loses the focus
        window.dispatchEvent(new Event('blur')); // the focus-loss snapshot
      });
      const snapshot = join(app.folders.dataHome, 'com.drobnic.quorvane.desktop', 'autosave.json');
      await until(() => existsSync(snapshot) && readFileSync(snapshot, 'utf8').includes('Work before the kill'), 'the focus-loss snapshot').catch(() => undefined);
      expect(JSON.parse(readFileSync(snapshot, 'utf8')).title).toBe('Work before the kill');

      const web = webProcessOf(app.programPid()!);
      expect(web).not.toBeNull();
      const title = () => {
        try {
          return String(execFileSync('xdotool', ['search', '--onlyvisible', '--name', 'QUORVANE', 'getwindowname', '%@'], { env: { ...process.env, DISPLAY: app.display } })).trim();
        } catch {
          return '';
        }
      };
      expect(title()).toMatch(/Work before the kill/);
      process.kill(web!, 'SIGKILL'); // as the out-of-memory killer does
      // The automation session ends with the web process; the window is watched from outside instead.
      await until(() => title() === 'QUORVANE', 'the start screen after the page started again').catch(() => undefined);
      expect(title()).toBe('QUORVANE'); // the start screen's title: the page started again
      expect(app.output()).toContain('quorvane: the web process ended (crashed); the page starts again');
      const next = webProcessOf(app.programPid()!);
      expect(next).not.toBeNull();
      expect(next).not.toBe(web);
      // What the user sees (the notice and the offered snapshot), for the record.
      const shots = process.env.QVN_SHOTS_DIR;
      if (shots) {
        await sleep(1500);
        mkdirSync(shots, { recursive: true });
        execFileSync('import', ['-window', 'root', join(shots, 'page-stopped.png')], { env: { ...process.env, DISPLAY: app.display } });
      }
    } finally {
      await app.close();
    }
  });
});

describe('inherited inspector variables', () => {
  const portOpen = (port: number) =>
    new Promise<boolean>((resolve) => {
      const s = connect(port, '127.0.0.1');
      s.once('connect', () => {
        s.destroy();
        resolve(true);
      });
      s.once('error', () => resolve(false));
    });

  it('offer no remote inspection unless the program runs for automation', async () => {
    const x = await startXvfb();
    const results: Record<string, boolean> = {};
    try {
      for (const automation of [false, true]) {
        const folders = makeFolders();
        const port = 20000 + Math.floor(Math.random() * 20000);
        const env = {
          PATH: process.env.PATH ?? '/usr/bin:/bin',
          HOME: folders.home,
          XDG_DATA_HOME: folders.dataHome,
          XDG_CACHE_HOME: folders.cacheHome,
          XDG_CONFIG_HOME: folders.configHome,
          XDG_RUNTIME_DIR: folders.runtimeDir,
          TMPDIR: folders.tmpDir,
          DISPLAY: x.display,
          WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${port}`,
        };
        const p = spawn(BINARY, automation ? ['--automation'] : [], { env, stdio: 'ignore' });
        try {
          let open = false;
          if (automation) open = await until(() => portOpen(port), 'the inspection port').catch(() => false);
          else {
            // Watched for a while: a port that opens late opens all the same.
            for (let i = 0; i < 60 && !open; i++) {
              await sleep(250);
              open = await portOpen(port);
            }
          }
          results[automation ? 'automation' : 'normal'] = open;
        } finally {
          p.kill('SIGTERM');
          await new Promise((r) => p.once('exit', r));
          removeFolders(folders);
        }
      }
    } finally {
      x.process.kill();
    }
    expect(results.normal).toBe(false);
    // The variable does work where it is kept: so its absence above is the program's doing.
    expect(results.automation).toBe(true);
  });
});
