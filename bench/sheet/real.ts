// EXPORT HTML and PRINT through the real program: the editor's keys, the
// export dialog and the system save dialog (answered with xdotool). The large
// show is the touring show of bench/lib (2,000 fixtures, 1,200 real JPEGs);
// beside each figure the peak resident memory of the program's process tree
// (the print window's web process included) above an idle start.
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, existsSync, linkSync, rmSync, statSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { removeFolders, sleep, startApp, type PageWindow, type RunningApp } from '../../tests/e2e/harness';
import { clickOn } from '../../tests/e2e/input';
import { userWithDocuments } from '../../tests/e2e/shows';
import { median } from '../lib/stats.mjs';
import { TOURING_FIXTURES, TOURING_PHOTOS, touringShowFile } from '../lib/touringShow';
import { idleStartRss, mib, sampleTreeRss, treeByProcess } from '../lib/treeMemory';

const MIB = 1024 * 1024;

/** The touring show in the user's Documents (a hard link to the cached file where it can be). */
export async function touringShowIn(documents: string): Promise<string> {
  const path = join(documents, 'bench.tessary');
  const source = await touringShowFile();
  try {
    linkSync(source, path);
  } catch {
    copyFileSync(source, path);
  }
  return path;
}

const xdo = (app: RunningApp, ...args: string[]) =>
  execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 }).toString().trim();

const load = () => loadavg().map((l) => l.toFixed(2)).join(', ');

/** The process tree's memory as the save dialog of the last EXPORT HTML came up. */
let withDialogUp = '';

/** Waits until the file exists and its size has not changed for `quietMs`; the time of its last change. */
async function writtenAt(path: string, quietMs = 600, timeoutMs = 300000): Promise<number> {
  const until = performance.now() + timeoutMs;
  let size = -1;
  let changed = 0;
  for (;;) {
    const now = performance.now();
    const s = existsSync(path) ? statSync(path).size : -1;
    if (s !== size) {
      size = s;
      changed = now;
    } else if (s > 0 && now - changed > quietMs) return changed;
    if (now > until) throw new Error(`${path} was not written`);
    await sleep(10);
  }
}

/** xdotool's search fails outright when a window vanishes mid-walk (BadWindow): ask again. */
async function findWindow(app: RunningApp, name: string, timeoutMs = 60000): Promise<string> {
  const until = performance.now() + timeoutMs;
  for (;;) {
    try {
      const found = xdo(app, 'search', '--onlyvisible', '--name', name).split('\n')[0];
      if (found) return found;
    } catch {
      // not there yet, or a window went away during the search
    }
    if (performance.now() > until) throw new Error(`no window named ${name}`);
    await sleep(50);
  }
}

export async function openExportDialog(app: RunningApp, key: 'EXPORT HTML' | 'PRINT'): Promise<void> {
  await clickOn(app, 'button', key);
  await app.waitFor(() => document.querySelector('[role="dialog"]') !== null, { timeoutMs: 20000 });
}

/** The time the window is unmapped or destroyed, as X reports it to xev. */
function watchClose(app: RunningApp, window: string): { closed: Promise<number>; stop: () => void } {
  const xev = spawn('xev', ['-id', window, '-event', 'structure'], { env: { ...process.env, DISPLAY: app.display }, stdio: ['ignore', 'pipe', 'ignore'] });
  const closed = new Promise<number>((resolve) => {
    xev.stdout.on('data', (chunk: Buffer) => {
      if (/UnmapNotify|DestroyNotify/.test(chunk.toString())) resolve(performance.now());
    });
  });
  return { closed, stop: () => xev.kill() };
}

/**
 * One EXPORT HTML to `path`: ms from the save dialog's answer (its window
 * closing) to the file written, and from the Return key, which adds the
 * dialog's own handling of the key.
 */
export async function timedExport(app: RunningApp, path: string): Promise<{ answered: number; keyed: number }> {
  rmSync(path, { force: true });
  await openExportDialog(app, 'EXPORT HTML');
  await clickOn(app, '[role="dialog"] button', 'EXPORT HTML');
  const dialog = await findWindow(app, '^Save File$');
  xdo(app, 'windowactivate', '--sync', dialog);
  const close = watchClose(app, dialog);
  try {
    await sleep(300);
    withDialogUp = treeByProcess(app.programPid()!);
    xdo(app, 'key', 'ctrl+a');
    xdo(app, 'type', '--delay', '5', path);
    const t0 = performance.now();
    xdo(app, 'key', 'Return');
    const written = await writtenAt(path);
    const closed = await Promise.race([close.closed, sleep(5000).then(() => t0)]);
    return { answered: written - closed, keyed: written - t0 };
  } finally {
    close.stop();
  }
}

