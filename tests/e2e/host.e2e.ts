// Host services from the running program: file access inside and outside
// the scopes, a backup copy cut short, the settings file across two runs,
// folders and paths, links.
import { existsSync, linkSync, mkdirSync, mkdtempSync, readFileSync, rmSync, watch, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { BINARY, HANG_GUARD_MS, makeFolders, removeFolders, startApp, until, type PageWindow, type RunningApp } from './harness';
import { userWithDocuments } from './shows';

describe('file access through the channel', () => {
  let app: RunningApp;
  let user: ReturnType<typeof userWithDocuments>;
  beforeAll(async () => {
    user = userWithDocuments();
    app = await startApp({ folders: user });
  });
  afterAll(async () => {
    await app?.close();
    if (user) removeFolders(user);
  });

  it('reads and writes a document in Documents as raw bytes', async () => {
    const r = await app.run(async () => {
      const q = (window as unknown as PageWindow).__QVN__;
      const docs = (await q.invoke('plugin:path|folder_path', { kind: 'documents' })) as string;
      const folder = (await q.invoke('plugin:path|path_join', { folder: docs, name: 'QUORVANE' })) as string;
      const existedBefore = await q.invoke('plugin:fs|file_exists', { path: folder });
      const path = (await q.invoke('plugin:path|path_join', { folder: docs, name: 'Шоу [1].tessary' })) as string;
      const bytes = new Uint8Array(3 * 65536 + 7);
      for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31 + (i >> 8)) & 255;
      await q.invokeBinary('plugin:fs|file_write', { path }, bytes);
      const back = new Uint8Array(await q.invokeBinary('plugin:fs|file_read', { path }));
      let same = back.length === bytes.length;
      for (let i = 0; same && i < bytes.length; i++) same = back[i] === bytes[i];
      // The save road: temporary file, backup copy, rename over the document, leftover removed.
      const tmp = `${path}.tmp-1712345678901`;
      await q.invokeBinary('plugin:fs|file_write', { path: tmp }, new TextEncoder().encode('second'));
      await q.invoke('plugin:fs|file_copy', { from: path, to: `${path}.bak` });
      await q.invoke('plugin:fs|file_rename', { from: tmp, to: path });
      const renamed = new TextDecoder().decode(await q.invokeBinary('plugin:fs|file_read', { path }));
      const tmpGone = !(await q.invoke('plugin:fs|file_exists', { path: tmp }));
      await q.invokeBinary('plugin:fs|file_write', { path: `${path}.tmp-2` }, new Uint8Array([1]));
      await q.invoke('plugin:fs|file_remove', { path: `${path}.tmp-2` });
      return { docs, existedBefore, path, same, size: back.length, renamed, tmpGone, removed: !(await q.invoke('plugin:fs|file_exists', { path: `${path}.tmp-2` })) };
    });
    expect(r.docs).toBe(user.documents);
    expect(r.existedBefore).toBe(false);
    expect(r.same).toBe(true);
    expect(r.size).toBe(3 * 65536 + 7);
    expect(r.renamed).toBe('second');
    expect(r.tmpGone).toBe(true);
    expect(r.removed).toBe(true);
    expect(readFileSync(r.path, 'utf8')).toBe('second');
    expect(readFileSync(`${r.path}.bak`).length).toBe(3 * 65536 + 7);
  });

  it('refuses paths outside the scopes with the exact texts and touches nothing', async () => {
    const docs = user.documents;
    writeFileSync(join(docs, 'show.tessary'), 'kept');
    const r = await app.run(async (docs: string) => {
      const q = (window as unknown as PageWindow).__QVN__;
      const fail = (p: Promise<unknown>) => p.then(() => 'resolved', (e) => String(e));
      return {
        hostname: await fail(q.invokeBinary('plugin:fs|file_read', { path: '/etc/hostname' })),
        traversal: await fail(q.invokeBinary('plugin:fs|file_read', { path: `${docs}/../Documents/show.tessary` })),
        writeOutside: await fail(q.invokeBinary('plugin:fs|file_write', { path: '/etc/qvn-e2e' }, new Uint8Array([1]))),
        text: await fail(q.invoke('plugin:fs|file_read_text', { path: `${docs}/show.tessary` })),
        remove: await fail(q.invoke('plugin:fs|file_remove', { path: `${docs}/show.tessary` })),
        copyOut: await fail(q.invoke('plugin:fs|file_copy', { from: `${docs}/show.tessary`, to: '/var/tmp/qvn-e2e.bak' })),
        exists: await fail(q.invoke('plugin:fs|file_exists', { path: '/etc' })),
        json: await fail(q.invoke('plugin:fs|file_read', { path: `${docs}/show.tessary` })),
        notOffered: await fail(q.invoke('plugin:fs|dir_read', { path: docs })),
        notAllowed: await fail(q.invoke('plugin:window|window_minimize', { label: 'main' })),
      };
    }, docs);
    expect(r).toEqual({
      hostname: 'forbidden path: /etc/hostname',
      traversal: 'cannot traverse directory, rewrite the path without the use of `../`',
      writeOutside: 'forbidden path: /etc/qvn-e2e',
      text: `forbidden path: ${docs}/show.tessary`,
      remove: `forbidden path: ${docs}/show.tessary`,
      copyOut: 'forbidden path: /var/tmp/qvn-e2e.bak',
      exists: 'forbidden path: /etc',
      json: 'command plugin:fs|file_read carries raw bytes: call it through invokeBinary',
      notOffered: 'Command plugin:fs|dir_read not found',
      notAllowed: 'command plugin:window|window_minimize not allowed',
    });
    expect(readFileSync(join(docs, 'show.tessary'), 'utf8')).toBe('kept');
    expect(existsSync('/etc/qvn-e2e')).toBe(false);
    expect(existsSync('/var/tmp/qvn-e2e.bak')).toBe(false);
  });

  it('keeps the autosave snapshot in the application data folder and nothing else there', async () => {
    const r = await app.run(async () => {
      const q = (window as unknown as PageWindow).__QVN__;
      const fail = (p: Promise<unknown>) => p.then((v) => ({ ok: v }), (e) => ({ err: String(e) }));
      const data = (await q.invoke('plugin:path|folder_path', { kind: 'appData' })) as string;
      const made = await fail(q.invoke('plugin:fs|dir_create', { path: data, recursive: true }));
      const tmp = `${data}/autosave.json.tmp-1712345678901`;
      await q.invokeBinary('plugin:fs|file_write', { path: tmp }, new TextEncoder().encode('{"snapshot":1}'));
      await q.invoke('plugin:fs|file_rename', { from: tmp, to: `${data}/autosave.json` });
      return {
        data,
        made,
        text: await fail(q.invoke('plugin:fs|file_read_text', { path: `${data}/autosave.json` })),
        settingsText: await fail(q.invoke('plugin:fs|file_read_text', { path: `${data}/settings.json` })),
        inner: await fail(q.invoke('plugin:fs|dir_create', { path: `${data}/inner`, recursive: true })),
      };
    });
    expect(r.data).toBe(join(user.dataHome, 'com.drobnic.quorvane.desktop'));
    expect(r.made).toEqual({ ok: null });
    expect(r.text).toEqual({ ok: '{"snapshot":1}' });
    expect(r.settingsText).toEqual({ err: `forbidden path: ${r.data}/settings.json` });
    expect(r.inner).toEqual({ err: `forbidden path: ${r.data}/inner` });
  });
});

