// The measuring half of bench/photos (see run.mjs).
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { normalizePackage } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { median } from '../lib/stats.mjs';
import { pageBundle } from '../lib/pageBundle.mjs';
import { BINARY, removeFolders, sleep, startApp, type RunningApp } from '../../tests/e2e/harness';
import { KEY, clickOn, typeKeys } from '../../tests/e2e/input';
import { dropFiles } from '../../tests/e2e/photoInput';
import { userWithDocuments } from '../../tests/e2e/shows';

const root = join(import.meta.dirname, '../..');
const BARE = join(BINARY, '..', 'qvn_bench_bare_window');
const MOVES = 2000;

const quantile = (xs: number[], q: number) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
};
const fmt = (xs: number[]) => `median ${median(xs).toFixed(1)} ms (min ${Math.min(...xs).toFixed(1)}, max ${Math.max(...xs).toFixed(1)})`;

// ---- intake ----

/**
 * Puts into the page a watch of its animation frames: `__frameWatch()` starts
 * one, whose stop gives the longest time between two frames, in ms (how long
 * the page answered nothing).
 */
async function installFrameWatch(app: RunningApp): Promise<void> {
  await app.run(() => {
    (window as unknown as { __frameWatch: () => () => number }).__frameWatch = () => {
      let last = performance.now();
      let longest = 0;
      let on = true;
      const tick = () => {
        const now = performance.now();
        longest = Math.max(longest, now - last);
        last = now;
        if (on) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
      return () => {
        on = false;
        return Math.max(longest, performance.now() - last);
      };
    };
  });
}

type Watched = Window & { __frameWatch: () => () => number; __stopWatch?: () => number };

/**
 * One intake in the page: the file read as the frames panel reads it,
 * decoded, the crop step's opening rectangle, cut and encoded. The bundle
 * has no worker to start, so this decodes on the page's own thread: its
 * longest frame gap until decoded is what the page did before the worker.
 */
async function pageIntake(app: RunningApp, path: string): Promise<{ ms: number; size: string; gap: number }> {
  return app.run(async (p: string) => {
    const B = (window as unknown as { QvnPhotosBench: Record<string, (...a: unknown[]) => unknown> }).QvnPhotosBench;
    const stop = (window as unknown as Watched).__frameWatch();
    const t0 = performance.now();
    const picture = (await B.decodePicture(B.pictureFile(p, B.readFileStretch))) as { bitmap: HTMLCanvasElement; width: number; height: number };
    const gap = stop();
    // The crop frame's own size at 1280 × 800 and its cover fit, as the crop step opens.
    const view = { w: 840, h: 472.5 };
    const t = B.fitTransform(view, { image: { w: picture.width, h: picture.height }, min: 'cover' }) as { s: number; ox: number; oy: number };
    const ref = (await B.encodeCroppedPicture(picture, { x: -t.ox / t.s, y: -t.oy / t.s, width: view.w / t.s, height: view.h / t.s })) as { base64: string; thumb: string };
    const ms = performance.now() - t0;
    picture.bitmap.width = 0;
    return { ms, size: `${ref.base64.length}/${ref.thumb.length}`, gap };
  }, path);
}

/**
 * The picture dropped on the open frames panel, as a file manager drops it:
 * the longest frame gap from the drop until the crop step shows, and how long that took.
 */
async function dropToCrop(app: RunningApp, path: string): Promise<{ gap: number; ms: number }> {
  // From the moment the panel starts the intake (its busy line shows) to the crop step's picture.
  await app.run(() => {
    const w = window as unknown as Watched & { __intake?: Promise<{ ms: number; gap: number }> };
    w.__intake = new Promise((done) => {
      let start = 0;
      let stop: (() => number) | null = null;
      const seen = new MutationObserver(() => {
        if (!start && document.querySelector('.qvn-frames-busy')) {
          start = performance.now();
          stop = w.__frameWatch();
        }
        if (start && document.querySelector('.qvn-crop-picture canvas')) {
          seen.disconnect();
          // The crop step's first frame is part of it.
          requestAnimationFrame(() => done({ ms: performance.now() - start, gap: stop!() }));
        }
      });
      seen.observe(document.body, { childList: true, subtree: true });
    });
  });
  await dropFiles(app, [path]);
  await app.waitFor(() => document.querySelector('.qvn-crop-picture canvas'), { timeoutMs: 60000 });
  const { ms, gap } = await app.run(() => (window as unknown as { __intake: Promise<{ ms: number; gap: number }> }).__intake);
  await typeKeys(app, KEY.escape);
  await app.waitFor(() => !document.querySelector('.qvn-crop-frame'));
  return { gap, ms };
}

/** The longest frame gap of the same page doing nothing for as long. */
async function idleGap(app: RunningApp, ms: number): Promise<number> {
  return app.run(async (span: number) => {
    const stop = (window as unknown as Watched).__frameWatch();
    await new Promise((r) => setTimeout(r, span));
    return stop();
  }, ms);
}

/** The floor: ImageMagick cuts the same rectangle, scales twice and writes both JPEGs in one call. */
function magickIntake(src: string, out: string): number {
  const t0 = performance.now();
  execFileSync('convert', [
    src, '-auto-orient', '-crop', '6000x3375+0+312', '+repage',
    '-resize', '1920x1080!', '-quality', '88', '-write', join(out, 'photo.jpg'),
    '-resize', '220x124!', '-quality', '50', join(out, 'thumb.jpg'),
  ]);
  return performance.now() - t0;
}

// ---- drawing ----

/**
 * Arms the page: every pointer move with the button held is timed from its
 * event time to the first animation frame after the page has shown it. Both
 * pages say a move is shown the same way: their canvas's `data-points`
 * changes, seen by one MutationObserver over the element given.
 */
async function armDrawing(app: RunningApp, observe: string): Promise<void> {
  await app.run((sel: string) => {
    const times: number[] = [];
    const latencies: number[] = [];
    let shownUpTo = 0;
    let framed = 0;
    let running = true;
    const w = window as unknown as { __draw: { stop: () => { latencies: number[]; moves: number } } };
    addEventListener('pointermove', (e: PointerEvent) => {
      if (e.buttons & 1) times.push(e.timeStamp);
    }, { capture: true });
    const mark = () => {
      shownUpTo = times.length;
    };
    const tick = () => {
      const now = performance.now();
      for (; framed < shownUpTo; framed++) latencies.push(now - times[framed]);
      if (running) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    new MutationObserver(mark).observe(document.querySelector(sel)!, { subtree: true, childList: true, attributes: true, characterData: true });
    w.__draw = {
      stop: () => {
        running = false;
        return { latencies, moves: times.length };
      },
    };
    return null;
  }, observe);
}

async function bareCanvas(app: RunningApp): Promise<void> {
  await app.run(() => {
    document.body.style.margin = '0';
    const c = document.createElement('canvas');
    c.width = innerWidth;
    c.height = innerHeight;
    Object.assign(c.style, { position: 'fixed', inset: '0', background: '#111' });
    document.body.appendChild(c);
    const g = c.getContext('2d')!;
    g.strokeStyle = '#FFD34D';
    g.lineWidth = 4;
    g.lineCap = 'round';
    let last: { x: number; y: number } | null = null;
    let drawn = 0;
    c.addEventListener('pointerdown', (e) => (last = { x: e.clientX, y: e.clientY }));
    c.addEventListener('pointermove', (e) => {
      if (!last || !(e.buttons & 1)) return;
      g.beginPath();
      g.moveTo(last.x, last.y);
      g.lineTo(e.clientX, e.clientY);
      g.stroke();
      last = { x: e.clientX, y: e.clientY };
      c.dataset.points = String(++drawn);
    });
    c.addEventListener('pointerup', () => (last = null));
    return null;
  });
}

/** 2,000 distinct points on a looping curve inside the box. */
function strokePoints(box: { x: number; y: number; w: number; h: number }): { x: number; y: number }[] {
  const pts: { x: number; y: number }[] = [];
  for (let i = 0; i <= MOVES; i++) {
    const t = i / MOVES;
    let x = Math.round(box.x + box.w * (0.5 + 0.4 * Math.sin(2 * Math.PI * 3 * t)));
    const y = Math.round(box.y + box.h * (0.5 + 0.4 * Math.sin(2 * Math.PI * 2 * t + 0.5)));
    const prev = pts[pts.length - 1];
    if (prev && prev.x === x && prev.y === y) x += 1;
    pts.push({ x, y });
  }
  return pts;
}

async function stroke(app: RunningApp, pts: { x: number; y: number }[]): Promise<{ latencies: number[]; moves: number; ms: number }> {
  const send = (actions: Record<string, unknown>[]) =>
    app.session.command('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }] });
  const t0 = performance.now();
  await send([{ type: 'pointerMove', origin: 'viewport', x: pts[0].x, y: pts[0].y, duration: 0 }, { type: 'pointerDown', button: 0 }]);
  // In parts: the button stays down between calls until the actions are released.
  for (let i = 1; i < pts.length; i += 250) {
    await send(pts.slice(i, i + 250).map((p) => ({ type: 'pointerMove', origin: 'viewport', x: p.x, y: p.y, duration: 0 })));
  }
  await send([{ type: 'pointerUp', button: 0 }]);
  await app.session.command('DELETE', '/actions');
  const ms = performance.now() - t0;
  await app.run(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const r = await app.run(() => (window as unknown as { __draw: { stop: () => { latencies: number[]; moves: number } } }).__draw.stop());
  return { ...r, ms };
}

const box = (app: RunningApp, sel: string) =>
  app.run((s: string) => {
    const r = document.querySelector(s)!.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  }, sel);

function photo(dir: string): { base64: string; mime: string; ext: string; thumb: string } {
  const file = join(dir, 'frame.jpg');
  execFileSync('convert', ['-size', '1920x1080', 'gradient:#203040-#c0a070', '-quality', '88', file]);
  const thumb = execFileSync('convert', [file, '-resize', '220x124!', '-quality', '50', 'jpeg:-']);
  return { base64: readFileSync(file).toString('base64'), mime: 'image/jpeg', ext: 'jpg', thumb: thumb.toString('base64') };
}

export async function run({ runs }: { runs: number }): Promise<void> {
  // QVN_BENCH_PART=drawing leaves the intake out.
  const intake = process.env.QVN_BENCH_PART !== 'drawing';
  const folders = userWithDocuments();
  const big = join(folders.documents, 'stage.jpg');
  if (intake) execFileSync('convert', ['-size', '6000x4000', 'plasma:#203040-#e0c080', '-quality', '90', big]);
  const pkg = normalizePackage({ show: { title: 'Bench' }, fixtures: [{ channel: '1', photos: [photo(folders.tmpDir), null, null, null, null, null] }], presets: [], cues: [] } as never);
  const path = join(folders.documents, 'Bench.tessary');
  writeFileSync(path, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
  const bundle = await pageBundle('bench/photos/pageEntry.ts', 'QvnPhotosBench');

  const app = await startApp({ folders, args: [path], readySelector: '.qvn-top-bar', windowManager: intake });
  const drawn: { latencies: number[]; moves: number; ms: number }[] = [];
  const bareDrawn: { latencies: number[]; moves: number; ms: number }[] = [];
  const page: number[] = [];
  const magick: number[] = [];
  const dropGaps: number[] = [];
  const pageThreadGaps: number[] = [];
  const dropTimes: number[] = [];
  const idleGaps: number[] = [];
  let pts: { x: number; y: number }[] = [];
  try {
    await app.session.executeAsync(`const done = arguments[arguments.length - 1];\n${bundle}\nwindow.QvnPhotosBench = QvnPhotosBench; done(true);`, []);
    // Intake, alternating with the floor so both see the same machine; one warm-up each.
    await installFrameWatch(app);
    if (intake) await pageIntake(app, big);
    if (intake) magickIntake(big, folders.tmpDir);
    let size = '';
    for (let i = 0; i < (intake ? runs : 0); i++) {
      const r = await pageIntake(app, big);
      page.push(r.ms);
      pageThreadGaps.push(r.gap);
      size = r.size;
      magick.push(magickIntake(big, folders.tmpDir));
    }

    // The fixture's frames panel: the picture dropped on it, then drawing on the fixture's photo in draw mode.
    await app.run(() => (Array.from(document.querySelectorAll('[data-qvn-tab="fixtures"]')).find((b) => /^FIXTURES\d*$/.test(b.textContent ?? '')) as HTMLButtonElement).click());
    await clickOn(app, '[data-qvn-entity="FIXTURE"] [data-qvn-tile="0"] .qvn-photo-cell');
    await app.waitFor(() => document.querySelector('.qvn-frames-view img'));
    await app.run(() => {
      const got = Array.from(document.querySelectorAll('.qvn-frames-panel button')).find((b) => b.textContent?.includes('GOT IT'));
      (got as HTMLButtonElement | undefined)?.click();
    });
    if (intake) await dropToCrop(app, big);
    for (let i = 0; i < (intake ? runs : 0); i++) {
      const r = await dropToCrop(app, big);
      dropGaps.push(r.gap);
      dropTimes.push(r.ms);
      idleGaps.push(await idleGap(app, r.ms));
    }
    await clickOn(app, '.qvn-frames-panel button', 'DRAW');
    await sleep(300);
    pts = strokePoints(await box(app, '.qvn-frames-view'));
    const strokes = Math.max(2, Math.ceil(runs / 2));
    for (let i = 0; i <= strokes; i++) {
      await armDrawing(app, '.qvn-frames-view');
      const r = await stroke(app, pts);
      if (i > 0) drawn.push(r); // the first is a warm-up
      await clickOn(app, '.qvn-frames-panel button', 'UNDO');
      await sleep(300);
    }
    if (intake) {
      console.log(`intake of a 6000 × 4000 JPEG to the stored photo, ${runs} runs (base64 photo/thumbnail ${size} characters)`);
      console.log(`  program's page (file → PhotoRef)           ${fmt(page)}`);
      console.log(`  ImageMagick convert, one call              ${fmt(magick)}`);
      const intakeRatio = median(page) / median(magick);
      console.log(`  ratio ${intakeRatio.toFixed(2)}× (goal ≤ 1.0×) ${intakeRatio <= 1 ? 'ok' : 'OVER'}`);
      console.log(`the same JPEG dropped on the frames panel, from the intake's start until the crop step shows it: ${fmt(dropTimes)}`);
      console.log('  longest time between two painted frames of the page');
      console.log(`    from the intake's start to the crop step's first frame   ${fmt(dropGaps)}`);
      console.log(`    the idle page, as long                                   ${fmt(idleGaps)}`);
      console.log(`    decoding on the page's own thread instead                ${fmt(pageThreadGaps)}`);
      const gapRatio = median(dropGaps) / median(idleGaps);
      console.log(`  ratio ${gapRatio.toFixed(2)}× the idle page (goal ≤ 2.0×: a frame or two) ${gapRatio <= 2 ? 'ok' : 'OVER'}`);
    }
  } finally {
    await app.close();
  }

  const bare = await startApp({ binary: BARE, readySelector: 'p' });
  try {
    await bareCanvas(bare);
    // The very moves of draw mode: both windows are 1280 × 800.
    const fit = pts;
    const strokes = Math.max(2, Math.ceil(runs / 2));
    for (let i = 0; i <= strokes; i++) {
      await armDrawing(bare, 'body');
      const r = await stroke(bare, fit);
      if (i > 0) bareDrawn.push(r);
    }
  } finally {
    await bare.close();
    removeFolders(folders);
  }
  const med = (rs: { latencies: number[] }[]) => median(rs.map((r) => median(r.latencies)));
  const p95 = (rs: { latencies: number[] }[]) => median(rs.map((r) => quantile(r.latencies, 0.95)));
  const count = (rs: { latencies: number[]; moves: number; ms: number }[]) =>
    `${median(rs.map((r) => r.moves))} moves seen, ${median(rs.map((r) => r.latencies.length))} timed, stroke ${(median(rs.map((r) => r.ms)) / 1000).toFixed(1)} s`;
  console.log(`drawing: one stroke of ${MOVES} pointer moves, event time → painted frame, median of ${drawn.length} strokes`);
  console.log(`  draw mode (frames panel)   median ${med(drawn).toFixed(1)} ms, 95th percentile ${p95(drawn).toFixed(1)} ms (${count(drawn)})`);
  console.log(`  bare canvas page           median ${med(bareDrawn).toFixed(1)} ms, 95th percentile ${p95(bareDrawn).toFixed(1)} ms (${count(bareDrawn)})`);
  // Event times come in whole milliseconds, so a median of 1–2 ms moves in steps of a whole ratio; the mean shows what lies between.
  const mean = (rs: { latencies: number[] }[]) => median(rs.map((r) => r.latencies.reduce((a, b) => a + b, 0) / r.latencies.length));
  console.log(`  mean ${mean(drawn).toFixed(2)} ms against ${mean(bareDrawn).toFixed(2)} ms: ${(mean(drawn) / mean(bareDrawn)).toFixed(2)}×`);
  const drawRatio = med(drawn) / med(bareDrawn);
  console.log(`  ratio ${drawRatio.toFixed(2)}× (goal ≤ 1.25×) ${drawRatio <= 1.25 ? 'ok' : 'OVER'}; 95th percentile ratio ${(p95(drawn) / p95(bareDrawn)).toFixed(2)}×`);
}