/** file_write of `bytes` bytes from a buffer filled in the page, ms. */
export function timedWrite(app: RunningApp, path: string, bytes: number): Promise<number> {
  return app.run(
    async (p: string, n: number) => {
      const buf = new Uint8Array(n);
      for (let i = 0; i < n; i += 65536) crypto.getRandomValues(buf.subarray(i, Math.min(n, i + 65536)));
      const t = performance.now();
      await (window as unknown as PageWindow).__QVN__.invokeBinary('plugin:fs|file_write', { path: p }, buf);
      return performance.now() - t;
    },
    path,
    bytes,
  );
}

export async function waitForOutput(app: RunningApp, text: string, times: number): Promise<number> {
  for (;;) {
    if (app.output().split(text).length - 1 >= times) return performance.now();
    await sleep(5);
  }
}

/** Chromium's print of `sheet` to `out` as a user would run it headless; ms and the peak memory of its process tree. */
async function chromiumPrint(sheet: string, out: string): Promise<{ ms: number; peak: number }> {
  // Root cannot start Chromium's sandbox; a user's run keeps it.
  const asRoot = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
  const args = [
    '--headless', ...asRoot, '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', `--user-data-dir=${out}.profile`, `--print-to-pdf=${out}`, '--no-pdf-header-footer', `file://${sheet}`,
  ];
  const t0 = performance.now();
  const child = spawn('chromium', args, { stdio: 'ignore' });
  const memory = sampleTreeRss(child.pid!);
  const code = await new Promise<number | null>((done) => child.on('exit', done));
  const ms = performance.now() - t0;
  const peak = memory.stop();
  rmSync(`${out}.profile`, { recursive: true, force: true });
  if (code !== 0 || !existsSync(out)) throw new Error(`chromium --print-to-pdf failed (${code})`);
  return { ms, peak };
}

const fmt = (xs: number[]) => `[${xs.map((x) => x.toFixed(0)).join(', ')}]`;

