// The console-read figures of the program's page: the grandMA2 patch of 5,000
// fixtures in 20 layers read by parseConsoleExport against DOMParser alone
// (goal ≤ 1.5×; the figure comes from runs that each start once every earlier
// document is collected, runs back to back are shown beside it), and the
// longest gap between painted frames while a 50 MB Eos export is read through
// the host, stretch by stretch (goal ≤ 150 ms), beside the longest gap of an
// idle page over the same time; and the same gap while files that no console
// writes are read and refused or read (a header of a million columns, a quote
// never closed before 15 MB of rows, grandMA2 XML crafted against patterns).
//   node bench/console-read/page.mjs [runs] [--build DIR]
import { existsSync, writeFileSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { median } from '../lib/stats.mjs';
import { pageBundle } from '../lib/pageBundle.mjs';
import { FRAME_GAPS, freshHome, programSession, sleep, startDriver, startXvfb, wd } from '../lib/webdriver.mjs';
import { withBundle } from '../../tools/run-ts.mjs';

const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i >= 0 && process.argv[i + 1] ? process.argv[i + 1] : fallback;
};
const runs = Number(process.argv[2]) || 7;
const buildDir = resolve(arg('--build', process.env.QVN_BUILD_DIR ?? join(root, 'build')));
const binary = join(buildDir, 'quorvane-desktop');
if (!existsSync(binary)) throw new Error(`${binary} not found: build first (scripts/build.sh)`);

/** The 50 MB Eos export, made by the same generator as the unit tests'. */
async function bigExport(path) {
  await withBundle(
    { gen: join(root, 'web/import/readers/testingExports.ts') },
    async (b) => {
      const { generateEosExport, levelsForMegabytes } = await b.load('gen');
      writeFileSync(path, generateEosExport({ channels: 10000, cues: 1000, presets: 500, groups: 200, levels: levelsForMegabytes(50) }));
    },
    { tag: 'bench' },
  );
}

const XML = `const done = arguments[arguments.length - 1];
  const runs = arguments[0];
  const B = window.__qvnBench;
  // Every document either side parses is watched, to know when all are collected (see settle).
  let made = 0, freed = 0;
  const gone = new FinalizationRegistry(() => { freed++; });
  const parse = DOMParser.prototype.parseFromString;
  DOMParser.prototype.parseFromString = function (text, type) {
    const doc = parse.call(this, text, type);
    made++;
    gone.register(doc, 0);
    return doc;
  };
  (async () => {
    const xml = B.generateMa2Patch(5000, 20);
    for (let i = 0; i < 2; i++) { new DOMParser().parseFromString(xml, 'application/xml'); await B.parseConsoleExport(xml); }
    const timed = async (order, before) => {
      const dom = [], read = [];
      let fixtures = 0;
      const floor = async () => {
        await before();
        const t = performance.now();
        new DOMParser().parseFromString(xml, 'application/xml');
        dom.push(performance.now() - t);
      };
      const reader = async () => {
        await before();
        const t = performance.now();
        const imp = await B.parseConsoleExport(xml);
        read.push(performance.now() - t);
        fixtures = imp.fixtures.length;
      };
      for (let i = 0; i < runs; i++) {
        if (i % 2 === order) {
          await floor();
          await reader();
        } else {
          await reader();
          await floor();
        }
      }
      return { dom, read, fixtures };
    };
    // Unsettled: each side goes first in every other round, so the garbage of one side's run lands
    // in the other's as often as the other way round.
    const loose = await timed(0, () => undefined);
    // Settled: the page cannot call the collector (the engine refuses its test-only options), so
    // before each run it waits until every document parsed so far, by either side, is collected,
    // making throw-away garbage off the clock to bring the collection on; then it stays busy a
    // little longer, yielding, so the sweeper that frees the dead documents runs before the clock
    // does. Each side then pays for its own work and its own collections only.
    const turn = () => new Promise((r) => setTimeout(r, 0));
    let unsettled = 0;
    const settle = async () => {
      const t0 = performance.now();
      let keep = [];
      while (freed < made && performance.now() - t0 < 5000) {
        keep.push(new ArrayBuffer(4 << 20), Array.from({ length: 20000 }, (_, i) => ({ i })));
        if (keep.length > 6) keep = keep.slice(2);
        await turn();
      }
      keep = null;
      if (freed < made) unsettled++;
      // Busy, not idle: after an idle wait both sides ran markedly slower.
      for (const t1 = performance.now(); performance.now() - t1 < 100; ) {
        for (const end = performance.now() + 2; performance.now() < end; );
        await turn();
      }
    };
    await settle();
    const settled = await timed(1, settle);
    DOMParser.prototype.parseFromString = parse;
    done({ loose, settled, unsettled, mb: xml.length / 1048576 });
  })().catch((e) => {
    DOMParser.prototype.parseFromString = parse;
    done({ error: String(e && e.message || e) });
  });`;

