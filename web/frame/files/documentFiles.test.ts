import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { callsOf, DOCUMENTS, freshPage, settingsOf } from '../testing/setup';
import { setHostBridge } from '../../host';
import type { FakeHost } from '../../host/testing/fakeHost';
import {
  packageBytes,
  packageWithBadEntries,
  packageWithManifest,
  packageWithoutShow,
  readPackageBytes,
  type InProcessWorker,
} from '../testing/inProcessWorker';
import { jpeg, makeShow, noisePhoto, setTitle } from '../testing/fixtures';
import type { ShowPackage } from '../deps/model';
import {
  defaultSaveFolder,
  defaultSavePath,
  pickDocumentSavePath,
  readDocumentFile,
  rememberSaveFolder,
  writeDocumentFile,
} from './documentFiles';

let host: FakeHost;
let worker: InProcessWorker;
const doc = `${DOCUMENTS}/Hamlet.tessary`;

beforeEach(() => {
  ({ host, worker } = freshPage());
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-03-02T10:00:00.000Z'));
});
afterEach(() => vi.useRealTimers());

const titleIn = async (bytes: Uint8Array | undefined) => (await readPackageBytes(bytes)).show.title;
const leftovers = () => [...host.files.keys()].filter((p) => p.includes('.tmp-'));

