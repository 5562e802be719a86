// SAVE of a large show through the real program: the show file is opened at
// start, its title typed into the editor and SAVE pressed; a SAVE lasts from
// the click, as the page receives it, until the temporary file has been
// renamed over the document. The click's own time is WebDriver's (its
// requests, the press and release sent one by one, about 20–150 ms), not the
// program's, and the durable copy beside it pays nothing alike; the time from
// the driver's press is printed as well. Each road's floor is a durable copy
// of the same file timed in turns with its saves, one beside each, the order
// swapped each round: the disk's speed drifts over the minutes a run takes.
// Beside them `cp` of the same file, and, inside the page, the write path's
// two halves on their own: the packing worker's build of a show of the same
// photos, and the host's file_write and file_rename of the built bytes
// through the command channel.
import { copyFileSync, existsSync, linkSync, renameSync, rmSync, statSync, watch, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { basename, join } from 'node:path';
import { cpTimes, durableCopyTimes, fsyncPath, list, median, MIB } from './measure';
import { removeFolders, sleep, startApp, type RunningApp } from '../../tests/e2e/harness';
import { chord, clickOn, KEY, typeKeys } from '../../tests/e2e/input';
import { showFile, userWithDocuments } from '../../tests/e2e/shows';
import { TOURING_PHOTOS, touringShowFile } from '../lib/touringShow';
import { idleStartRss, mib, sampleTreeRss, treeByProcess } from '../lib/treeMemory';

/** Now, in ms since the epoch: comparable with the page's `performance.timeOrigin + performance.now()`. */
const epochNow = () => performance.timeOrigin + performance.now();

/**
 * Types a title and presses SAVE; resolves with the times (ms after the click
 * as the page received it) of the temporary file and the rename, and the
 * rename's time after the driver's press. With `answer`, SAVE asks first (the
 * file changed on disk) and the clock starts at the click on that answer.
 */
async function timedSave(
  app: RunningApp,
  folder: string,
  path: string,
  title: string,
  answer?: string,
): Promise<{ total: number; tmp: number; fromPress: number }> {
  const target = basename(path);
  let tmpAt = 0;
  let renamedAt = 0;
  const watcher = watch(folder, (_, name) => {
    if (!name) return;
    if (!tmpAt && name.includes('.tmp-')) tmpAt = epochNow();
    else if (tmpAt && !renamedAt && name === target) renamedAt = epochNow();
  });
  // The title typed as a user does; the clock starts at the click on SAVE.
  await clickOn(app, 'input.qvn-show-title');
  await chord(app, [KEY.control], 'a');
  await typeKeys(app, title, KEY.tab);
  await app.waitFor((t: string) => document.querySelector<HTMLInputElement>('input.qvn-show-title')?.value === t, {}, title);
  // The click's time as the event's own stamp (taken when the release was made, before the page was free to handle it).
  await app.run(() => {
    const w = window as unknown as { __qvnBenchClickAt: number | null };
    w.__qvnBenchClickAt = null;
    window.addEventListener('click', (e) => (w.__qvnBenchClickAt = performance.timeOrigin + e.timeStamp), { capture: true, once: true });
    return null;
  });
  // A file that is gone has no inode: any file at the path then is the save's.
  const before = existsSync(path) ? statSync(path).ino : -1;
  if (answer) {
    await clickOn(app, 'button', 'SAVE');
    // The answer's key holds its hint too: it is found by the start of its text and marked for the click.
    await app.waitFor(
      (a: string) => {
        const key = Array.from(document.querySelectorAll('[role="dialog"] button')).find((k) => k.textContent?.startsWith(a));
        key?.setAttribute('data-bench-answer', '');
        return !!key;
      },
      {},
      answer,
    );
    await app.run(() => {
      const w = window as unknown as { __qvnBenchClickAt: number | null };
      w.__qvnBenchClickAt = null;
      window.addEventListener('click', (e) => (w.__qvnBenchClickAt = performance.timeOrigin + e.timeStamp), { capture: true, once: true });
      return null;
    });
  }
  const pressed = epochNow();
  if (answer) await clickOn(app, '[data-bench-answer]');
  else await clickOn(app, 'button', 'SAVE');
  const clicked = epochNow();
  while (!existsSync(path) || statSync(path).ino === before) await sleep(5);
  const replaced = epochNow();
  await app.waitFor(() => !document.querySelector('.qvn-busy'), { timeoutMs: 60000 });
  watcher.close();
  const error = await app.run(() => document.querySelector('.qvn-error-box')?.textContent ?? null);
  if (error) throw new Error(`the save failed: ${error}`);
  const clickAt = await app.run(() => (window as unknown as { __qvnBenchClickAt: number | null }).__qvnBenchClickAt);
  // Both clocks count from the same wall clock; a stamp outside the driver's call means they do not agree here.
  if (typeof clickAt !== 'number' || clickAt < pressed - 2 || clickAt > clicked + 2) {
    throw new Error(`the click's stamp (${clickAt}) lies outside the driver's click (${pressed.toFixed(1)}–${clicked.toFixed(1)})`);
  }
  const end = renamedAt || replaced;
  return { total: end - clickAt, tmp: (tmpAt || replaced) - clickAt, fromPress: end - pressed };
}

/**
 * In the page: starts a packing worker and makes a show of `sizeMb` photos of
 * 1 MiB for it to build, both as new photos and as photos read back from a
 * package (as an opened show holds them).
 */
function preparePagePhases(app: RunningApp, sizeMb: number) {
  return app.run(async (mb: number) => {
    const seen = new Set<string>();
    const queue = Array.from(document.querySelectorAll<HTMLScriptElement>('script[src]')).map((s) => s.src);
    let url: string | null = null;
    while (queue.length > 0 && !url && seen.size < 60) {
      const next = queue.shift()!;
      if (seen.has(next)) continue;
      seen.add(next);
      const text = await (await fetch(next)).text();
      const found = /zipWorker-[\w-]+\.js/.exec(text);
      if (found) url = new URL(found[0], next).href;
      for (const m of text.matchAll(/["'`](?:\.\/|\/assets\/|assets\/)?([\w-]+\.js)["'`]/g)) queue.push(new URL(m[1], next).href);
    }
    if (!url) throw new Error('no packing worker script in the page build');
    const photo = () => {
      const b = new Uint8Array(1024 * 1024);
      for (let i = 0; i < b.length; i += 65536) crypto.getRandomValues(b.subarray(i, i + 65536));
      b.set([0xff, 0xd8, 0xff]);
      return { base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([b], { type: 'image/jpeg' }) };
    };
    const fixtures = Array.from({ length: Math.ceil(mb / 6) }, (_, i) => ({
      id: `fx_${i}`,
      channel: String(i + 1),
      photos: Array.from({ length: 6 }, (_, k) => (i * 6 + k < mb ? photo() : null)),
    }));
    const pkg = { version: 11, show: { title: 'Bench', photos: [null, null, null, null, null, null] }, fixtures, presets: [], cues: [], groups: [] };
    const worker = new Worker(url, { type: 'module' });
    const ask = (request: Record<string, unknown>, transfer: Transferable[] = []) =>
      new Promise<Record<string, unknown>>((done, fail) => {
        worker.onmessage = (e) => {
          if (e.data.id !== request.id || e.data.kind === 'progress') return;
          if (e.data.kind === 'error') fail(new Error(e.data.message));
          else done(e.data);
        };
        worker.postMessage(request, transfer);
      });
    // The same photos as a save of an opened show has them: read from a package, checksums known;
    // each photo's own bytes, as the page posts bytes it holds when their file no longer has them.
    const built = await ask({ id: -1, kind: 'build', pkg });
    const buffer = built.buffer as ArrayBuffer;
    const parsed = await ask({ id: -2, kind: 'parse', buffer }, [buffer]);
    type Held = { photos: ({ bytes?: Uint8Array } | null)[] };
    const own = (r: Held) => ({ ...r, photos: r.photos.map((p) => (p?.bytes ? { ...p, bytes: p.bytes.slice() } : p)) });
    const read = parsed.pkg as { fixtures: Held[] };
    const opened = { pkg: { ...read, fixtures: read.fixtures.map(own) }, photoCrcs: parsed.photoCrcs };
    (window as unknown as { __qvnBench: unknown }).__qvnBench = { worker, fresh: { pkg }, opened, id: 0 };
    return null;
  }, sizeMb);
}

/**
 * In the page: one build by the packing worker of the photos read from a
 * package and one of new photos, then the host's write of the first's bytes
 * to a temporary file and its rename over `target`.
 */
function pagePhaseRound(app: RunningApp, target: string) {
  return app.run(async (to: string) => {
    type Show = { pkg: unknown; photoCrcs?: unknown };
    const bench = (window as unknown as { __qvnBench: { worker: Worker; fresh: Show; opened: Show; id: number } }).__qvnBench;
    const buildOf = async (show: Show) => {
      const id = ++bench.id;
      const t0 = performance.now();
      const buffer = await new Promise<ArrayBuffer>((done, fail) => {
        bench.worker.onmessage = (e) => {
          if (e.data.id !== id || e.data.kind === 'progress') return;
          if (e.data.kind === 'built') done(e.data.buffer);
          else fail(new Error(e.data.message));
        };
        bench.worker.postMessage({ id, kind: 'build', ...show });
      });
      return { buffer, ms: performance.now() - t0 };
    };
    const fresh = await buildOf(bench.fresh);
    const opened = await buildOf(bench.opened);
    const t1 = performance.now();
    const qvn = (window as unknown as { __QVN__: { invoke: (c: string, a: unknown) => Promise<unknown>; invokeBinary: (c: string, a: unknown, b: unknown) => Promise<unknown> } }).__QVN__;
    const tmp = `${to}.tmp-${Date.now()}`;
    await qvn.invokeBinary('plugin:fs|file_write', { path: tmp }, opened.buffer);
    const t2 = performance.now();
    await qvn.invoke('plugin:fs|file_rename', { from: tmp, to });
    const t3 = performance.now();
    return { build: opened.ms, buildFresh: fresh.ms, write: t2 - t1, rename: t3 - t2, bytes: opened.buffer.byteLength };
  }, target);
}

/**
 * In the page, at a smaller size and given per MiB: the first touch of fresh
 * memory (the build fills at least one buffer of the file's size) and the
 * read of a Blob of parts back into bytes (how the packing worker gathers an
 * opened show's photos).
 */
function pageFloors(app: RunningApp, mb: number) {
  return app.run(async (n: number) => {
    const MB = 1024 * 1024;
    let t = performance.now();
    const fresh = new Uint8Array(n * MB);
    fresh.fill(1);
    const fill = (performance.now() - t) / n;
    const parts = Array.from({ length: n }, (_, i) => new Blob([fresh.subarray(i * MB, (i + 1) * MB)]));
    t = performance.now();
    await new Blob(parts).arrayBuffer();
    const blobRead = (performance.now() - t) / n;
    return { fill, blobRead };
  }, mb);
}

/**
 * The touring show opened, then saved `runs` times as a user does; the peak
 * resident memory of the program's process tree through each SAVE, above an
 * idle start of the program.
 */
async function touringSave(runs: number): Promise<void> {
  const idle = await idleStartRss();
  const folders = userWithDocuments();
  const path = join(folders.documents, 'Touring show.tessary');
  const source = await touringShowFile();
  try {
    linkSync(source, path);
  } catch {
    copyFileSync(source, path);
  }
  const bytes = statSync(path).size;
  let app: RunningApp | null = null;
  try {
    app = await startApp({ folders, args: [path] });
    await app.session.setScriptTimeout(600000);
    await app.waitFor(() => !document.querySelector('.qvn-busy') && document.querySelector<HTMLInputElement>('input.qvn-show-title')?.value === 'Touring show', {
      timeoutMs: 120000,
    });
    const pid = app.programPid()!;
    // The first save makes the ".bak" (and leaves the hard link to the cache alone: the file is replaced by a rename).
    await timedSave(app, folders.documents, path, 'Touring show 0');
    const saves: number[] = [];
    const peaks: number[] = [];
    let lastPeak = '';
    let before = '';
    for (let i = 1; i <= runs; i++) {
      await sleep(500);
      before = treeByProcess(pid);
      const memory = sampleTreeRss(pid);
      saves.push((await timedSave(app, folders.documents, path, `Touring show ${i}`)).total);
      peaks.push(memory.stop());
      lastPeak = memory.byProcess();
    }
    // Whether what the saves left is kept or only not yet collected.
    await sleep(20000);
    const rested = treeByProcess(pid);
    const above = median(peaks) - idle;
    console.log(`touring show (${TOURING_PHOTOS} photos), ${(bytes / MIB).toFixed(1)} MiB: SAVE ${median(saves).toFixed(0)} ms ${list(saves)}`);
    console.log(
      `  peak memory of the program's process tree through SAVE: ${mib(median(peaks))}, ${mib(above)} above an idle start (${mib(idle)}) = ${(above / bytes).toFixed(2)}× the file (goal < 2)`,
    );
    // Each save's own peak, in order: a rise from save to save is memory kept, not the save's own.
    console.log(`    each SAVE's peak above the idle start, in order: ${peaks.map((p) => (p - idle) / MIB).map((m) => m.toFixed(0)).join(', ')} MiB`);
    console.log(`    by process at the last peak: ${lastPeak}; before the last SAVE: ${before}; 20 s after it: ${rested}`);
  } finally {
    await app?.close();
    removeFolders(folders);
  }
}

export async function run(options: { sizeMb: number; runs: number }): Promise<void> {
  const { sizeMb, runs } = options;
  console.log(`load average at the start ${loadavg().map((l) => l.toFixed(2)).join(', ')}`);
  await touringSave(runs);
  const folders = userWithDocuments();
  const { documents } = folders;
  const path = join(documents, 'Bench show.tessary');
  writeFileSync(path, await showFile('Bench show', sizeMb, MIB));
  const bytes = statSync(path).size;
  let app: RunningApp | null = null;
  try {
    app = await startApp({ folders, args: [path] });
    await app.session.setScriptTimeout(600000);
    await app.waitFor(() => !document.querySelector('.qvn-busy') && document.querySelector<HTMLInputElement>('input.qvn-show-title')?.value === 'Bench show', {
      timeoutMs: 120000,
    });
    // The first save makes the run's one ".bak"; the saves after it are measured.
    const first = await timedSave(app, documents, path, 'Bench show 0');
    const saves: { total: number; tmp: number; fromPress: number }[] = [];
    const durable: number[] = [];
    const running = app;
    /** Round `i`'s save with a durable copy into `floor` beside it: the copy first in odd rounds, after it in even ones. */
    const inTurns = async <T>(i: number, floor: number[], save: () => Promise<T>): Promise<T> => {
      if (i % 2) floor.push(durableCopyTimes(path, 1)[0]);
      const done = await save();
      if (!(i % 2)) floor.push(durableCopyTimes(path, 1)[0]);
      return done;
    };
    for (let i = 1; i <= runs; i++) saves.push(await inTurns(i, durable, () => timedSave(running, documents, path, `Bench show ${i}`)));
    await preparePagePhases(app, sizeMb);
    const target = join(documents, 'phases.tessary');
    // The first round makes the target; the ones after it replace it, as a save does.
    await pagePhaseRound(app, target);
    const rounds: { build: number; buildFresh: number; write: number; rename: number; bytes: number }[] = [];
    for (let i = 0; i < runs; i++) rounds.push(await pagePhaseRound(app, target));
    const phases = {
      build: rounds.map((r) => r.build),
      buildFresh: rounds.map((r) => r.buildFresh),
      write: rounds.map((r) => r.write),
      rename: rounds.map((r) => r.rename),
      bytes: rounds[0].bytes,
    };

    // The roads a save takes when its file is gone, or was replaced by another program (asked first: SAVE ANYWAY).
    const gone: number[] = [];
    const replaced: number[] = [];
    const durableGone: number[] = [];
    const durableReplaced: number[] = [];
    for (let i = 1; i <= runs; i++) {
      // The copy is of the file before it goes, or of the one the save made.
      const saved = await inTurns(i, durableGone, () => {
        rmSync(path);
        return timedSave(running, documents, path, `Bench show gone ${i}`);
      });
      gone.push(saved.total);
      // The other program saves as a program does: its file on disk, then renamed into place.
      const other = `${path}.other`;
      copyFileSync(path, other);
      fsyncPath(other);
      renameSync(other, path);
      fsyncPath(documents);
      replaced.push((await inTurns(i, durableReplaced, () => timedSave(running, documents, path, `Bench show replaced ${i}`, 'SAVE ANYWAY'))).total);
    }
    const floors = await pageFloors(app, 32);
    const copies = cpTimes(path, runs);
    const s = median(saves.map((x) => x.total));
    const c = median(copies);
    console.log(`show file: ${(bytes / MIB).toFixed(1)} MiB, ${runs} runs each (medians), through the real program`);
    console.log(`SAVE (click to rename):      ${s.toFixed(0)} ms   ${list(saves.map((x) => x.total))}`);
    console.log(`  from the driver's press:   ${median(saves.map((x) => x.fromPress)).toFixed(0)} ms   ${list(saves.map((x) => x.fromPress))}`);
    console.log(`cp of the same file:         ${c.toFixed(0)} ms   ${list(copies)}`);
    console.log(`durable copy (cp + fsyncs):  ${median(durable).toFixed(0)} ms   ${list(durable)} (in turns with the saves)`);
    console.log(`ratio SAVE / cp: ${(s / c).toFixed(2)}   (goal ≤ 2.0)`);
    console.log(`ratio SAVE / durable copy: ${(s / median(durable)).toFixed(2)}   (goal ≤ 1.5)`);
    const road = (what: string, xs: number[], floor: number[]) =>
      console.log(
        `${what}: ${median(xs).toFixed(0)} ms   ${list(xs)}; durable copy in turns ${median(floor).toFixed(0)} ms ${list(floor)}; ratio ${(median(xs) / median(floor)).toFixed(2)}   (goal ≤ 1.5)`,
      );
    road('SAVE of a file that is gone', gone, durableGone);
    road('SAVE over a file another program replaced, from SAVE ANYWAY', replaced, durableReplaced);
    console.log(`  click to temporary file:   ${median(saves.map((x) => x.tmp)).toFixed(0)} ms (page, packing worker build, hand-over)`);
    console.log(`  temporary file to rename:  ${median(saves.map((x) => x.total - x.tmp)).toFixed(0)} ms (host write and rename)`);
    console.log(`  the save that made the ".bak": ${first.total.toFixed(0)} ms`);
    console.log(`  in the page, ${(phases.bytes / MIB).toFixed(1)} MiB built and written without the store:`);
    console.log(`    packing worker build       ${median(phases.build).toFixed(0)} ms   ${list(phases.build)} (photos read from a package, posted as their own bytes: the whole package built)`);
    console.log(`    the same, new photos       ${median(phases.buildFresh).toFixed(0)} ms   ${list(phases.buildFresh)} (never read: each one read and checksummed)`);
    console.log(`    file_write of the bytes    ${median(phases.write).toFixed(0)} ms   ${list(phases.write)}`);
    console.log(`    file_rename over the file  ${median(phases.rename).toFixed(0)} ms   ${list(phases.rename)}`);
    const mib = bytes / MIB;
    console.log(`  floors in the page here, for the file's size (measured on 32 MiB):`);
    console.log(`    first touch of a fresh buffer  ${(floors.fill * mib).toFixed(0)} ms (cp touches no new memory)`);
    console.log(`    a Blob of parts read as bytes  ${(floors.blobRead * mib).toFixed(0)} ms`);
    console.log(`    durable copy + one fresh buffer, over the durable copy: ${((median(durable) + floors.fill * mib) / median(durable)).toFixed(2)}`);
    console.log(`load average at the end ${loadavg().map((l) => l.toFixed(2)).join(', ')}`);
  } finally {
    await app?.close();
    removeFolders(folders);
  }
}
