import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ShowPackage } from '../document';
import { PackingWorkerClient, type PackingWorkerLike } from './client';
import { blobBytes, blobPhoto, documentWith, foreignZip, photoBytes, slots } from './testing/samples';
import { InProcessWorker, ScriptedWorker } from './testing/fakeWorkers';

const PKG = documentWith();
const BUILD_CRASH = (m: string) => `The packing worker crashed: ${m}. Nothing was written — try saving again.`;
const PARSE_CRASH = (m: string) => `The packing worker crashed: ${m}. The file was not opened — try opening it again.`;

describe('PackingWorkerClient with a scripted worker', () => {
  let workers: ScriptedWorker[];
  let client: PackingWorkerClient;
  const current = () => workers[workers.length - 1];

  beforeEach(() => {
    workers = [];
    client = new PackingWorkerClient(() => {
      const w = new ScriptedWorker();
      workers.push(w);
      return w;
    });
  });

  it('starts no worker until the first request, which has id 1; later ids count on', async () => {
    expect(workers).toHaveLength(0);
    const buffers = [new ArrayBuffer(4), new ArrayBuffer(4)];
    const first = client.requestParse(new ArrayBuffer(4));
    const parse = client.requestParse(buffers[0]);
    const build = client.requestBuild(PKG);
    const again = client.requestParse(buffers[1]);
    expect(workers).toHaveLength(1);
    const sent = current().received;
    expect(sent.map((s) => [s.message.id, s.message.kind])).toEqual([[1, 'parse'], [2, 'parse'], [3, 'build'], [4, 'parse']]);
    // The file's bytes are moved to the worker; nothing is moved for a build.
    expect(sent[1].transfer).toEqual([buffers[0]]);
    expect(sent[2].transfer).toEqual([]);
    for (const id of [1, 2, 4]) current().reply({ id, kind: 'parsed', pkg: PKG });
    current().reply({ id: 3, kind: 'built', buffer: new ArrayBuffer(2), fileName: 'x.tessary' });
    await expect(Promise.all([first, parse, again])).resolves.toEqual([PKG, PKG, PKG]);
    await expect(build).resolves.toEqual({ buffer: expect.any(ArrayBuffer), fileName: 'x.tessary', photos: [], placed: expect.any(Function) });
  });

  it('passes on progress in order, none after the result, and the newer format before the package', async () => {
    const events: unknown[] = [];
    const done = client
      .requestParse(new ArrayBuffer(1), (p) => events.push(p), (v) => events.push(`newer ${v}`), (m) => events.push(m.length))
      .then((pkg) => events.push(pkg === PKG ? 'package' : 'other'));
    for (const percent of [2, 8, 12]) current().reply({ id: 1, kind: 'progress', percent });
    current().reply({ id: 1, kind: 'parsed', pkg: PKG, newerFormat: 12, missingPhotos: [{ entry: 'a', section: 'show', index: 0, slot: 1 }] });
    current().reply({ id: 1, kind: 'progress', percent: 100 });
    await done;
    expect(events).toEqual([2, 8, 12, 'newer 12', 1, 'package']);
  });

  it('does not call the newer-format callback for an ordinary package', async () => {
    const onNewer = vi.fn();
    const done = client.requestParse(new ArrayBuffer(1), undefined, onNewer);
    current().reply({ id: 1, kind: 'parsed', pkg: PKG });
    await done;
    expect(onNewer).not.toHaveBeenCalled();
  });

  it('fails only the request whose reply is an error, with the worker\'s text unchanged', async () => {
    const a = client.requestParse(new ArrayBuffer(1));
    const b = client.requestParse(new ArrayBuffer(1));
    current().reply({ id: 1, kind: 'error', message: 'Package is missing show.json' });
    current().reply({ id: 2, kind: 'parsed', pkg: PKG });
    await expect(a).rejects.toThrow(new Error('Package is missing show.json'));
    await expect(b).resolves.toBe(PKG);
  });

  it('a crash without a message fails a pending build and parse, each with its own text; the next request starts a new worker', async () => {
    const build = client.requestBuild(PKG);
    const parse = client.requestParse(new ArrayBuffer(1));
    const crashed = current();
    crashed.crash();
    await expect(build).rejects.toThrow(new Error(BUILD_CRASH('unknown error')));
    await expect(parse).rejects.toThrow(new Error(PARSE_CRASH('unknown error')));
    expect(crashed.terminated).toBe(true);
    const next = client.requestParse(new ArrayBuffer(1));
    expect(workers).toHaveLength(2);
    expect(current().received[0].message.id).toBe(3);
    // The forgotten worker's late messages are not acted on.
    crashed.reply({ id: 3, kind: 'error', message: 'late' });
    crashed.crash('late');
    current().reply({ id: 3, kind: 'parsed', pkg: PKG });
    await expect(next).resolves.toBe(PKG);
  });

  it('names the crash\'s message when it has one', async () => {
    const build = client.requestBuild(PKG);
    current().crash('Uncaught RangeError: out of memory');
    await expect(build).rejects.toThrow(BUILD_CRASH('Uncaught RangeError: out of memory'));
  });

  it('a reply that cannot be read fails every pending request and forgets the worker', async () => {
    const a = client.requestBuild(PKG);
    const b = client.requestParse(new ArrayBuffer(1));
    current().unreadable();
    for (const p of [a, b]) await expect(p).rejects.toThrow(new Error('The packing worker returned data that could not be read.'));
    void client.requestBuild(PKG);
    expect(workers).toHaveLength(2);
  });

  it('ignores replies for requests that are not pending', async () => {
    const a = client.requestParse(new ArrayBuffer(1));
    current().reply({ id: 1, kind: 'error', message: 'first' });
    current().reply({ id: 1, kind: 'parsed', pkg: PKG });
    current().reply({ id: 99, kind: 'parsed', pkg: PKG });
    current().reply('not a reply');
    await expect(a).rejects.toThrow('first');
  });

  it('fails a final reply that does not hold what its kind promises', async () => {
    const parse = client.requestParse(new ArrayBuffer(1));
    const build = client.requestBuild(PKG);
    current().reply({ id: 1, kind: 'parsed' });
    current().reply({ id: 2, kind: 'built', buffer: 'bytes', fileName: 'x' });
    await expect(parse).rejects.toThrow('could not be read');
    await expect(build).rejects.toThrow('could not be read');
  });

  it('fails a request whose message cannot be posted, and nothing else', async () => {
    const ok = client.requestParse(new ArrayBuffer(1));
    current().failPost = new Error('DataCloneError: a function could not be cloned');
    await expect(client.requestBuild(PKG)).rejects.toThrow(/could not be given the request: DataCloneError/);
    current().reply({ id: 1, kind: 'parsed', pkg: PKG });
    await expect(ok).resolves.toBe(PKG);
  });

  it('stops a worker left idle, only once nothing is pending, and starts a new one for the next request', async () => {
    vi.useFakeTimers();
    try {
      const idle = new PackingWorkerClient(
        () => {
          const w = new ScriptedWorker();
          workers.push(w);
          return w;
        },
        { idleStopMs: 3000 },
      );
      const a = idle.requestParse(new ArrayBuffer(1));
      const b = idle.requestParse(new ArrayBuffer(1));
      const first = current();
      first.reply({ id: 1, kind: 'parsed', pkg: PKG });
      await expect(a).resolves.toBe(PKG);
      // A request still pending keeps the worker, however long it takes.
      vi.advanceTimersByTime(10_000);
      expect(first.terminated).toBe(false);
      first.reply({ id: 2, kind: 'parsed', pkg: PKG });
      await expect(b).resolves.toBe(PKG);
      // A request within the idle time keeps it too, and the wait starts again after it.
      vi.advanceTimersByTime(2000);
      const c = idle.requestBuild(PKG);
      vi.advanceTimersByTime(2000);
      first.reply({ id: 3, kind: 'built', buffer: new ArrayBuffer(2), fileName: 'x.tessary' });
      await c;
      vi.advanceTimersByTime(2999);
      expect(first.terminated).toBe(false);
      vi.advanceTimersByTime(1);
      expect(first.terminated).toBe(true);
      // The stopped worker's late messages are not acted on; the next request goes to a new one.
      const d = idle.requestParse(new ArrayBuffer(1));
      expect(workers).toHaveLength(2);
      first.reply({ id: 4, kind: 'error', message: 'late' });
      current().reply({ id: 4, kind: 'parsed', pkg: PKG });
      await expect(d).resolves.toBe(PKG);
    } finally {
      vi.useRealTimers();
    }
  });

  it('fails a request when no worker can be started, and tries again for the next', async () => {
    let fail = true;
    const c = new PackingWorkerClient(() => {
      if (fail) throw new Error('Workers are not allowed');
      return new ScriptedWorker();
    });
    await expect(c.requestBuild(PKG)).rejects.toThrow(BUILD_CRASH('Workers are not allowed'));
    fail = false;
    expect(c.getPackingWorker()).toBeInstanceOf(ScriptedWorker);
  });
});