describe('a backup copy cut short', () => {
  it('leaves the old backup whole when the program is killed while it copies', async () => {
    const user = userWithDocuments();
    const show = join(user.documents, 'Big show.tessary');
    const bak = `${show}.bak`;
    // Big enough that the copy and its flush to disk take a while.
    const bytes = Buffer.alloc(128 * 1024 * 1024);
    for (let i = 0; i < bytes.length; i += 4096) bytes.writeUInt32LE(i, i);
    writeFileSync(show, bytes);
    const old = Buffer.from('the backup as it was before this run');
    writeFileSync(bak, old);
    const app = await startApp({ folders: user });
    let seen = '';
    try {
      const pid = app.programPid();
      expect(pid).not.toBeNull();
      // Killed the moment the copy touches anything beside the backup: its temporary file, or the backup itself.
      const killed = new Promise<void>((resolve, reject) => {
        const watcher = watch(user.documents, (_, name) => {
          if (seen || !name?.startsWith('Big show.tessary.bak')) return;
          seen = name;
          process.kill(pid!, 'SIGKILL');
          watcher.close();
          resolve();
        });
        setTimeout(() => {
          watcher.close();
          reject(new Error('the copy touched nothing'));
        }, HANG_GUARD_MS);
      });
      // The driver's answer may lose the race with the kill.
      await app
        .run((from: string, to: string) => {
          void (window as unknown as PageWindow).__QVN__.invoke('plugin:fs|file_copy', { from, to });
          return null;
        }, show, bak)
        .catch(() => null);
      await killed;
    } finally {
      await app.close();
    }
    try {
      // The old backup, or (had the kill come after the rename) the whole new copy; never a part.
      const now = readFileSync(bak);
      expect(now.equals(old) || now.equals(bytes)).toBe(true);
      expect(readFileSync(show).equals(bytes)).toBe(true);
      // What it touched first was its own temporary file, never the backup.
      expect(seen).toMatch(/^Big show\.tessary\.bak\.tmp-\d+-[0-9a-f]{16}$/);
    } finally {
      removeFolders(user);
    }
  });
});

