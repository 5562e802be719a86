// The command script's raw-bytes calls through the program's page extension
// (window.__QVN_FD__): bodies are staged with the extension, answers arrive
// through __bytes before the call is answered; without the extension, or
// for a body the extension cannot take, the custom scheme as before.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { createContext, runInContext } from 'node:vm';
import { describe, expect, it } from 'vitest';

const TEMPLATE = readFileSync(fileURLToPath(new URL('../../src/lib/channel/command_script.js', import.meta.url)), 'utf8');
const KEY = 'k3y.K3Y-k3y:K3Y+k3y=';

type Message = { k: string; c: string; a: unknown; t?: string; s?: boolean };
type Bridge = {
  invokeBinary(cmd: string, args?: unknown, body?: unknown): Promise<ArrayBuffer>;
  __bytes(token: string, b: unknown, crcs?: unknown): void;
  blockCrcs(b: unknown): ArrayBuffer | undefined;
};

function page(answer: (m: Message, ctx: object) => unknown, withExtension = true) {
  const sent: Message[] = [];
  const staged = new Map<string, number[] | number[][]>();
  const unstaged: string[] = [];
  const fetched: string[] = [];
  const posted: unknown[] = [];
  const g: Record<string, unknown> = {
    setTimeout,
    webkit: {
      messageHandlers: {
        qvn: {
          postMessage(m: Message) {
            sent.push({ ...m });
            return Promise.resolve().then(() => answer(m, ctx));
          },
        },
      },
    },
    fetch: (url: string, init?: { body?: unknown }) => {
      fetched.push(url);
      posted.push(init?.body);
      return Promise.resolve({ status: 200, arrayBuffer: async () => new ArrayBuffer(3), text: async () => '' });
    },
  };
  if (withExtension) {
    g.__QVN_FD__ = {
      stage(token: string, bytes: Uint8Array | Uint8Array[]) {
        staged.set(token, Array.isArray(bytes) ? bytes.map((b) => Array.from(b)) : Array.from(bytes));
        return true;
      },
      unstage(token: string) {
        unstaged.push(token);
      },
    };
  }
  const ctx = createContext(g);
  runInContext('var window = this;', ctx);
  runInContext(
    TEMPLATE.replace('__QVN_POST__', '(function (h) { return function (m) { return h.postMessage(m); }; })(window.webkit.messageHandlers.qvn)')
      .replace('__QVN_OS__', '"linux"')
      .replace('__QVN_CHANNEL__', '"qvn://app/__ipc/"')
      .replace('__QVN_KEY__', JSON.stringify(KEY))
      .replace('__QVN_LABEL__', '"main"'),
    ctx,
  );
  const bridge = runInContext('window.__QVN__', ctx) as Bridge;
  return { bridge, sent, staged, unstaged, fetched, posted, ctx };
}

/** What the extension does before the shell answers: hands the bytes over for the token. */
function delivering(bytes: number[], answer: unknown = { ok: bytes.length }) {
  return (m: Message, ctx: object) => {
    const b = runInContext(`new Uint8Array(${JSON.stringify(bytes)}).buffer`, ctx);
    (runInContext('window.__QVN__', ctx) as Bridge).__bytes(m.t!, b);
    return answer;
  };
}