describe('PackingWorkerClient with the real message loop', () => {
  const made: InProcessWorker[] = [];
  const client = new PackingWorkerClient((): PackingWorkerLike => {
    const w = new InProcessWorker();
    made.push(w);
    return w;
  });

  it('builds a package and leaves the page\'s package, photos included, unchanged', async () => {
    const photo = blobPhoto(photoBytes(6000, 3));
    const pkg: ShowPackage = documentWith({ presets: [{ number: '1', photos: slots({ 0: photo }) }] });
    const before = JSON.stringify(pkg);
    const progress: number[] = [];
    const { buffer, fileName } = await client.requestBuild(pkg, (p) => progress.push(p));
    expect(fileName).toBe('Hamlet.tessary');
    expect(progress).toEqual([1, 35, 35, 100]);
    expect(JSON.stringify(pkg)).toBe(before);
    expect(pkg.presets[0].photos[0]).toBe(photo);
    expect(await blobBytes(photo)).toEqual(photoBytes(6000, 3));

    const read = await client.requestParse(buffer);
    expect(buffer.byteLength).toBe(0); // moved to the worker
    expect(await blobBytes(read.presets[0].photos[0])).toEqual(photoBytes(6000, 3));
    expect(read.presets[0].id).toMatch(/^pre_/);
  });

  it('reports a newer format before the package, and the worker\'s errors as they are', async () => {
    const bytes = foreignZip([['show.json', {}], ['fixtures.json', []], ['presets.json', []], ['manifest.json', { formatVersion: 12 }]]);
    const order: string[] = [];
    await client.requestParse(bytes.buffer as ArrayBuffer, undefined, (v) => order.push(`newer ${v}`)).then(() => order.push('package'));
    expect(order).toEqual(['newer 12', 'package']);
    await expect(client.requestParse(foreignZip([['show.json', {}]]).buffer as ArrayBuffer)).rejects.toThrow(
      new Error('Package is missing fixtures.json'),
    );
    expect(made).toHaveLength(1);
  });

  it('serves a parse and a build at once, each reply by its id', async () => {
    const many = documentWith({ fixtures: Array.from({ length: 30 }, (_, i) => ({ id: `f${i}`, photos: slots({ 0: blobPhoto(photoBytes(3000, i)) }) })) });
    const file = (await client.requestBuild(many)).buffer;
    const parseProgress: number[] = [];
    const buildProgress: number[] = [];
    const [read, built] = await Promise.all([
      client.requestParse(file, (p) => parseProgress.push(p)),
      client.requestBuild(many, (p) => buildProgress.push(p)),
    ]);
    expect(read.fixtures).toHaveLength(30);
    expect(built.buffer.byteLength).toBeGreaterThan(90_000);
    expect(parseProgress.slice(0, 4)).toEqual([2, 8, 12, 18]);
    expect(parseProgress[parseProgress.length - 1]).toBe(100);
    expect(buildProgress[0]).toBe(1);
    expect(buildProgress[buildProgress.length - 1]).toBe(100);
    // The two ran interleaved on the worker's one thread.
    const replies = made[0].replies.filter((r) => r.kind === 'progress').map((r) => r.id);
    const firstOfBuild = replies.indexOf(replies[replies.length - 1]);
    expect(replies.slice(firstOfBuild).some((id) => id !== replies[replies.length - 1])).toBe(true);
  });
});