describe('the settings file', () => {
  it('keeps a value across a restart, in settings.json of the application data folder', async () => {
    const folders = makeFolders();
    const file = join(folders.dataHome, 'com.drobnic.quorvane.desktop', 'settings.json');
    try {
      const first = await startApp({ folders });
      try {
        const r = await first.run(async () => {
          const q = (window as unknown as PageWindow).__QVN__;
          const h = await q.invoke('plugin:store|settings_open', { name: 'settings.json' });
          const again = await q.invoke('plugin:store|settings_open', { name: 'settings.json' });
          await q.invoke('plugin:store|settings_set', { handle: h, key: 'qvnE2e', value: { user: 'Анна', n: [1, 2.5, null] } });
          return { h, again, got: await q.invoke('plugin:store|settings_get', { handle: h, key: 'qvnE2e' }), absent: await q.invoke('plugin:store|settings_get', { handle: h, key: 'none' }) };
        });
        expect(r.again).toBe(r.h);
        expect(r.got).toEqual({ value: { user: 'Анна', n: [1, 2.5, null] } });
        expect(r.absent).toEqual({});
        // Written shortly after the change, without waiting for the exit.
        await until(() => existsSync(file) && readFileSync(file, 'utf8').includes('qvnE2e'), 'the value in settings.json').catch(() => undefined);
        expect(JSON.parse(readFileSync(file, 'utf8')).qvnE2e).toEqual({ user: 'Анна', n: [1, 2.5, null] });
      } finally {
        await first.close();
      }
      const second = await startApp({ folders });
      try {
        const got = await second.run(async () => {
          const q = (window as unknown as PageWindow).__QVN__;
          const h = await q.invoke('plugin:store|settings_open', { name: 'settings.json' });
          return q.invoke('plugin:store|settings_get', { handle: h, key: 'qvnE2e' });
        });
        expect(got).toEqual({ value: { user: 'Анна', n: [1, 2.5, null] } });
      } finally {
        await second.close();
      }
    } finally {
      removeFolders(folders);
    }
  });
});

/** In the page: writes `mb` megabytes of a known pattern through a view into the temporary folder and reads them back. */
async function roundTrip(app: RunningApp, mb: number) {
  return app.run(async (mb: number) => {
    const q = (window as unknown as PageWindow).__QVN__;
    const tmp = (await q.invoke('plugin:path|folder_path', { kind: 'temporary' })) as string;
    const path = `${tmp}/round-trip.bin`;
    const whole = new Uint8Array(mb * 1024 * 1024 + 16);
    for (let i = 0; i < whole.length; i++) whole[i] = (Math.imul(i, 2654435761) >>> 24) ^ (i >>> 21);
    const view = whole.subarray(5, whole.length - 8); // only the view's own bytes go, an odd number
    const written = await q.invokeBinary('plugin:fs|file_write', { path }, view);
    const back = new Uint8Array(await q.invokeBinary('plugin:fs|file_read', { path }));
    let same = back.length === view.length;
    for (let i = 0; same && i < view.length; i++) same = back[i] === view[i];
    const empty = await q.invokeBinary('plugin:fs|file_write', { path: `${tmp}/empty.bin` }, new Uint8Array(0));
    const emptyBack = await q.invokeBinary('plugin:fs|file_read', { path: `${tmp}/empty.bin` });
    const json = new TextDecoder().decode(await q.invokeBinary('get_startup_file'));
    const refused = await q.invokeBinary('plugin:fs|file_read', { path: '/etc/hostname' }).then(() => 'read', (e) => String(e));
    return {
      fast: typeof (window as unknown as { __QVN_FD__?: unknown }).__QVN_FD__ === 'object',
      written: written.byteLength,
      size: back.length,
      same,
      empty: [empty.byteLength, emptyBack.byteLength],
      json,
      refused,
      path,
    };
  }, mb);
}