describe('writeDocumentFile', () => {
  it('makes no backup for a new file, one backup of the first version, and leaves no temporary file', async () => {
    const first = makeShow();
    await writeDocumentFile(doc, first);
    expect(host.files.has(`${doc}.bak`)).toBe(false);
    await writeDocumentFile(doc, setTitle('second')(first));
    expect(await titleIn(host.files.get(`${doc}.bak`))).toBe('Hamlet');
    await writeDocumentFile(doc, setTitle('third')(first));
    expect(await titleIn(host.files.get(`${doc}.bak`))).toBe('Hamlet');
    expect(await titleIn(host.files.get(doc))).toBe('third');
    expect(leftovers()).toEqual([]);
    expect(settingsOf(host).get('recentFiles')).toEqual([doc]);
  });

  it('backs up an existing file once per path per run', async () => {
    host.files.set(doc, await packageBytes(makeShow({ show: { title: 'on disk' } })));
    await writeDocumentFile(doc, makeShow());
    await writeDocumentFile(doc, setTitle('later')(makeShow()));
    expect(await titleIn(host.files.get(`${doc}.bak`))).toBe('on disk');
    expect(callsOf(host, 'file_copy')).toHaveLength(1);
  });

  it('writes through "<path>.tmp-<ms>" renamed over the target', async () => {
    await writeDocumentFile(doc, makeShow());
    const tmp = `${doc}.tmp-${Date.parse('2026-03-02T10:00:00.000Z')}`;
    expect(callsOf(host, 'file_write')[0].args).toEqual({ path: tmp });
    expect(callsOf(host, 'file_rename')[0].args).toEqual({ from: tmp, to: doc });
  });

  it('gives a document whose name leaves no room a hidden temporary file and a backup that fit beside it', async () => {
    const name = `${'ж'.repeat(123)}x.tessary`;
    const long = `${DOCUMENTS}/${name}`;
    const bytes = (n: string) => new TextEncoder().encode(n).length;
    expect(bytes(name)).toBe(255);
    host.putFile(long, await packageBytes(makeShow({ show: { title: 'on disk' } })));
    await writeDocumentFile(long, makeShow());
    const tmp = callsOf(host, 'file_write')[0].args.path as string;
    const bak = callsOf(host, 'file_copy')[0].args.to as string;
    for (const made of [tmp, bak]) {
      expect(made.startsWith(`${DOCUMENTS}/`)).toBe(true);
      expect(bytes(made.slice(DOCUMENTS.length + 1))).toBeLessThanOrEqual(255);
    }
    expect(callsOf(host, 'file_rename')[0].args).toEqual({ from: tmp, to: long });
    expect(await titleIn(host.files.get(bak))).toBe('on disk');
    expect(await titleIn(host.files.get(long))).toBe('Hamlet');
    expect(leftovers()).toEqual([]);
  });

  it.each([
    ['through the temporary file', false],
    ['in place, when the temporary file is refused', true],
  ])('hands the host the very buffer the worker moved to the page, %s', async (_, refused) => {
    const target = refused ? '/mnt/shows/Act1.tessary' : doc;
    if (refused) {
      host.putFile(target, await packageBytes(makeShow({ show: { title: 'old' } })));
      host.allowFile(target);
    }
    const bodies: unknown[] = [];
    const base = host.bridge();
    setHostBridge({
      ...base,
      invokeBinary: (cmd: string, args?: Record<string, unknown>, body?: BodyInit | null) => {
        if (cmd.endsWith('file_write')) bodies.push(body);
        return base.invokeBinary(cmd, args, body);
      },
    });
    await writeDocumentFile(target, makeShow());
    const built = worker.replies.find((r) => r.kind === 'built')!.buffer as ArrayBuffer;
    expect(built).toBeInstanceOf(ArrayBuffer);
    expect(bodies.at(-1)).toBe(built);
    expect(host.files.get(target)!.byteLength).toBe(built.byteLength);
  });

  it('a failed rename removes the temporary file and keeps the old content', async () => {
    await writeDocumentFile(doc, makeShow());
    host.fail('file_rename', 'rename refused by system');
    await expect(writeDocumentFile(doc, setTitle('new')(makeShow()))).rejects.toThrow('rename refused by system');
    expect(await titleIn(host.files.get(doc))).toBe('Hamlet');
    expect(leftovers()).toEqual([]);
  });

  it('a refused temporary file beside a chosen document writes in place, without backup', async () => {
    const outside = '/mnt/shows/Act1.tessary';
    host.putFile(outside, await packageBytes(makeShow({ show: { title: 'old' } })));
    host.allowFile(outside);
    await writeDocumentFile(outside, makeShow());
    expect(await titleIn(host.files.get(outside))).toBe('Hamlet');
    expect(host.files.has(`${outside}.bak`)).toBe(false);
    expect(leftovers()).toEqual([]);
  });

  it('asks for the backup as another name of the file, which is made a copy of its own before the document is written in place', async () => {
    const outside = '/mnt/shows/Act1.tessary';
    host.putFile(outside, await packageBytes(makeShow({ show: { title: 'old' } })));
    host.allowFile(outside);
    host.allowFile(`${outside}.bak`);
    await writeDocumentFile(outside, makeShow());
    expect(callsOf(host, 'file_copy').map((c) => c.args)).toEqual([
      { from: outside, to: `${outside}.bak`, link: true },
      { from: outside, to: `${outside}.bak` },
    ]);
    expect(await titleIn(host.files.get(`${outside}.bak`))).toBe('old');
    expect(await titleIn(host.files.get(outside))).toBe('Hamlet');
    // Once the document is its own file again, the backup is left alone.
    await writeDocumentFile(outside, setTitle('later')(makeShow()));
    expect(callsOf(host, 'file_copy')).toHaveLength(2);
  });

  it('a temporary write that fails for any other reason leaves the target whole and fails', async () => {
    await writeDocumentFile(doc, makeShow());
    host.fail('file_write', 'No space left on device', Infinity, (a) => String(a.path).includes('.tmp-'));
    await expect(writeDocumentFile(doc, setTitle('new')(makeShow()))).rejects.toThrow('No space left on device');
    expect(await titleIn(host.files.get(doc))).toBe('Hamlet');
    expect(callsOf(host, 'file_write').filter((c) => c.args.path === doc)).toEqual([]);
  });

  it('a failed temporary write is told of the document, not of its temporary name', async () => {
    const tmp = `${doc}.tmp-${Date.now()}`;
    host.fail('file_write', `cannot write ${tmp}: this disk does not allow the characters : in file names`, 1);
    await expect(writeDocumentFile(doc, makeShow())).rejects.toBe(`cannot write ${doc}: this disk does not allow the characters : in file names`);
    expect(leftovers()).toEqual([]);
  });

  it('a failing existence test fails before anything is written', async () => {
    host.fail('file_exists', 'exists failed', Infinity, (a) => a.path === doc);
    await expect(writeDocumentFile(doc, makeShow())).rejects.toThrow('exists failed');
    expect(callsOf(host, 'file_write')).toHaveLength(0);
  });

  it('a failed backup copy is silent and tried again on the next save', async () => {
    await writeDocumentFile(doc, makeShow());
    host.fail('file_copy', 'copy failed', 1);
    await writeDocumentFile(doc, setTitle('b')(makeShow()));
    expect(host.files.has(`${doc}.bak`)).toBe(false);
    await writeDocumentFile(doc, setTitle('c')(makeShow()));
    expect(await titleIn(host.files.get(`${doc}.bak`))).toBe('b');
  });

  it('a build failure writes nothing', async () => {
    worker.failNext('build', 'archive writer failed');
    await expect(writeDocumentFile(doc, makeShow())).rejects.toThrow('archive writer failed');
    expect(callsOf(host, 'file_write')).toHaveLength(0);
  });

  it('a failed recent-files update does not fail a save that is on disk', async () => {
    host.fail('settings_set', 'settings broken', Infinity, (a) => a.key === 'recentFiles');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await expect(writeDocumentFile(doc, makeShow())).resolves.toBeUndefined();
    expect(await titleIn(host.files.get(doc))).toBe('Hamlet');
    expect(warn).toHaveBeenCalled();
    warn.mockRestore();
  });
});

