// Dev probe: the scroll show's FIXTURES scrolled from script, frame by frame, each frame's paint timed in the page,
// with style sheets laid over the page in turn (a profile by taking parts away). Not part of the bench:
//   node bench/editor/probe.mjs [runs]
//   with QVN_PROBE='[["name","css"],…]', QVN_PROBE_THEMES=dark,light, QVN_PROBE_STRETCH=photos|plain, QVN_PROBE_FLOOR=1 (a label FLOOR… times the plain table).
//   QVN_PROBE_WRAPPER=<script> starts the program through a script of one's own (one that runs its web process under
//   valgrind's callgrind with --vgdb-prefix=/tmp/cg/vgdb and its dumps in /tmp/cg, say: valgrind is not in the set-up);
//   QVN_PROBE_CALLGRIND=1 then also counts the web process's instructions for each frame.
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { median } from '../lib/stats.mjs';
import { removeFolders, sleep, startApp } from '../../tests/e2e/harness';
import { clickOn } from '../../tests/e2e/input';
import { userWithDocuments } from '../../tests/e2e/shows';
import { prepareWindow, windowPicture, xdo } from '../../tests/e2e/xwindow';
import { EDITOR_BOX, ROWS } from './rows';
import { cellSizedFiles, injectFloor, photoFiles, PLAIN_FROM, scrollShow, sendPictures, showSide } from './scroll';
import { rig } from './rows';

const trimmedMean = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b).slice(0, Math.ceil(xs.length * 0.9));
  return s.reduce((a, b) => a + b, 0) / s.length;
};

/** The CPU time all threads of the program's processes have run, ns (schedstat: load does not add to it). */
function cpuNs(pids: number[]): number {
  let total = 0;
  for (const pid of pids) {
    try {
      for (const tid of process.env.QVN_PROBE_ALL_THREADS ? readdirSync(`/proc/${pid}/task`) : [String(pid)]) total += Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
    } catch {
      // gone
    }
  }
  return total;
}

function webProcesses(root: number): number[] {
  const out: number[] = [];
  const walk = (p: number) => {
    let kids: string[] = [];
    try {
      kids = execFileSync('pgrep', ['-P', String(p)]).toString().split('\n').filter(Boolean);
    } catch {
      kids = [];
    }
    for (const k of kids) {
      out.push(Number(k));
      walk(Number(k));
    }
  };
  walk(root);
  return out;
}

/** Under callgrind: the web process's pid, from the running callgrind processes. */
function callgrindWebPid(): string | null {
  const out = execFileSync('callgrind_control', ['--vgdb-prefix=/tmp/cg/vgdb', ]).toString();
  if (process.env.QVN_PROBE_DEBUG) console.log(out);
  for (const line of out.split('\n')) {
    const m = /^PID (\d+): .*WebKitWebProcess/.exec(line);
    if (m) return m[1];
  }
  return null;
}

/** Instructions the web process ran between the last zeroing and now (callgrind's dump totals). */
function callgrindIr(pid: string): number {
  const dumps = () => readdirSync('/tmp/cg').filter((f) => f.startsWith(`cg.${pid}.out.`));
  const before = new Set(dumps());
  execFileSync('callgrind_control', ['--vgdb-prefix=/tmp/cg/vgdb', '--dump', pid]);
  for (let k = 0; k < 600; k++) {
    const fresh = dumps().filter((f) => !before.has(f));
    if (fresh.length) {
      const text = readFileSync(`/tmp/cg/${fresh[0]}`, 'utf8');
      const m = /^totals: (\d+)/m.exec(text);
      if (m) return Number(m[1]);
    }
    execFileSync('sleep', ['0.1']);
  }
  return NaN;
}