const GAPS = `const done = arguments[arguments.length - 1];
  const path = arguments[0];
  const B = window.__qvnBench;
  const twoFrames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  ${FRAME_GAPS}
  (async () => {
    await twoFrames();
    const gaps = frameGaps();
    await twoFrames();
    const t0 = performance.now();
    let imp, seen;
    try {
      imp = await B.readConsoleExportFile(path, undefined, () => twoFrames());
    } finally {
      seen = gaps.stop();
    }
    const ms = performance.now() - t0;
    // The same time with nothing to do: what a busy machine alone does to the frames.
    const still = frameGaps();
    await new Promise((r) => setTimeout(r, Math.min(ms, 10000)));
    done({ gap: seen.gap, idle: still.stop().gap, frames: seen.frames, ms, fixtures: imp.fixtures.length });
  })().catch((e) => done({ error: String(e && e.message || e) }));`;

// Each read alone; the result is what the page would show.
const CRAFTED = `const done = arguments[arguments.length - 1];
  const path = arguments[0];
  const B = window.__qvnBench;
  const twoFrames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  ${FRAME_GAPS}
  (async () => {
    await twoFrames();
    const gaps = frameGaps();
    const t0 = performance.now();
    let outcome;
    try {
      const imp = await B.readConsoleExportFile(path, undefined, () => twoFrames());
      outcome = 'read: ' + imp.found;
    } catch (e) {
      outcome = 'refused: ' + String(e && e.message || e);
    }
    const seen = gaps.stop();
    done({ gap: seen.gap, ms: performance.now() - t0, outcome });
  })().catch((e) => done({ error: String(e && e.message || e) }));`;

/** Files no console writes, made here: name and text. */
function craftedFiles() {
  const ma = (body) => `<?xml version="1.0" encoding="utf-8"?>\n<MA xmlns="http://schemas.malighting.de/grandma2/xml/MA" major_vers="3">\n${body}\n</MA>\n`;
  return [
    ['a header of 1,000,002 columns', 'wide.csv', `START_CHANNELS\r\n${'COLUMN,'.repeat(1_000_001)}COLUMN\r\n${'1,'.repeat(1_000_001)}1\r\nEND_CHANNELS\r\n`],
    ['a quote never closed, then 15 MB', 'cut.csv', `START_CHANNELS\r\nCHANNEL,LABEL\r\n1,"never closed\r\n${'2,a row of the file,x,y\r\n'.repeat(650_000)}`],
    ['200,000 Group tags never closed', 'groups.xml', `<MA>${'<Group '.repeat(200_000)}`],
    ['a follow time of 200,000 digits', 'follow.xml', ma(`<Sequ name="s"><Cue><Number number="1"/><Trigger type="Time" data_f="${'7'.repeat(200_000)}x"/></Cue></Sequ>`)],
    ['a preset name of 200,000 blanks', 'preset.xml', ma(`<Sequ name="s"><Cue><Number number="1"/><Preset name="${' '.repeat(200_000)}x"><No>1</No><No>4</No><No>2</No></Preset></Cue></Sequ>`)],
  ];
}