describe('crash safety of a save', () => {
  const same = (a: Uint8Array | undefined, b: Uint8Array | undefined) =>
    !!a && !!b && a.length === b.length && a.every((x, i) => x === b[i]);

  it('between any two host calls the document on disk is the old or the new one, whole', async () => {
    const old = await packageBytes(makeShow({ show: { title: 'old' } }));
    host.putFile(doc, old);
    const onDisk: (Uint8Array | undefined)[] = [];
    const base = host.bridge();
    setHostBridge({
      ...base,
      invoke: (cmd: string, args?: Record<string, unknown>) => (onDisk.push(host.files.get(doc)), base.invoke(cmd, args)),
      invokeBinary: (cmd: string, args?: Record<string, unknown>, body?: BodyInit | null) =>
        (onDisk.push(host.files.get(doc)), base.invokeBinary(cmd, args, body)),
    });
    await writeDocumentFile(doc, makeShow({ show: { title: 'new' } }));
    const now = host.files.get(doc);
    onDisk.push(now);
    expect(await titleIn(now)).toBe('new');
    expect(onDisk.length).toBeGreaterThan(4);
    expect(onDisk.filter((b) => !same(b, old) && !same(b, now))).toEqual([]);
    expect(same(host.files.get(`${doc}.bak`), old)).toBe(true);
  });
});