export async function run({ runs }: { runs: number }): Promise<void> {
  console.log(`load average at the start ${load()}`);
  // --demo-only: just the demo's PRINT beside Chromium's; --print-only: just the touring PRINT.
  const demoOnly = process.argv.includes('--demo-only');
  const printOnly = process.argv.includes('--print-only');
  const idle = demoOnly ? 0 : await idleStartRss();
  const above = (peak: number, bytes: number) => `${mib(peak)}, ${mib(peak - idle)} above an idle start (${mib(idle)}) = ${((peak - idle) / bytes).toFixed(2)}× the show's file`;
  // EXPORT HTML of the large show beside file_write of as many bytes.
  if (!demoOnly && !printOnly) {
    const user = userWithDocuments();
    const show = await touringShowIn(user.documents);
    const showBytes = statSync(show).size;
    const app = await startApp({ folders: user, windowManager: true, args: [show] });
    try {
      await app.waitFor(() => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === 'EXPORT HTML'), { timeoutMs: 120000 }).catch(async (e) => {
        throw new Error(`${e} — the window shows: ${await app.run(() => document.body.innerText.slice(0, 400))}`);
      });
      const target = join(user.documents, 'bench-sheet.html');
      const floorPath = join(user.documents, 'bench-floor.bin');
      const exports: number[] = [];
      const keyed: number[] = [];
      const writes: number[] = [];
      const peaks: number[] = [];
      let lastExport = '';
      let beforeExport = '';
      let size = 0;
      for (let i = 0; i < runs; i++) {
        await sleep(500);
        beforeExport = treeByProcess(app.programPid()!);
        const memory = sampleTreeRss(app.programPid()!);
        const t = await timedExport(app, target);
        peaks.push(memory.stop());
        lastExport = memory.byProcess();
        exports.push(t.answered);
        keyed.push(t.keyed);
        size = statSync(target).size;
      }
      // The floor's buffers (the sheet's size, each) after the exports: their garbage is no export's.
      for (let i = 0; i < runs; i++) writes.push(await timedWrite(app, floorPath, size));
      const ratio = median(exports) / median(writes);
      console.log(`EXPORT HTML of ${TOURING_FIXTURES} fixtures and ${TOURING_PHOTOS} photos (file ${(showBytes / MIB).toFixed(1)} MiB): sheet ${(size / MIB).toFixed(1)} MiB`);
      console.log(`  export ms ${fmt(exports)}  file_write ms ${fmt(writes)}  ratio ${ratio.toFixed(2)} (goal ≤ 2.5)`);
      console.log(`  from the Return key: export ms ${fmt(keyed)}  ratio ${(median(keyed) / median(writes)).toFixed(2)}`);
      console.log(`  peak memory of the program's process tree through EXPORT HTML: ${above(median(peaks), showBytes)} (goal < 2)`);
      console.log(`    by process before the last export: ${beforeExport}; as its save dialog came up: ${withDialogUp}; at its peak: ${lastExport}`);
    } finally {
      await app.close();
      removeFolders(user);
    }
  }
  // The prints take minutes: --export-only leaves them out.
  if (process.argv.includes('--export-only')) return;
  // PRINT of the large show into a PDF: its time and its peak memory.
  if (!demoOnly) {
    const user = userWithDocuments();
    const show = await touringShowIn(user.documents);
    const showBytes = statSync(show).size;
    const pdf = join(user.home, 'print.pdf');
    const app = await startApp({ folders: user, windowManager: true, args: [show], env: { QVN_TEST_PRINT_TO_PDF: pdf } });
    try {
      await app.waitFor(() => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === 'PRINT'), { timeoutMs: 120000 });
      const prints: number[] = [];
      const peaks: number[] = [];
      let lastPrint = '';
      // One print is enough for the figure: each lays out and prints some 50 pages.
      for (let i = 0; i < 1; i++) {
        await sleep(500);
        const memory = sampleTreeRss(app.programPid()!);
        await openExportDialog(app, 'PRINT');
        const t0 = performance.now();
        await clickOn(app, '[role="dialog"] button', 'PRINT');
        prints.push((await waitForOutput(app, `print finished: ${pdf}`, i + 1)) - t0);
        peaks.push(memory.stop());
        lastPrint = memory.byProcess();
      }
      // Chromium printing the same show's exported sheet, in the same run.
      const sheet = join(user.documents, 'bench-sheet.html');
      await timedExport(app, sheet);
      const chromium = await chromiumPrint(sheet, join(user.home, 'chromium.pdf'));
      console.log(`PRINT of ${TOURING_FIXTURES} fixtures and ${TOURING_PHOTOS} photos to PDF: print ms ${fmt(prints)}`);
      console.log(`  chromium --print-to-pdf of the show's exported sheet (${mib(statSync(sheet).size)}): ${chromium.ms.toFixed(0)} ms, peak memory of its process tree ${mib(chromium.peak)}`);
      console.log(`  ratio of times PRINT / Chromium: ${(median(prints) / chromium.ms).toFixed(2)} (goal ≤ 1.0)`);
      console.log(`  peak memory of the program's process tree through PRINT: ${above(median(peaks), showBytes)} (goal < 3)`);
      console.log(`  ratio of peaks, PRINT's above an idle start / Chromium's: ${((median(peaks) - idle) / chromium.peak).toFixed(2)} (goal ≤ 2)`);
      const parts = /print parts: (\d+)/.exec(app.output());
      if (parts) console.log(`  printed in ${parts[1]} parts`);
      console.log(`    by process at the last peak: ${lastPrint}`);
    } finally {
      await app.close();
      removeFolders(user);
    }
  }
  // PRINT of the demo show into a PDF beside Chromium's print of the exported sheet.
  if (!printOnly) {
    const user = userWithDocuments();
    const pdf = join(user.home, 'print.pdf');
    const app = await startApp({ folders: user, windowManager: true, env: { QVN_TEST_PRINT_TO_PDF: pdf } });
    try {
      await clickOn(app, '.qvn-demo-key');
      await app.waitFor(() => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === 'PRINT'), { timeoutMs: 60000 });
      const sheet = join(user.documents, 'demo-sheet.html');
      await timedExport(app, sheet);
      const prints: number[] = [];
      const chromium: number[] = [];
      for (let i = 0; i < runs; i++) {
        await openExportDialog(app, 'PRINT');
        const t0 = performance.now();
        await clickOn(app, '[role="dialog"] button', 'PRINT');
        prints.push((await waitForOutput(app, `print finished: ${pdf}`, i + 1)) - t0);
        await sleep(500);
        const out = join(user.home, `chromium-${i}.pdf`);
        const c0 = performance.now();
        execFileSync('chromium', ['--headless', '--no-sandbox', '--disable-gpu', `--print-to-pdf=${out}`, '--no-pdf-header-footer', `file://${sheet}`], {
          stdio: 'ignore',
          timeout: 120000,
        });
        chromium.push(performance.now() - c0);
      }
      const ratio = median(prints) / median(chromium);
      console.log(`PRINT of the demo show to PDF: print ms ${fmt(prints)}  chromium --print-to-pdf ms ${fmt(chromium)}  ratio ${ratio.toFixed(2)} (goal ≤ 1.5)`);
    } finally {
      await app.close();
      removeFolders(user);
    }
  }
  console.log(`load average at the end ${load()}`);
}