const fmt = (xs) => `median ${median(xs).toFixed(1)} ms (min ${Math.min(...xs).toFixed(1)}, max ${Math.max(...xs).toFixed(1)})`;

const x = await startXvfb();
const { home, env } = freshHome('qvn-bench-console-', x.display, ['tmp']);
const file = join(home, 'tmp', 'big-eos.csv');
env.TMPDIR = join(home, 'tmp');
const [bundle] = await Promise.all([pageBundle('bench/console-read/pageEntry.ts', 'QvnConsoleBench'), bigExport(file)]);
const { base, driver } = await startDriver(env);
try {
  const session = await programSession(base, binary, 300000);
  await wd(base, 'POST', `${session}/execute/async`, {
    script: `const done = arguments[arguments.length - 1];\n${bundle}\nwindow.__qvnBench = QvnConsoleBench; done(true);`,
    args: [],
  });
  const xml = await wd(base, 'POST', `${session}/execute/async`, { script: XML, args: [runs] });
  if (xml.error) throw new Error(xml.error);
  console.log(`grandMA2 patch, ${xml.settled.fixtures} fixtures, ${xml.mb.toFixed(1)} MB, ${runs} runs a side in the page`);
  const report = (label, r) => {
    console.log(`  ${label}`);
    console.log(`    parseConsoleExport     ${fmt(r.read)}`);
    console.log(`    DOMParser alone        ${fmt(r.dom)}`);
    console.log(`    ratio of medians ${(median(r.read) / median(r.dom)).toFixed(2)}×, of minima ${(Math.min(...r.read) / Math.min(...r.dom)).toFixed(2)}×`);
  };
  report('each run after the previous runs\' documents were collected (the figure):', xml.settled);
  if (xml.unsettled > 0) console.log(`    (${xml.unsettled} of ${2 * runs + 1} waits ran out before every document was collected)`);
  report('runs back to back, sides alternating first:', xml.loose);
  const ratio = median(xml.settled.read) / median(xml.settled.dom);
  console.log(`  ratio ${ratio.toFixed(2)}× (goal ≤ 1.5×) ${ratio <= 1.5 ? 'ok' : 'OVER'}`);
  const rounds = [];
  for (let i = 0; i < Math.max(3, Math.floor(runs / 2)); i++) {
    const r = await wd(base, 'POST', `${session}/execute/async`, { script: GAPS, args: [file] });
    if (r.error) throw new Error(r.error);
    rounds.push(r);
  }
  const gaps = rounds.map((r) => r.gap);
  console.log(`50 MB Eos export read through the host, ${rounds.length} runs: read ${fmt(rounds.map((r) => r.ms))}`);
  console.log(`  longest gap between frames ${fmt(gaps)} (goal ≤ 150 ms) ${median(gaps) <= 150 ? 'ok' : 'OVER'}`);
  console.log(`  longest gap with nothing to do, as long: ${fmt(rounds.map((r) => r.idle))}`);
  console.log('Files no console writes, each read once through the host (goal: longest gap ≤ 150 ms):');
  for (const [label, name, text] of craftedFiles()) {
    const path = join(home, 'tmp', name);
    writeFileSync(path, text);
    const r = await wd(base, 'POST', `${session}/execute/async`, { script: CRAFTED, args: [path] });
    if (r.error) throw new Error(r.error);
    const outcome = r.outcome.length > 90 ? `${r.outcome.slice(0, 90)}…` : r.outcome;
    console.log(`  ${label}: ${r.ms.toFixed(0)} ms, longest gap ${r.gap.toFixed(0)} ms ${r.gap <= 150 ? 'ok' : 'OVER'} — ${outcome}`);
  }
  await wd(base, 'DELETE', session).catch(() => undefined);
} finally {
  driver.kill('SIGTERM');
  x.p.kill('SIGTERM');
  await sleep(300);
  rmSync(home, { recursive: true, force: true });
}
