// The command script as a page receives it, run in a fresh JavaScript realm
// with a stand-in for WebKit's message handler and fetch.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { createContext, runInContext } from 'node:vm';
import { describe, expect, it } from 'vitest';

const TEMPLATE = readFileSync(fileURLToPath(new URL('../../src/lib/channel/command_script.js', import.meta.url)), 'utf8');
// As the shell fills it in (kPostRoutine).
const POST = 'window.webkit.messageHandlers.qvn.postMessage.bind(window.webkit.messageHandlers.qvn)';
const KEY = 'k3y.K3Y-k3y:K3Y+k3y=';

type Bridge = {
  os: string;
  label: string;
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  invokeBinary(cmd: string, args?: unknown, body?: unknown): Promise<ArrayBuffer>;
  listen(event: string, h: (r: unknown) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<unknown>;
  __emit(id: number, r: unknown): boolean;
};

interface FetchCall {
  url: string;
  init: { method: string; headers: Record<string, string>; body?: unknown };
}

function fill(label = 'main') {
  return TEMPLATE.replace('__QVN_POST__', POST)
    .replace('__QVN_OS__', JSON.stringify('linux'))
    .replace('__QVN_CHANNEL__', JSON.stringify('qvn://app/__ipc/'))
    .replace('__QVN_KEY__', JSON.stringify(KEY))
    .replace('__QVN_LABEL__', JSON.stringify(label));
}

function page(answer: (m: { k: string; c: string; a: unknown }) => unknown, fetchAnswer?: (c: FetchCall) => unknown) {
  const sent: { k: string; c: string; a: unknown }[] = [];
  const fetched: FetchCall[] = [];
  const g: Record<string, unknown> = {
    setTimeout,
    webkit: {
      messageHandlers: {
        qvn: {
          postMessage(m: { k: string; c: string; a: unknown }) {
            sent.push(JSON.parse(JSON.stringify(m)));
            return Promise.resolve().then(() => answer(m));
          },
        },
      },
    },
  };
  g.fetch = (url: string, init: FetchCall['init']) => {
    const call = { url, init };
    fetched.push(call);
    return Promise.resolve().then(() => (fetchAnswer ? fetchAnswer(call) : undefined));
  };
  const ctx = createContext(g);
  runInContext('var window = this;', ctx);
  runInContext(fill(), ctx);
  const bridge = runInContext('window.__QVN__', ctx) as Bridge;
  return { bridge, sent, fetched, ctx };
}

const response = (status: number, body: string) => ({
  status,
  arrayBuffer: async () => new TextEncoder().encode(body).buffer,
  text: async () => body,
});

describe('invoke', () => {
  it('sends key, command and arguments and resolves with the answer', async () => {
    const { bridge, sent } = page(() => ({ ok: { path: '/a' } }));
    await expect(bridge.invoke('plugin:fs|file_exists', { path: '/a' })).resolves.toEqual({ path: '/a' });
    await bridge.invoke('get_startup_file');
    expect(sent).toEqual([
      { k: KEY, c: 'plugin:fs|file_exists', a: { path: '/a' } },
      { k: KEY, c: 'get_startup_file', a: {} },
    ]);
  });

  it('rejects with the error text itself', async () => {
    const { bridge } = page(() => ({ err: 'forbidden path: /etc/passwd' }));
    await expect(bridge.invoke('plugin:fs|file_read_text', { path: '/etc/passwd' })).rejects.toBe('forbidden path: /etc/passwd');
  });

  it('turns transport failures and odd answers into one text', async () => {
    const failing = page(() => {
      throw new Error('reply dropped');
    });
    await expect(failing.bridge.invoke('x')).rejects.toBe('reply dropped');
    const odd = page(() => 42);
    await expect(odd.bridge.invoke('x')).rejects.toBe('malformed answer of x');
    const nullOk = page(() => ({ ok: null }));
    await expect(nullOk.bridge.invoke('x')).resolves.toBeNull();
  });
});

describe('invokeBinary', () => {
  it('posts the body with key and encoded arguments to the raw channel', async () => {
    const { bridge, fetched } = page(() => null, () => response(200, 'bytes'));
    const body = new Uint8Array([1, 2, 3]);
    const got = await bridge.invokeBinary('plugin:fs|file_write', { path: '/d/a b.tessary' }, body);
    expect(new TextDecoder().decode(got)).toBe('bytes');
    expect(fetched).toHaveLength(1);
    const { url, init } = fetched[0];
    expect(url).toBe('qvn://app/__ipc/plugin%3Afs%7Cfile_write');
    expect(init.method).toBe('POST');
    expect(init.headers['X-Qvn-Key']).toBe(KEY);
    expect(JSON.parse(decodeURIComponent(init.headers['X-Qvn-Args']))).toEqual({ path: '/d/a b.tessary' });
    expect(init.body).toBe(body);
  });

  it('sends no body when none is given and rejects with the error text of a failed status', async () => {
    const { bridge, fetched } = page(() => null, () => response(400, 'Command plugin:fs|file_read not found'));
    await expect(bridge.invokeBinary('plugin:fs|file_read', { path: '/x' })).rejects.toBe('Command plugin:fs|file_read not found');
    expect('body' in fetched[0].init).toBe(false);
    const broken = page(() => null, () => {
      throw new TypeError('Load failed');
    });
    await expect(broken.bridge.invokeBinary('x')).rejects.toBe('Load failed');
  });
});

describe('host events', () => {
  it('registers a handler, delivers events to it and forgets it on unlisten at once', async () => {
    let nextId = 7;
    const { bridge, sent } = page((m) => (m.c === 'plugin:event|event_listen' ? { ok: nextId++ } : { ok: null }));
    const got: unknown[] = [];
    const id = await bridge.listen('file_drag', (r) => got.push(r));
    expect(id).toBe(7);
    const handler = (sent[0].a as { handler: number }).handler;
    expect(sent[0]).toEqual({ k: KEY, c: 'plugin:event|event_listen', a: { event: 'file_drag', handler } });
    expect(bridge.__emit(handler, { event: 'file_drag', id: 7, payload: { type: 'leave' } })).toBe(true);
    expect(got).toEqual([{ event: 'file_drag', id: 7, payload: { type: 'leave' } }]);

    const pending = bridge.unlisten('file_drag', 7);
    expect(bridge.__emit(handler, { event: 'file_drag', id: 7, payload: null })).toBe(false);
    await pending;
    expect(sent[1]).toEqual({ k: KEY, c: 'plugin:event|event_unlisten', a: { event: 'file_drag', eventId: 7 } });
    expect(got).toHaveLength(1);
  });

  it('drops the handler when the host refuses to register it, and refuses a missing handler', async () => {
    const { bridge, sent } = page(() => ({ err: 'plugin event not found' }));
    await expect(bridge.listen('close_requested', () => undefined)).rejects.toBe('plugin event not found');
    const handler = (sent[0].a as { handler: number }).handler;
    expect(bridge.__emit(handler, {})).toBe(false);
    await expect(bridge.listen('close_requested', undefined as unknown as () => void)).rejects.toBe('listen needs a handler function');
  });

  it('keeps delivering to other handlers when one throws', async () => {
    let n = 1;
    const { bridge, sent } = page(() => ({ ok: n++ }));
    await bridge.listen('a', () => {
      throw new Error('boom');
    });
    const seen: unknown[] = [];
    await bridge.listen('a', (r) => seen.push(r));
    const [h1, h2] = sent.map((m) => (m.a as { handler: number }).handler);
    const origin = process.listeners('uncaughtException');
    process.removeAllListeners('uncaughtException');
    const thrown = new Promise((ok) => process.once('uncaughtException', ok));
    expect(bridge.__emit(h1, 1)).toBe(true);
    expect(bridge.__emit(h2, 2)).toBe(true);
    expect(((await thrown) as Error).message).toBe('boom');
    for (const l of origin) process.on('uncaughtException', l);
    expect(seen).toEqual([2]);
  });
});

describe('the bridge object', () => {
  it('is frozen, cannot be replaced and survives a second injection', () => {
    const { bridge, ctx } = page(() => ({ ok: null }));
    expect(bridge.os).toBe('linux');
    expect(bridge.label).toBe('main');
    expect(Object.isFrozen(bridge)).toBe(true);
    expect(() => runInContext("'use strict'; window.__QVN__ = {};", ctx)).toThrow();
    runInContext(fill('print'), ctx);
    expect((runInContext('window.__QVN__', ctx) as Bridge).label).toBe('main');
    expect(runInContext("Object.keys(window).includes('__QVN__')", ctx)).toBe(false);
  });

  it('keeps the routines it captured when the page replaces them later', async () => {
    const { bridge, sent, fetched, ctx } = page(() => ({ ok: 1 }), () => response(200, ''));
    runInContext('window.fetch = function () { throw new Error("page fetch"); };', ctx);
    runInContext('window.webkit = { messageHandlers: { qvn: { postMessage: function () { throw new Error("page post"); } } } };', ctx);
    await expect(bridge.invoke('x')).resolves.toBe(1);
    await bridge.invokeBinary('y');
    expect(sent).toHaveLength(1);
    expect(fetched).toHaveLength(1);
  });
});

describe('the key against page code that patches prototypes first', () => {
  // What a hostile script can set up before it calls the wrappers.
  const traps = `
    var seen = [];
    var look = function (o) { try { if (o && typeof o === 'object') for (var k in o) seen.push(String(o[k])); } catch (e) {} };
    ['s', 't', 'k', 'a', 'c', 'signal', 'mode', 'credentials', 'redirect', 'referrer', 'integrity', 'keepalive',
     'window', 'priority', 'duplex', 'body', 'headers', 'cache', 'method', 'X-Qvn-Key', 'X-Qvn-Args'].forEach(function (name) {
      Object.defineProperty(Object.prototype, name, {
        configurable: true,
        get: function () { look(this); return undefined; },
        set: function (v) { look(this); Object.defineProperty(this, name, { value: v, writable: true, enumerable: true, configurable: true }); },
      });
    });
    var proto = Object.getPrototypeOf(window.webkit.messageHandlers.qvn);
    proto.postMessage = function (m) { look(m); return Promise.resolve({ ok: 1 }); };
    Function.prototype.call = function () { look(arguments[1]); return undefined; };
    Function.prototype.apply = function () { return undefined; };
    Function.prototype.bind = function () { return function () {}; };
  `;

  function hostilePage(withExtension: boolean) {
    const sent: unknown[] = [];
    const inits: unknown[] = [];
    class Handler {}
    const handler = new Handler() as { postMessage?: (m: unknown) => unknown };
    Object.defineProperty(Handler.prototype, 'postMessage', {
      configurable: true,
      writable: true,
      value(m: unknown) {
        sent.push(m);
        return Promise.resolve({ ok: 0 });
      },
    });
    const g: Record<string, unknown> = {
      setTimeout,
      webkit: { messageHandlers: { qvn: handler } },
      fetch: (_url: string, init: unknown) => {
        inits.push(init);
        return Promise.resolve({ status: 200, arrayBuffer: async () => new ArrayBuffer(0), text: async () => '' });
      },
    };
    if (withExtension) g.__QVN_FD__ = Object.freeze({ stage: () => true, unstage: () => undefined });
    const ctx = createContext(g);
    runInContext('var window = this;', ctx);
    runInContext(fill(), ctx);
    runInContext(traps, ctx);
    const bridge = runInContext('window.__QVN__', ctx) as Bridge;
    return { bridge, sent, inits, ctx };
  }

  it.each([true, false])('never lets a getter, setter or replaced routine see it (extension %s)', async (withExtension) => {
    const { bridge, sent, inits, ctx } = hostilePage(withExtension);
    await expect(bridge.invoke('plugin:store|settings_get', { key: 'k' })).resolves.toBe(0);
    await bridge.invokeBinary('plugin:fs|file_write', { path: '/d/x' }, new Uint8Array([1, 2])).catch(() => undefined);
    await bridge.invokeBinary('plugin:fs|file_read', { path: '/d/x' }).catch(() => undefined);
    const seen = runInContext('seen', ctx) as string[];
    expect(seen.filter((v) => v.includes(KEY))).toEqual([]);
    // The calls did go out, through the routine captured at injection, with the key.
    expect(sent.length + inits.length).toBeGreaterThanOrEqual(3);
    for (const m of sent) expect(Object.getPrototypeOf(m)).toBeNull();
    for (const init of inits) expect(Object.getPrototypeOf(init)).toBeNull();
    expect(JSON.stringify([...sent, ...inits.map((i) => (i as { headers: unknown }).headers)])).toContain(KEY);
  });
});

describe('deep arguments', () => {
  const deep = (depth: number) => {
    let v: unknown = 1;
    for (let i = 0; i < depth; i++) v = { x: v };
    return v as Record<string, unknown>;
  };

  it('are refused before anything is sent, on both roads', async () => {
    const { bridge, sent, fetched } = page(() => ({ ok: 1 }), () => response(200, ''));
    const text = 'malformed request: the arguments of plugin:store|settings_set are nested deeper than 256 levels';
    await expect(bridge.invoke('plugin:store|settings_set', deep(30000))).rejects.toBe(text);
    await expect(bridge.invokeBinary('plugin:store|settings_set', deep(257))).rejects.toBe(text);
    const cycle: Record<string, unknown> = {};
    cycle.self = cycle;
    await expect(bridge.invoke('plugin:store|settings_set', cycle)).rejects.toBe(text);
    expect(sent).toEqual([]);
    expect(fetched).toEqual([]);
    await expect(bridge.invoke('plugin:store|settings_set', deep(255))).resolves.toBe(1);
    await expect(bridge.invoke('x', { wide: Array.from({ length: 10000 }, (_, i) => [i]) })).resolves.toBe(1);
  });
});