describe('photos the document file already holds', () => {
  const withPhotos = (seed = 1) =>
    makeShow({
      fixtures: [
        { id: 'fx1', channel: '1', photos: [noisePhoto(40000, seed), noisePhoto(30000, seed + 1)] },
        { id: 'fx2', channel: '2', photos: [null, noisePhoto(50000, seed + 2)] },
      ],
    });
  // Compared as one hex string per photo: an element-wise compare of large arrays is slow.
  const hex = (b: Uint8Array | ArrayBuffer | undefined) => Buffer.from(b instanceof ArrayBuffer ? new Uint8Array(b) : (b ?? new Uint8Array(0))).toString('hex');
  const photoBytes = async (pkg: ShowPackage) =>
    Promise.all(
      pkg.fixtures.flatMap((f) => f.photos.filter((p) => p !== null)).map(async (p) => hex(await (p as { blob: Blob }).blob.arrayBuffer())),
    );
  const writes = () => callsOf(host, 'file_write');

  it('are copied by the host from the file the show was read from, then from the file saved', async () => {
    host.files.set(doc, await packageBytes(withPhotos()));
    const opened = await readDocumentFile(doc);
    await writeDocumentFile(doc, setTitle('second')(opened));
    expect(writes()[0].args.from).toBe(doc);
    expect(writes()[0].body!.length).toBeLessThan(5000);
    // The same bytes as a package built whole.
    expect(hex(host.files.get(doc)) === hex(await packageBytes(setTitle('second')(withPhotos())))).toBe(true);
    await writeDocumentFile(doc, setTitle('third')(opened));
    expect(writes()[1].args.from).toBe(doc);
    expect(writes()[1].body!.length).toBeLessThan(5000);
    const saved = await readPackageBytes(host.files.get(doc));
    expect(saved.show.title).toBe('third');
    expect((await photoBytes(saved)).join() === (await photoBytes(withPhotos())).join()).toBe(true);
    expect(await titleIn(host.files.get(`${doc}.bak`))).toBe('Hamlet');
    expect(leftovers()).toEqual([]);
  });

  it('are posted to the packing worker as their sizes only, not their bytes', async () => {
    host.files.set(doc, await packageBytes(withPhotos()));
    const opened = await readDocumentFile(doc);
    await writeDocumentFile(doc, setTitle('second')(opened));
    const posted = worker.built.at(-1)!.fixtures.flatMap((f) => f.photos.filter((p) => p !== null)) as { blob: unknown }[];
    expect(posted.map((p) => p.blob instanceof Blob)).toEqual([false, false, false]);
    expect(posted.map((p) => p.blob)).toEqual([40000, 30000, 50000].map((size) => ({ storedBytes: size, type: 'image/jpeg' })));
    expect(writes()[0].args.from).toBe(doc);
  });

  it('are posted again with their bytes when the build needs them: a new first photo that deflates', async () => {
    host.files.set(doc, await packageBytes(withPhotos()));
    const opened = await readDocumentFile(doc);
    const text = new TextEncoder().encode('a plain picture '.repeat(2000));
    const added = { base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([text], { type: 'image/jpeg' }) };
    const copy = `${DOCUMENTS}/Copy.tessary`;
    await writeDocumentFile(copy, { ...opened, show: { ...opened.show, photos: [added, null, null, null, null, null] } });
    const [marked, whole] = worker.built;
    expect(worker.built).toHaveLength(2);
    expect(marked.fixtures[0].photos[0]!.blob instanceof Blob).toBe(false);
    // Each photo's own bytes, not the whole file they are a view of.
    const again = whole.fixtures[0].photos[0]!.bytes!;
    expect([again.byteLength, again.buffer.byteLength]).toEqual([40000, 40000]);
    const refused = worker.replies.find((r) => r.kind === 'error');
    expect(refused).toMatchObject({ wantsBytes: true });
    expect(String(refused!.message)).toContain('were not posted');
    const saved = await readPackageBytes(host.files.get(copy));
    expect((await photoBytes(saved)).join() === (await photoBytes(withPhotos())).join()).toBe(true);
    expect(hex(await (saved.show.photos[0] as { blob: Blob }).blob.arrayBuffer()) === hex(text)).toBe(true);
  });

  it('are copied into a new file by SAVE AS, and a photo added since travels as bytes', async () => {
    host.files.set(doc, await packageBytes(withPhotos()));
    const opened = await readDocumentFile(doc);
    const added = noisePhoto(20000, 9);
    const copy = `${DOCUMENTS}/Copy.tessary`;
    await writeDocumentFile(copy, { ...opened, show: { ...opened.show, photos: [added, null, null, null, null, null] } });
    expect(writes()[0].args.from).toBe(doc);
    expect(writes()[0].body!.length).toBeGreaterThan(20000);
    const saved = await readPackageBytes(host.files.get(copy));
    expect((await photoBytes(saved)).join() === (await photoBytes(withPhotos())).join()).toBe(true);
    expect(hex(await (saved.show.photos[0] as { blob: Blob }).blob.arrayBuffer()) === hex(await added.blob.arrayBuffer())).toBe(true);
  });

  it('when the file no longer holds them, are written by the page from the bytes it read, none posted to the worker', async () => {
    host.files.set(doc, await packageBytes(withPhotos()));
    const opened = await readDocumentFile(doc);
    host.files.set(doc, await packageBytes(withPhotos(7)));
    await writeDocumentFile(doc, setTitle('mine')(opened));
    const whole = worker.built.at(-1)!.fixtures.flatMap((f) => f.photos.filter((p) => p !== null)) as { blob: unknown; bytes?: unknown }[];
    expect(whole.map((p) => [p.blob, p.bytes])).toEqual([40000, 30000, 50000].map((size) => [{ storedBytes: size, type: 'image/jpeg', held: true }, undefined]));
    // The last write carries the package's own bytes and the photos, no range of any file.
    const last = writes().at(-1)!;
    expect(last.args.from).toBeUndefined();
    expect(last.body!.length).toBe(host.files.get(doc)!.length);
    expect((await photoBytes(await readPackageBytes(host.files.get(doc)))).join() === (await photoBytes(withPhotos())).join()).toBe(true);
  });

  // With the files each write copied from: a file that is gone is not tried, one that fails is tried first.
  const sourceGoes: [string, () => Promise<void>, (string | undefined)[]][] = [
    // Another program put other photos of the same sizes in their places.
    ['holds other photos', async () => void host.files.set(doc, await packageBytes(withPhotos(7))), [doc, undefined]],
    ['was deleted', async () => void host.files.delete(doc), [undefined]],
    [
      'went with its folder, renamed',
      async () => {
        host.putFile(`${DOCUMENTS}/Moved/Hamlet.tessary`, host.files.get(doc)!);
        host.files.delete(doc);
      },
      [undefined],
    ],
    // As the shell says it when a disk goes while its photos are copied.
    [
      'cannot be read any more',
      async () => host.fail('file_write', `cannot write a.tmp-1: the bytes of ${doc} cannot be copied: Input/output error`, 1, (a) => a.from === doc),
      [doc, undefined],
    ],
  ];
  it.each(sourceGoes.flatMap(([what, go, from]) => [doc, `${DOCUMENTS}/Elsewhere.tessary`].map((to) => [what, to, go, from] as const)))(
    'are written from the bytes the page holds when the file they lie in %s (saved to %s), and nothing is lost',
    async (_what, to, go, from) => {
      host.files.set(doc, await packageBytes(withPhotos()));
      const opened = await readDocumentFile(doc);
      await go();
      await writeDocumentFile(to, setTitle('mine')(opened));
      expect(writes().map((w) => w.args.from)).toEqual(from);
      const saved = await readPackageBytes(host.files.get(to));
      expect(saved.show.title).toBe('mine');
      expect((await photoBytes(saved)).join() === (await photoBytes(withPhotos())).join()).toBe(true);
      expect(leftovers()).toEqual([]);
      // The next save copies from the file just written.
      await writeDocumentFile(to, setTitle('again')(opened));
      expect(writes().at(-1)!.args.from).toBe(to);
    },
  );

  it('are written whole, in place, when the temporary file beside the document is refused', async () => {
    const outside = '/mnt/shows/Act1.tessary';
    host.putFile(outside, await packageBytes(withPhotos()));
    host.allowFile(outside);
    const opened = await readDocumentFile(outside);
    await writeDocumentFile(outside, setTitle('in place')(opened));
    expect(writes().at(-1)!.args).toEqual({ path: outside });
    const saved = await readPackageBytes(host.files.get(outside));
    expect(saved.show.title).toBe('in place');
    expect((await photoBytes(saved)).join() === (await photoBytes(withPhotos())).join()).toBe(true);
  });

  it('a full disk fails the save with its reason and leaves the document whole', async () => {
    const old = await packageBytes(withPhotos());
    host.files.set(doc, old);
    const opened = await readDocumentFile(doc);
    host.fail('file_write', `cannot write ${doc}.tmp-1: No space left on device`, Infinity, (a) => String(a.path).includes('.tmp-'));
    await expect(writeDocumentFile(doc, setTitle('new')(opened))).rejects.toThrow('No space left on device');
    expect(hex(host.files.get(doc)) === hex(old)).toBe(true);
    expect(leftovers()).toEqual([]);
  });
});