describe('raw bytes with and without the page extension', () => {
  it('hands big files to the page and back through descriptors', async () => {
    const app = await startApp();
    try {
      // Big enough to be read in parts on several threads.
      const r = await roundTrip(app, 70);
      expect(r).toMatchObject({ fast: true, written: 0, size: 70 * 1024 * 1024 + 3, same: true, empty: [0, 0], json: 'null' });
      expect(r.refused).toBe('forbidden path: /etc/hostname');
      expect(readFileSync(r.path).length).toBe(70 * 1024 * 1024 + 3);
    } finally {
      await app.close();
    }
  });

  it('carries the same bytes through the custom scheme when the extension is not beside the program', async () => {
    // A hard link in a folder of its own: the program looks for web-extensions beside itself.
    const dir = mkdtempSync(join(dirname(BINARY), '.no-extension-'));
    const alone = join(dir, 'quorvane-desktop');
    linkSync(BINARY, alone);
    const app = await startApp({ binary: alone });
    try {
      const r = await roundTrip(app, 2);
      expect(r).toMatchObject({ fast: false, written: 0, size: 2 * 1024 * 1024 + 3, same: true, empty: [0, 0], json: 'null' });
      expect(r.refused).toBe('forbidden path: /etc/hostname');
    } finally {
      await app.close();
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe('links through the system', () => {
  it('hands admitted addresses to the default handler, from link_open and from link clicks', async () => {
    const folders = makeFolders();
    const opened = join(folders.home, 'opened.txt');
    // A default handler for web and mail links that only notes what it was given.
    const handler = join(folders.home, 'handler.sh');
    writeFileSync(handler, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
    mkdirSync(join(folders.dataHome, 'applications'), { recursive: true });
    writeFileSync(
      join(folders.dataHome, 'applications', 'qvn-e2e-handler.desktop'),
      `[Desktop Entry]\nType=Application\nName=Links\nExec=${handler} %u\nMimeType=x-scheme-handler/https;x-scheme-handler/mailto;\n`,
    );
    writeFileSync(
      join(folders.configHome, 'mimeapps.list'),
      '[Default Applications]\nx-scheme-handler/https=qvn-e2e-handler.desktop\nx-scheme-handler/mailto=qvn-e2e-handler.desktop\n',
    );
    const lines = () => (existsSync(opened) ? readFileSync(opened, 'utf8').split('\n').filter(Boolean) : []);
    const app = await startApp({ folders });
    try {
      const r = await app.run(async () => {
        const q = (window as unknown as PageWindow).__QVN__;
        const fail = (p: Promise<unknown>) => p.then((v) => ({ ok: v }), (e) => ({ err: String(e) }));
        return {
          web: await fail(q.invoke('plugin:opener|link_open', { url: 'https://example.com/help?topic=1' })),
          file: await fail(q.invoke('plugin:opener|link_open', { url: 'file:///etc/passwd' })),
          capitals: await fail(q.invoke('plugin:opener|link_open', { url: 'HTTPS://example.com/' })),
          program: await fail(q.invoke('plugin:opener|link_open', { url: 'https://example.com/', program: 'firefox' })),
        };
      });
      expect(r).toEqual({
        web: { ok: null },
        file: { err: 'Not allowed to open url file:///etc/passwd' },
        capitals: { err: 'Not allowed to open url HTTPS://example.com/' },
        program: { err: 'Not allowed to open url https://example.com/ with firefox' },
      });
      await until(() => lines().length >= 1, 'the link handed to the handler').catch(() => undefined);
      expect(lines()).toEqual(['https://example.com/help?topic=1']);

      // Clicks: a new-window link and a Ctrl-click go to the system; a plain click and other schemes stay the page's.
      await app.run(() => {
        const add = (href: string, target?: string) => {
          const a = document.createElement('a');
          a.href = href;
          if (target) a.target = target;
          a.textContent = href;
          document.body.appendChild(a);
          return a;
        };
        add('https://example.com/blank', '_blank').click();
        add('file:///etc/hostname', '_blank').click();
        add('mailto:team@example.com').dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, ctrlKey: true }));
        const handled = add('https://example.com/handled', '_blank');
        handled.addEventListener('click', (e) => e.preventDefault());
        handled.click();
        add('https://example.com/alt', '_blank').dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, altKey: true }));
      });
      await until(() => lines().length >= 3, 'the clicked links handed to the handler').catch(() => undefined);
      // A link that should have stayed the page's would come a moment after the others.
      await new Promise((ok) => setTimeout(ok, 500));
      expect(lines().sort()).toEqual(['https://example.com/blank', 'https://example.com/help?topic=1', 'mailto:team@example.com']);
      expect(await app.run(() => location.href)).toBe('qvn://app/index.html');
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });
});
