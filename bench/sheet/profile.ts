// Where PRINT's memory goes: for shows of a few sizes (real JPEGs of the
// touring show's set), the resident memory of each process of the program's
// tree over a PRINT into a PDF, sampled every 50 ms, with the PDF's size and
// its pictures. A tool to look with, not a figure against a floor.
//   node bench/sheet/profile.mjs 50 200
// $QVN_PROFILE_KEEP: a folder that keeps each PDF (print-<photos>.pdf), to
// render its pages; $QVN_PROFILE_PHOTOS: another folder of 0.jpg, 1.jpg, ….
import { execFileSync } from 'node:child_process';
import { copyFileSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { removeFolders, sleep, startApp } from '../../tests/e2e/harness';
import { clickOn } from '../../tests/e2e/input';
import { userWithDocuments } from '../../tests/e2e/shows';
import { normalizePackage, type PhotoRef } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { touringPhotos } from '../lib/touringShow';
import { memoryRollup, mib, nameOf, processTree } from '../lib/treeMemory';

async function showWith(photos: number, path: string): Promise<void> {
  const dir = process.env.QVN_PROFILE_PHOTOS || touringPhotos();
  const photo = (i: number): PhotoRef =>
    ({ base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([readFileSync(join(dir, `${i}.jpg`))], { type: 'image/jpeg' }) }) as PhotoRef;
  const fixtures = Array.from({ length: photos }, (_, i) => ({
    channel: String(101 + i),
    type: 'Profile 26°',
    position: 'FOH 1',
    purpose: 'Key light',
    photos: [photo(i), null, null, null, null, null],
  }));
  const pkg = normalizePackage({ show: { title: 'Profile show' }, fixtures, presets: [], cues: [] } as never);
  writeFileSync(path, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
}

export async function run(): Promise<void> {
  const counts = process.argv.slice(2).map(Number).filter((n) => n > 0);
  for (const n of counts.length ? counts : [50, 200]) {
    const user = userWithDocuments();
    const show = join(user.documents, 'profile.tessary');
    await showWith(n, show);
    const pdf = join(user.home, 'print.pdf');
    const app = await startApp({ folders: user, windowManager: true, args: [show], env: { QVN_TEST_PRINT_TO_PDF: pdf } });
    try {
      await app.waitFor(() => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === 'PRINT'), { timeoutMs: 120000 });
      await sleep(1000);
      const root = app.programPid()!;
      const before = new Set(processTree(root));
      const series: { t: number; per: [number, string, number, number][] }[] = [];
      const t0 = performance.now();
      let tree = processTree(root);
      let ticks = 0;
      const timer = setInterval(() => {
        if (++ticks % 10 === 0) tree = processTree(root);
        series.push({ t: performance.now() - t0, per: tree.map((p) => { const r = memoryRollup(p); return [p, nameOf(p), r.Rss ?? 0, r.Anonymous ?? 0]; }) });
      }, 50);
      await clickOn(app, 'button', 'PRINT');
      await app.waitFor(() => document.querySelector('[role="dialog"]') !== null, { timeoutMs: 20000 });
      await clickOn(app, '[role="dialog"] button', 'PRINT');
      while (!app.output().includes(`print finished: ${pdf}`)) await sleep(20);
      const done = performance.now() - t0;
      // QVN_PROFILE_KEEP: a folder to keep each PDF in, to look at its pages.
      if (process.env.QVN_PROFILE_KEEP) copyFileSync(pdf, join(process.env.QVN_PROFILE_KEEP, `print-${n}.pdf`));
      await sleep(1500);
      clearInterval(timer);
      // Per process: its peak and when; the new (print) web process marked.
      const peaks = new Map<number, { name: string; peak: number; anon: number; at: number; first: number }>();
      for (const s of series) for (const [pid, name, rss, anon] of s.per) {
        const p = peaks.get(pid) ?? { name, peak: 0, anon: 0, at: 0, first: rss };
        if (rss > p.peak) Object.assign(p, { peak: rss, anon, at: s.t });
        peaks.set(pid, p);
      }
      console.log(`\n== ${n} photos: file ${mib(statSync(show).size)}, print done at ${(done / 1000).toFixed(1)} s, PDF ${mib(statSync(pdf).size)}`);
      for (const [pid, p] of peaks) console.log(`  ${before.has(pid) ? '' : 'NEW '}${p.name} ${pid}: start ${mib(p.first)}, peak ${mib(p.peak)} (anon ${mib(p.anon)}) at ${(p.at / 1000).toFixed(1)} s`);
      // The print window's web process over time, a line a second.
      const fresh = [...peaks.keys()].filter((pid) => !before.has(pid) && peaks.get(pid)!.name.includes('WebProcess'));
      for (const pid of fresh) {
        const line: string[] = [];
        let next = 0;
        for (const s of series) {
          if (s.t < next) continue;
          next = s.t + 1000;
          const e = s.per.find((x) => x[0] === pid);
          if (e) line.push(`${(s.t / 1000).toFixed(0)}s:${(e[2] / 1048576).toFixed(0)}`);
        }
        console.log(`  print web process ${pid} (MiB): ${line.join(' ')}`);
      }
      const main = series.map((s) => s.per.find((x) => x[1].includes('quorvane')));
      console.log(`  ui process peak: ${mib(Math.max(...main.map((m) => m?.[2] ?? 0)))}`);
      const images = execFileSync('pdfimages', ['-list', pdf]).toString().trim().split('\n');
      console.log(`  PDF pictures: ${images.length - 2}; first ones:\n${images.slice(0, 5).join('\n')}`);
    } finally {
      await app.close();
      removeFolders(user);
    }
  }
}