export async function run({ runs }: { runs: number }): Promise<void> {
  const folders = userWithDocuments();
  const path = join(folders.documents, 'Bench scroll.tessary');
  writeFileSync(path, await scrollShow());
  const app = await startApp({ folders, args: [path], readySelector: null, ...(process.env.QVN_PROBE_WRAPPER ? { binary: process.env.QVN_PROBE_WRAPPER } : {}) });
  try {
    await app.waitFor(() => document.querySelector('.qvn-editor') !== null, { timeoutMs: 180000 });
    if (process.env.QVN_PROBE_WRAPPER) {
      // The program runs under another process's name: its window by its title.
      const win = xdo(app, 'search', '--onlyvisible', '--name', 'QUORVANE').split('\n').filter(Boolean)[0];
      xdo(app, 'windowsize', '--sync', win, '1280', '800');
      await app.waitFor(() => window.innerWidth === 1280);
    } else await prepareWindow(app);
    await clickOn(app, 'button[data-qvn-tab="fixtures"]');
    await app.waitFor((n: number) => !!document.querySelector(`.qvn-tile-grid[data-qvn-shown="${n}"] .qvn-tile .qvn-photo-cell`), { timeoutMs: 180000 }, ROWS);
    await sleep(3000);
    const floor = !!process.env.QVN_PROBE_FLOOR;
    if (floor) {
      await sendPictures(app, 'cell', cellSizedFiles(photoFiles()), 'image/png');
      const rows = rig().map((f) => ({ texts: [f.channel, f.dmx, f.type, f.position, f.gel, f.purpose, f.focus].map(String), pictures: [] }));
      await injectFloor(app, 'probe-floor', rows, 'cell');
    }
    const variants = JSON.parse(process.env.QVN_PROBE_FILE ? readFileSync(process.env.QVN_PROBE_FILE, 'utf8') : (process.env.QVN_PROBE ?? '[["as is",""]]')) as [string, string, string?][];
    const themes = (process.env.QVN_PROBE_THEMES ?? 'dark').split(',');
    const stretches = [
      { name: 'photos', from: 0 },
      { name: 'plain', from: PLAIN_FROM },
    ].filter((s) => !process.env.QVN_PROBE_STRETCH || s.name === process.env.QVN_PROBE_STRETCH);
    if (process.env.QVN_PROBE_SHOT) {
      // The pointer off the window: no tooltip, no hover.
      for (const theme of ['dark', 'light'])
        for (const row of [0, 3, PLAIN_FROM]) {
          await app.run(
            async (t: string, r: number, sel: string) => {
              document.documentElement.setAttribute('data-theme', t);
              (document.querySelector(sel) as HTMLElement).scrollTop = r * 74;
              await new Promise((d) => setTimeout(d, 500));
              return null;
            },
            theme,
            row,
            EDITOR_BOX,
          );
          await app.waitFor(() => !document.querySelector('[data-qvn-picture="pending"]'));
          writeFileSync(`${process.env.QVN_PROBE_SHOT}-${theme}-${row}.png`, await windowPicture(app));
        }
      if (process.env.QVN_PROBE_SHOT_ONLY) return;
    }
    if (process.env.QVN_PROBE_EVAL) {
      const out = await app.session.executeAsync(`arguments[arguments.length - 1](JSON.stringify((() => { ${readFileSync(process.env.QVN_PROBE_EVAL, 'utf8')} })()));`, []);
      console.log(out);
      if (process.env.QVN_PROBE_EVAL_ONLY) return;
    }
    if (process.env.QVN_PROBE_HOLD) {
      console.log('holding: perf now');
      await sleep(Number(process.env.QVN_PROBE_HOLD));
    }
    for (const theme of themes) {
      await app.run((t: string) => document.documentElement.setAttribute('data-theme', t), theme);
      for (const s of stretches) {
        const got = new Map<string, number[][]>(variants.map(([n]) => [n, [[], [], [], [], []]]));
        const program = app.programPid() ?? 0;
        const web = program ? webProcesses(program).filter((p) => readFileSync(`/proc/${p}/comm`, 'utf8').startsWith('WebKitWebProces')) : [];
        for (let r = 0; r < runs; r++) {
          for (const [label, sheet, js] of variants) {
            const isFloor = label.startsWith('FLOOR');
            await showSide(app, isFloor ? 'probe-floor' : null, floor ? ['probe-floor'] : []);
            await app.run(() => {
              (window as unknown as { __probeUndo?: () => void }).__probeUndo?.();
              (window as unknown as { __probeUndo?: () => void }).__probeUndo = undefined;
              return null;
            });
            if (js) await app.session.executeAsync(`${js}; arguments[arguments.length - 1](null);`, []);
            const cg = process.env.QVN_PROBE_CALLGRIND ? callgrindWebPid() : null;
            if (cg) {
              execFileSync('callgrind_control', ['--vgdb-prefix=/tmp/cg/vgdb', '-z', cg]);
              execFileSync('callgrind_control', ['--vgdb-prefix=/tmp/cg/vgdb', '--instr=on', cg]);
            }
            const cpu0 = cpuNs(web);
            const ui0 = cpuNs([program]);
            const res = await app.run(
              async (sel: string, css: string, row: number, frames: number, step: number, script: string) => {
                document.getElementById('probe-css')?.remove();
                void script;
                const style = document.createElement('style');
                style.id = 'probe-css';
                style.textContent = css;
                document.head.appendChild(style);
                const box = document.querySelector(sel) as HTMLElement;
                box.scrollTop = row * (sel === '#probe-floor' ? 74 : 74);
                await new Promise((d) => setTimeout(d, 300));
                const paint: number[] = [];
                const whole: number[] = [];
                for (let k = 0; k < frames; k++) {
                  await new Promise<void>((done) =>
                    requestAnimationFrame(() => {
                      const t0 = performance.now();
                      box.scrollTop += step;
                      void box.getBoundingClientRect();
                      void document.body.offsetHeight;
                      const t1 = performance.now();
                      const c = new MessageChannel();
                      c.port1.onmessage = () => {
                        const t = performance.now();
                        paint.push(t - t1);
                        whole.push(t - t0);
                        c.port1.close();
                        c.port2.close();
                        done();
                      };
                      c.port2.postMessage(null);
                    }),
                  );
                }
                return { paint, whole };
              },
              isFloor ? '#probe-floor' : EDITOR_BOX,
              sheet,
              s.from,
              Number(process.env.QVN_PROBE_FRAMES ?? 60),
              Number(process.env.QVN_PROBE_STEP ?? 37),
              js ?? '',
            );
            const frames = res.paint.length;
            if (cg) {
              execFileSync('callgrind_control', ['--vgdb-prefix=/tmp/cg/vgdb', '--instr=off', cg]);
              const ir = callgrindIr(cg);
              console.log(`    ${label}: ${(ir / frames / 1e6).toFixed(2)} M instructions a frame`);
            }
            got.get(label)![2].push((cpuNs(web) - cpu0) / 1e6 / frames);
            got.get(label)![3].push((cpuNs([program]) - ui0) / 1e6 / frames);
            got.get(label)![4].push(trimmedMean(res.paint));
            got.get(label)![0].push(...res.paint);
            got.get(label)![1].push(...res.whole);
          }
        }
        console.log(`${theme} ${s.name}:`);
        for (const [label, [paint, whole, cpu, ui, runMeans]] of got)
          console.log(
            `  ${label.padEnd(34)} paint ${median(paint).toFixed(1).padStart(5)} (mean ${trimmedMean(paint).toFixed(2).padStart(6)}, best run ${Math.min(...runMeans).toFixed(2).padStart(6)}) · frame ${median(whole).toFixed(1).padStart(5)} · cpu ${median(cpu).toFixed(2).padStart(6)} · ui ${median(ui).toFixed(2)} ms`,
          );
      }
    }
  } finally {
    await app.close();
    removeFolders(folders);
  }
}
