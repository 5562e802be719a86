// Lets other work queued on the worker's thread run (another request's step,
// incoming messages) before going on. A macrotask, not a microtask: queued
// messages only run between macrotasks. setTimeout is the last resort, since
// nested timers are clamped to several milliseconds, except inside a worker:
// there, in this web view, a message through a MessageChannel takes a round
// trip through other processes that cost a save hundreds of milliseconds.

export type YieldFn = () => Promise<void>;

/** Work goes on for this long between two real yields of a timer. */
export const SLICE_MS = 16;

/**
 * A yield that lets other work run only once `sliceMs` have passed since the
 * last one that did, and else goes on at once: a timer nested in a timer
 * waits several milliseconds, and a yield every twelve photos would cost a
 * show of a thousand photos half a second of waiting.
 */
export function timeSliced(real: YieldFn, now: () => number = () => performance.now(), sliceMs = SLICE_MS): YieldFn {
  let last = now();
  return () => {
    if (now() - last < sliceMs) return Promise.resolve();
    return real().then(() => {
      last = now();
    });
  };
}

function makeYield(): YieldFn {
  const g = globalThis as { setImmediate?: (cb: () => void) => unknown; MessageChannel?: typeof MessageChannel };
  if (typeof g.setImmediate === 'function') {
    const immediate = g.setImmediate;
    return () => new Promise<void>((resolve) => void immediate(resolve));
  }
  const scope = globalThis as { WorkerGlobalScope?: abstract new () => unknown };
  const inWorker = typeof scope.WorkerGlobalScope === 'function' && globalThis instanceof scope.WorkerGlobalScope;
  if (typeof g.MessageChannel === 'function' && !inWorker) {
    const channel = new g.MessageChannel();
    const waiting: (() => void)[] = [];
    channel.port1.onmessage = () => waiting.shift()?.();
    return () =>
      new Promise<void>((resolve) => {
        waiting.push(resolve);
        channel.port2.postMessage(0);
      });
  }
  return timeSliced(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
}

export const yieldControl: YieldFn = makeYield();