describe('raw bytes through the page extension', () => {
  it('keeps the block checksums handed over with an answer, for that buffer only, when they fit it', async () => {
    // 4097 bytes are two blocks: eight bytes of checksums.
    const cases: [string, number, boolean][] = [
      ['two blocks', 8, true],
      ['one block too few', 4, false],
    ];
    for (const [what, crcBytes, kept] of cases) {
      let crcs: unknown;
      const { bridge, ctx } = page((m, c) => {
        const b = runInContext('new ArrayBuffer(4097)', c);
        crcs = runInContext(`new ArrayBuffer(${crcBytes})`, c);
        (runInContext('window.__QVN__', c) as Bridge).__bytes(m.t!, b, crcs);
        return { ok: 4097 };
      });
      const got = await bridge.invokeBinary('plugin:fs|file_read', { path: '/d/a.tessary' });
      expect(bridge.blockCrcs(got), what).toBe(kept ? crcs : undefined);
      expect(bridge.blockCrcs(runInContext('new ArrayBuffer(4097)', ctx)), what).toBeUndefined();
    }
  });

  it('answers with the buffer the extension handed over for the call’s token', async () => {
    const { bridge, sent, fetched } = page(delivering([7, 8, 9]));
    const got = await bridge.invokeBinary('plugin:fs|file_read', { path: '/d/a.tessary' });
    expect(Array.from(new Uint8Array(got))).toEqual([7, 8, 9]);
    expect(sent).toEqual([{ k: KEY, c: 'plugin:fs|file_read', a: { path: '/d/a.tessary' }, t: sent[0].t }]);
    expect(sent[0].t).toMatch(/^main:\d+$/);
    expect(fetched).toEqual([]);
  });

  it('stages a body, exactly a view’s own bytes, and lets it go after the answer', async () => {
    const { bridge, sent, staged, unstaged, ctx } = page(() => ({ ok: 0 }));
    const view = runInContext('new Uint8Array([0, 1, 2, 3, 4, 5]).subarray(2, 5)', ctx);
    const got = await bridge.invokeBinary('plugin:fs|file_write', { path: '/d/a' }, view);
    expect(got.byteLength).toBe(0);
    expect(sent[0]).toMatchObject({ c: 'plugin:fs|file_write', s: true });
    expect(staged.get(sent[0].t!)).toEqual([2, 3, 4]);
    expect(unstaged).toEqual([sent[0].t]);
    const whole = runInContext('new Uint8Array([9, 9]).buffer', ctx);
    await bridge.invokeBinary('plugin:fs|file_write', { path: '/d/b' }, whole);
    expect(staged.get(sent[1].t!)).toEqual([9, 9]);
    expect(sent[0].t).not.toBe(sent[1].t);
  });

  it('stages a body given as a list of runs as that list, each a view’s own bytes; the custom scheme posts them joined', async () => {
    const { bridge, sent, staged, ctx } = page(() => ({ ok: 0 }));
    const runs = runInContext('[new Uint8Array([0, 1, 2, 3]).subarray(1, 3), new Uint8Array([7]).buffer, new Uint8Array(0)]', ctx);
    await bridge.invokeBinary('plugin:fs|file_write', { path: '/d/a', more: true }, runs);
    expect(staged.get(sent[0].t!)).toEqual([[1, 2], [7], []]);
    const none = page(() => ({ ok: 0 }), false);
    await none.bridge.invokeBinary('plugin:fs|file_write', { path: '/d/a' }, runInContext('[new Uint8Array([5, 6]), new Uint8Array([8])]', none.ctx));
    expect(none.posted.map((b) => Array.from(b as Uint8Array))).toEqual([[5, 6, 8]]);
  });

  it('rejects with the shell’s text and forgets staged and arrived bytes', async () => {
    const { bridge, unstaged, ctx } = page(() => ({ err: 'forbidden path: /etc/x' }));
    const body = runInContext('new Uint8Array([1])', ctx);
    await expect(bridge.invokeBinary('plugin:fs|file_write', { path: '/etc/x' }, body)).rejects.toBe('forbidden path: /etc/x');
    expect(unstaged).toHaveLength(1);
    const lost = page(() => ({ ok: 5 })); // the bytes never arrived
    await expect(lost.bridge.invokeBinary('plugin:fs|file_read', { path: '/a' })).rejects.toBe('malformed answer of plugin:fs|file_read');
    const failing = page(() => {
      throw new Error('reply dropped');
    });
    await expect(failing.bridge.invokeBinary('plugin:fs|file_read', { path: '/a' })).rejects.toBe('reply dropped');
  });

  it('takes the custom scheme without the extension, and refuses a body that is not raw bytes on either road', async () => {
    const none = page(() => ({ ok: 0 }), false);
    await none.bridge.invokeBinary('plugin:fs|file_read', { path: '/a' });
    expect(none.fetched).toEqual(['qvn://app/__ipc/plugin%3Afs%7Cfile_read']);
    expect(none.sent).toEqual([]);
    for (const withExtension of [true, false]) {
      const text = page(() => ({ ok: 0 }), withExtension);
      for (const body of ['some text', ['some text'], [new Uint8Array(1), {}]]) {
        await expect(text.bridge.invokeBinary('plugin:fs|file_write', { path: '/a' }, body)).rejects.toBe(
          'the body of plugin:fs|file_write must be an ArrayBuffer or a typed array',
        );
      }
      expect(text.fetched).toEqual([]);
      expect(text.sent).toEqual([]);
    }
  });
});
