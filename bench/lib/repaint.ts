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
  await app.run((a: Area) => {
    const d = document.createElement('div');
    d.id = 'bench-repaint';
    Object.assign(d.style, { position: 'fixed', left: `${a.left}px`, top: `${a.top}px`, width: `${a.width}px`, height: `${a.height}px`, zIndex: '2000', pointerEvents: 'none' });
    document.body.appendChild(d);
    return null;
  }, area);
  await sleep(300);
  await app.run(() => {
    const layer = document.getElementById('bench-repaint')!;
    (window as unknown as BenchChange).__benchChange = (k) => void (layer.style.background = k % 2 ? 'transparent' : 'rgba(255,255,255,0)');
    return null;
  });
  const out = await changeToPaint(app, runs);
  await app.run(() => void document.getElementById('bench-repaint')?.remove());
  await sleep(300);
  return out;
}