describe('readDocumentFile', () => {
  it('hands the worker a buffer of its own and adds the path after it parsed', async () => {
    host.files.set(doc, await packageBytes(makeShow()));
    const progress: number[] = [];
    const pkg = await readDocumentFile(doc, (p) => progress.push(p));
    expect(pkg.show.title).toBe('Hamlet');
    expect(worker.requests[0].buffer!.byteLength).toBe(host.files.get(doc)!.byteLength);
    expect(progress).toEqual([2, 8, 12, 18, 100, 100]);
    expect(settingsOf(host).get('recentFiles')).toEqual([doc]);
  });

  it('a file that fails to parse is not added to the recent files', async () => {
    host.files.set(doc, packageWithoutShow());
    await expect(readDocumentFile(doc)).rejects.toThrow('Package is missing show.json');
    host.files.set(doc, new TextEncoder().encode('not a package'));
    await expect(readDocumentFile(doc)).rejects.toThrow();
    expect(settingsOf(host).has('recentFiles')).toBe(false);
  });

  it('a failed recent-files update does not fail an open', async () => {
    host.files.set(doc, await packageBytes(makeShow()));
    host.fail('settings_open', 'settings broken');
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await expect(readDocumentFile(doc)).resolves.toMatchObject({ show: { title: 'Hamlet' } });
    vi.mocked(console.warn).mockRestore();
  });

  it('tells of listed photos the file lacks, and still gives the document', async () => {
    const pkg = makeShow({ presets: [{ id: 'pre1', number: '4', photos: [null, jpeg(8), jpeg(9), null, null, null] }] });
    host.files.set(doc, await packageWithBadEntries(pkg, { drop: ['presetphoto/preset_0_photo3.jpg'] }));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const told: unknown[] = [];
    const read = await readDocumentFile(doc, undefined, undefined, (m) => told.push(...m));
    expect(told).toEqual([{ entry: 'presetphoto/preset_0_photo3.jpg', section: 'presets', index: 0, slot: 3 }]);
    expect(read.presets[0].photos[1]?.bytes?.byteLength).toBe(8);
    expect(settingsOf(host).get('recentFiles')).toEqual([doc]);
    warn.mockRestore();
  });

  it('reports the newer format', async () => {
    host.files.set(doc, await packageWithManifest(makeShow(), { formatVersion: 12 }));
    const versions: number[] = [];
    await readDocumentFile(doc, undefined, (v) => versions.push(v));
    expect(versions).toEqual([12]);
  });
});

