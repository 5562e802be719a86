// Where EXPORT HTML's memory goes: the touring show exported a few times in a
// row, each process of the program's tree sampled every 20 ms (resident and
// anonymous memory), with the moments the save dialog came up, was answered
// and the sheet was written; then the tree 20 s after the last export, to tell
// memory kept from memory not yet collected. A tool to look with, not a figure
// against a floor.
//   node bench/sheet/exportProfile.mjs [exports]
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { removeFolders, sleep, startApp } from '../../tests/e2e/harness';
import { userWithDocuments } from '../../tests/e2e/shows';
import { memoryRollup, mib, nameOf, processTree } from '../lib/treeMemory';
import { timedExport, touringShowIn } from './real';

function rollup(pid: number): { rss: number; anon: number } {
  const r = memoryRollup(pid);
  return { rss: r.Rss ?? 0, anon: r.Anonymous ?? 0 };
}

export async function run({ runs }: { runs: number }): Promise<void> {
  const user = userWithDocuments();
  const show = await touringShowIn(user.documents);
  // $QVN_PROFILE_GC (log or collect): the engine's own log of each collection, with the heap's size.
  const env: Record<string, string> = process.env.QVN_PROFILE_GC ? { JSC_logGC: 'true' } : {};
  const app = await startApp({ folders: user, windowManager: true, args: [show], env });
  let timer: ReturnType<typeof setInterval> | undefined;
  try {
    await app.waitFor(() => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === 'EXPORT HTML'), { timeoutMs: 120000 });
    await sleep(2000);
    const root = app.programPid()!;
    const tree = processTree(root);
    const names = new Map(tree.map((p) => [p, nameOf(p)]));
    const series: { t: number; per: { rss: number; anon: number }[] }[] = [];
    const t0 = performance.now();
    const sample = () => series.push({ t: performance.now() - t0, per: tree.map(rollup) });
    timer = setInterval(sample, 20);
    const line = (label: string) => {
      sample();
      const s = series[series.length - 1];
      console.log(`  ${label.padEnd(28)} ${tree.map((p, i) => `${names.get(p)} ${mib(s.per[i].rss)} (anon ${mib(s.per[i].anon)})`).join(', ')}`);
    };
    // $QVN_PROFILE_GC=collect: before and after each export, garbage enough to make the engine collect,
    // so its log tells what each export allocated and what it left alive.
    const gcLog = (from: number) =>
      app
        .output()
        .slice(from)
        .split('\n')
        .filter((l) => /Requesting GC|=> \d+kb/.test(l))
        .map((l) => l.replace(/^.*(Requesting GC.*)$/, '$1').replace(/^\[GC<(0x[0-9a-f]+)>.*=> (\d+kb).*$/, '  heap $1 live after: $2'))
        .join('\n');
    const collect = async (label: string) => {
      if (process.env.QVN_PROFILE_GC !== 'collect') return;
      const from = app.output().length;
      await app.run(() => {
        for (let i = 0; i < 40; i++) new Uint8Array(16 << 20).fill(1);
      });
      await sleep(500);
      console.log(`  forced collection ${label}:\n${gcLog(from)}`);
    };
    line('opened, at rest');
    const target = join(user.documents, 'sheet.html');
    await collect('before the first export');
    for (let i = 0; i < runs; i++) {
      const from = series.length;
      const t = await timedExport(app, target);
      const slice = series.slice(from);
      const peaks = tree.map((_, k) => Math.max(...slice.map((s) => s.per[k].rss)));
      console.log(`export ${i + 1}: ${t.answered.toFixed(0)} ms, sheet ${mib(statSync(target).size)}; peaks ${tree.map((p, k) => `${names.get(p)} ${mib(peaks[k])}`).join(', ')}`);
      const wp = tree.findIndex((p) => names.get(p)!.includes('WebProces'));
      const trace: string[] = [];
      let next = 0;
      for (const s of slice) {
        if (s.t < next) continue;
        next = s.t + 200;
        trace.push(`${((s.t - slice[0].t) / 1000).toFixed(1)}:${(s.per[wp].rss / 1048576).toFixed(0)}`);
      }
      console.log(`  web process every 200 ms (s:MiB) ${trace.join(' ')}`);
      line('just after');
      await sleep(1000);
      await collect(`after export ${i + 1}`);
      line('after that');
    }
    await sleep(20000);
    line('20 s after the last');
    if (process.env.QVN_PROFILE_GC === 'log') console.log(app.output().split('\n').filter((l) => l.includes('GC')).slice(-60).join('\n'));
  } finally {
    clearInterval(timer);
    await app.close();
    removeFolders(user);
  }
}
