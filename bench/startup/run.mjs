// Start-up benchmark: the time from exec to the page's first contentful
// paint, median of several runs, for the program and for a bare WebKitGTK
// window that loads a one-line page from a custom scheme (the floor).
//   node bench/startup/run.mjs [--runs N] [--build DIR]
// Both are started the same way: by WebKitWebDriver, under one Xvfb, each run
// with fresh HOME and XDG folders. The clock starts just before the session
// request (on which the driver execs the program) and stops at
// performance.timeOrigin + the paint entry's startTime, read in the page.
import { rmSync, existsSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { median } from '../lib/stats.mjs';
import { freshHome, sessionFor, sleep, startDriver, startXvfb, wd } from '../lib/webdriver.mjs';

const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
const arg = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i >= 0 && process.argv[i + 1] ? process.argv[i + 1] : fallback;
};
const runs = Number(arg('--runs', '9'));
const build = resolve(arg('--build', process.env.QVN_BUILD_DIR ?? join(root, 'build')));
const targets = [
  { name: 'quorvane-desktop', binary: join(build, 'quorvane-desktop'), startScreen: true },
  { name: 'bare WebKitGTK window', binary: join(build, 'qvn_bench_bare_window') },
];
for (const t of targets) if (!existsSync(t.binary)) throw new Error(`${t.binary} not found: build first (scripts/build.sh)`);

const now = () => performance.timeOrigin + performance.now();

// Resolves with the paint entry's time (and the navigation's milestones); with
// `withMark`, only once the start screen's word mark is fitted and shown as well:
// the frame after the one in which the mark became visible. Both are watched
// from one script: a second script would start a driver round trip later, and
// a mark fitted by then would be counted at that later frame.
const paintScript = (withMark) => `const done = arguments[arguments.length - 1];
  let result = null;
  let mark = ${withMark ? 'null' : '0'};
  const settle = () => { if (result && mark !== null) done(${withMark ? '{ ...result, mark }' : 'result'}); };
  const fcp = () => performance.getEntriesByName('first-contentful-paint')[0];
  const finish = (e) => {
    const n = performance.getEntriesByType('navigation')[0];
    result = { paint: performance.timeOrigin + e.startTime, origin: performance.timeOrigin, response: n ? n.responseEnd : 0, dcl: n ? n.domContentLoadedEventEnd : 0 };
    settle();
  };
  if (${withMark ? 'true' : 'false'}) {
    const ready = () => document.querySelector('.qvn-logo[data-qvn-measured="true"]');
    const shown = () => requestAnimationFrame((t) => { mark = performance.timeOrigin + t; settle(); });
    if (ready()) shown();
    else new MutationObserver((_, o) => { if (ready()) { o.disconnect(); shown(); } }).observe(document, { subtree: true, childList: true, attributes: true });
  }
  if (fcp()) finish(fcp());
  else new PerformanceObserver((l) => { const e = l.getEntriesByName('first-contentful-paint')[0]; if (e) finish(e); }).observe({ type: 'paint', buffered: true });`;

// Frame intervals from the first paint through the end of the reveal (3.2 s),
// then as long again at rest; the longest of the first against the median of the second.
const FRAMES = `const done = arguments[arguments.length - 1];
  const start = performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? performance.now();
  const times = [];
  const tick = (t) => {
    times.push(t);
    if (t - start < 3200 + 2000) requestAnimationFrame(tick);
    else {
      const gaps = [];
      for (let i = 1; i < times.length; i++) gaps.push({ at: times[i], gap: times[i] - times[i - 1] });
      const reveal = gaps.filter((g) => g.at <= start + 3200).map((g) => g.gap);
      const rest = gaps.filter((g) => g.at > start + 3200).map((g) => g.gap).sort((a, b) => a - b);
      done({ longest: Math.max(...reveal), restMedian: rest[Math.floor(rest.length / 2)] });
    }
  };
  requestAnimationFrame(tick);`;

async function once(target, display) {
  const { home, env } = freshHome('qvn-bench-', display);
  const { base, driver } = await startDriver(env);
  try {
    const t0 = now();
    const s = await wd(base, 'POST', '/session', sessionFor(target.binary));
    const session = now() - t0;
    await wd(base, 'POST', `/session/${s.sessionId}/timeouts`, { script: 30000 });
    const r = await wd(base, 'POST', `/session/${s.sessionId}/execute/async`, { script: paintScript(!!target.startScreen), args: [] });
    const mark = target.startScreen ? r.mark : r.paint;
    let frames = null;
    if (target.startScreen) frames = await wd(base, 'POST', `/session/${s.sessionId}/execute/async`, { script: FRAMES, args: [] });
    await wd(base, 'DELETE', `/session/${s.sessionId}`).catch(() => undefined);
    return { paint: r.paint - t0, mark: mark - t0, frames, navigation: r.origin - t0, response: r.response, dcl: r.dcl, session };
  } finally {
    driver.kill('SIGTERM');
    await sleep(200);
    rmSync(home, { recursive: true, force: true });
  }
}

const loadBefore = loadavg().map((v) => v.toFixed(2)).join(' ');
const x = await startXvfb();
try {
  const results = new Map(targets.map((t) => [t.name, []]));
  // One warm-up of each (disk caches), then alternate so both see the same machine.
  for (const t of targets) await once(t, x.display);
  for (let i = 0; i < runs; i++) for (const t of targets) results.get(t.name).push(await once(t, x.display));
  // Figures from a busy machine say little: the load goes beside them (before and after the runs).
  const load = (l) => l.map((v) => v.toFixed(2)).join(' ');
  console.log(`start-up to first contentful paint, ${runs} runs each (ms); load average ${loadBefore} before, ${load(loadavg())} after`);
  const med = {};
  for (const t of targets) {
    const rs = results.get(t.name);
    const paints = rs.map((r) => r.paint);
    med[t.name] = median(paints);
    console.log(
      `${t.name.padEnd(24)} median ${median(paints).toFixed(1).padStart(7)}  min ${Math.min(...paints).toFixed(1).padStart(7)}  max ${Math.max(...paints).toFixed(1).padStart(7)}` +
        `  (after exec: navigation start ${median(rs.map((r) => r.navigation)).toFixed(1)}; after that: page received ${median(rs.map((r) => r.response)).toFixed(1)},` +
        ` DOMContentLoaded ${median(rs.map((r) => r.dcl)).toFixed(1)}, paint ${median(rs.map((r) => r.paint - r.navigation)).toFixed(1)})`,
    );
  }
  const ratio = med[targets[0].name] / med[targets[1].name];
  console.log(`ratio ${ratio.toFixed(2)} (goal: at most 1.20)`);
  const app = results.get(targets[0].name);
  const markMedian = median(app.map((r) => r.mark));
  console.log(`start screen with the fitted word mark: median ${markMedian.toFixed(1)} ms; ratio ${(markMedian / med[targets[1].name]).toFixed(2)} (goal: at most 1.30)`);
  const longest = median(app.map((r) => r.frames.longest));
  const rest = median(app.map((r) => r.frames.restMedian));
  console.log(
    `entrance: longest frame interval ${longest.toFixed(1)} ms against ${rest.toFixed(1)} ms at rest; ratio ${(longest / rest).toFixed(2)} (goal: at most 1.50)`,
  );
} finally {
  x.p.kill('SIGTERM');
}