describe('save folder', () => {
  it('proposes the last chosen folder, else Documents', async () => {
    expect(await defaultSavePath('x.tessary')).toBe(`${DOCUMENTS}/x.tessary`);
    host.saveDialogAnswers.push('/home/u/Shows/Act1.tessary');
    expect(await pickDocumentSavePath('Act1.tessary')).toBe('/home/u/Shows/Act1.tessary');
    await vi.waitFor(() => expect(settingsOf(host).get('lastSaveDir')).toBe('/home/u/Shows'));
    expect(await defaultSaveFolder()).toBe('/home/u/Shows');
  });

  it('uses the QUORVANE subfolder of a Windows Documents folder only when it exists', async () => {
    ({ host } = freshPage({ folders: { documents: 'C:\\Users\\ann\\Documents' } }));
    expect(await defaultSaveFolder()).toBe('C:\\Users\\ann\\Documents');
    host.addDirWithParents('C:\\Users\\ann\\Documents/QUORVANE');
    expect(await defaultSaveFolder()).toBe('C:\\Users\\ann\\Documents/QUORVANE');
    expect(await defaultSavePath('a.tessary')).toBe('C:\\Users\\ann\\Documents/QUORVANE/a.tessary');
  });

  it('a Documents folder the system does not report gives the bare name', async () => {
    ({ host } = freshPage({ folders: { documents: null } }));
    expect(await defaultSaveFolder()).toBeNull();
    expect(await defaultSavePath('a.tessary')).toBe('a.tessary');
  });

  it('remembers the folder of a chosen path; a bare name stores nothing', async () => {
    await rememberSaveFolder('C:\\Shows\\Act1.tessary');
    expect(settingsOf(host).get('lastSaveDir')).toBe('C:\\Shows');
    settingsOf(host).delete('lastSaveDir');
    await rememberSaveFolder('Act1.tessary');
    expect(settingsOf(host).has('lastSaveDir')).toBe(false);
  });

  it('a cancelled or empty dialog answer is no path', async () => {
    host.saveDialogAnswers.push(null, '');
    expect(await pickDocumentSavePath('a.tessary')).toBeNull();
    expect(await pickDocumentSavePath('a.tessary')).toBeNull();
  });
});
