// A part of the window repainted with nothing else changed, for the benches
// that time input to the painted frame: the paint alone that an input changing
// every pixel of that part pays, on the page shown.
import { sleep, type RunningApp } from '../../tests/e2e/harness';

/** What `changeToPaint` calls in the page: the change of run `k`, which the caller put there first. */
export interface BenchChange {
  __benchChange: (k: number) => void;
}

/** What `installPaintedSignal` puts in the page. */
export interface PaintedSignal {
  /** Calls `done` with the time once the next frame is painted: when a task queued in its animation-frame callback runs. */
  __benchPainted: (done: (now: number) => void) => void;
}

/** Puts `__benchPainted` in the page, for the benches' in-page timing. */
export async function installPaintedSignal(app: RunningApp): Promise<void> {
  await app.run(() => {
    (window as unknown as PaintedSignal).__benchPainted = (done) =>
      requestAnimationFrame(() => {
        const c = new MessageChannel();
        c.port1.onmessage = () => {
          const now = performance.now();
          // Closed once heard: open channels slow every later frame of the page.
          c.port1.close();
          c.port2.close();
          done(now);
        };
        c.port2.postMessage(null);
      });
    return null;
  });
}

/**
 * The page's `__benchChange(k)` timed to the painted frame it brings, `runs`
 * times after one unmeasured run. The frame counts as painted when a task
 * queued in its animation-frame callback runs.
 */
export async function changeToPaint(app: RunningApp, runs: number): Promise<number[]> {
  const out: number[] = [];
  await installPaintedSignal(app);
  for (let i = 0; i <= runs; i++) {
    const ms = await app.run(
      (k: number) =>
        new Promise<number>((done) => {
          const t0 = performance.now();
          (window as unknown as BenchChange).__benchChange(k);
          (window as unknown as PaintedSignal).__benchPainted((now) => done(now - t0));
        }),
      i,
    );
    if (i > 0) out.push(ms);
    await sleep(100);
  }
  return out;
}

/** A rectangle of the window, CSS px. */
export interface Area {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * `area` repainted with no input and no script of the page: a clear layer
 * over it switched between two backgrounds that draw the same, timed to the
 * painted frame. Whatever lies beneath is drawn again, so this is the paint
 * that any change of every pixel there pays on the page shown.
 */
export async function areaRepaint(app: RunningApp, area: Area, runs: number): Promise<number[]> {
  await addRepaintLayer(app, area);
  await sleep(300);
  await setLayerChange(app);
  const out = await changeToPaint(app, runs);
  await removeRepaintLayer(app);
  await sleep(300);
  return out;
}

/** How many back-to-back repaints one turn of `areaRepaintInTurns` times: their mean is finer than the page's whole milliseconds. */
export const TURN_REPAINTS = 4;

/** One subject of `areaRepaintInTurns`: a window, and a style sheet its page holds during this subject's turns. */
export interface RepaintSubject {
  app: RunningApp;
  /** What the page shows differently for this subject (a part hidden); none: the page as it is. */
  sheet?: string;
}

/**
 * `area` repainted as in `areaRepaint`, for each of `subjects` by turns: one
 * turn of TURN_REPAINTS back-to-back repaints for one, then one for the next,
 * the order swapped each round, so that every subject is timed under the same
 * load. Subjects may share a window: before its turn a subject's sheet is put
 * in the page and two frames painted with it, untimed. Per subject, `runs`
 * means of one turn each, after one unmeasured round.
 */
export async function areaRepaintInTurns(subjects: RepaintSubject[], area: Area, runs: number): Promise<number[][]> {
  const apps = [...new Set(subjects.map((s) => s.app))];
  for (const app of apps) await addRepaintLayer(app, area);
  await sleep(300);
  for (const app of apps) {
    await setLayerChange(app);
    await installPaintedSignal(app);
  }
  const held = new Map(apps.map((app) => [app, '']));
  const out = subjects.map((): number[] => []);
  for (let i = 0; i <= runs; i++) {
    const order = subjects.map((_, j) => j);
    if (i % 2) order.reverse();
    for (const j of order) {
      const { app, sheet = '' } = subjects[j];
      if (held.get(app) !== sheet) {
        await holdSheet(app, sheet);
        held.set(app, sheet);
      }
      const ms = await app.run(
        (k0: number, n: number) =>
          new Promise<number>((done) => {
            const w = window as unknown as BenchChange & PaintedSignal;
            const t0 = performance.now();
            const next = (k: number) => {
              w.__benchChange(k);
              w.__benchPainted((now) => (k + 1 < k0 + n ? next(k + 1) : done(now - t0)));
            };
            next(k0);
          }),
        i * TURN_REPAINTS,
        TURN_REPAINTS,
      );
      if (i > 0) out[j].push(ms / TURN_REPAINTS);
      await sleep(50);
    }
  }
  for (const app of apps) {
    if (held.get(app) !== '') await holdSheet(app, '');
    await removeRepaintLayer(app);
  }
  await sleep(300);
  return out;
}

/** Puts `sheet` in the page in place of the one it held, and waits for two frames painted with it: the next turn times repaints alone. */
async function holdSheet(app: RunningApp, sheet: string): Promise<void> {
  await app.run(
    (css: string) =>
      new Promise<null>((done) => {
        let el = document.getElementById('bench-sheet');
        if (!el) {
          el = document.createElement('style');
          el.id = 'bench-sheet';
          document.head.appendChild(el);
        }
        el.textContent = css;
        const painted = (window as unknown as PaintedSignal).__benchPainted;
        painted(() => painted(() => done(null)));
      }),
    sheet,
  );
}

/** A clear layer over `area`, above the page's own content: what `setLayerChange` switches. */
async function addRepaintLayer(app: RunningApp, area: Area): Promise<void> {
  await app.run((a: Area) => {
    const d = document.createElement('div');
    d.id = 'bench-repaint';
    Object.assign(d.style, { position: 'fixed', left: `${a.left}px`, top: `${a.top}px`, width: `${a.width}px`, height: `${a.height}px`, zIndex: '2000', pointerEvents: 'none' });
    document.body.appendChild(d);
    return null;
  }, area);
}

/** `__benchChange` switches the layer between two backgrounds that draw the same. */
async function setLayerChange(app: RunningApp): Promise<void> {
  await app.run(() => {
    const layer = document.getElementById('bench-repaint')!;
    (window as unknown as BenchChange).__benchChange = (k) => void (layer.style.background = k % 2 ? 'transparent' : 'rgba(255,255,255,0)');
    return null;
  });
}

async function removeRepaintLayer(app: RunningApp): Promise<void> {
  await app.run(() => void document.getElementById('bench-repaint')?.remove());
}
