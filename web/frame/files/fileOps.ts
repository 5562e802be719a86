import { pageSlot } from '../page/framePage';
import { documentStore } from '../store/documentStore';

// One file operation at a time: a document command that arrives while another
// runs (or while the busy line is up) is dropped, not interleaved. The lock
// covers the file work only: while an operation waits for the user's answer
// to a question, the lock is let go, so the shortcuts and other commands go on.
const lock = pageSlot(() => ({ running: false, idleWaiters: [] as (() => void)[] }));

export function fileOperationRunning(): boolean {
  return lock().running || documentStore.getState().busy !== null;
}

function release(): void {
  const page = lock();
  page.running = false;
  const waiters = page.idleWaiters;
  page.idleWaiters = [];
  for (const w of waiters) w();
}

async function acquire(): Promise<void> {
  const page = lock();
  while (page.running) await new Promise<void>((resolve) => page.idleWaiters.push(resolve));
  page.running = true;
}

/** Runs the operation alone, or not at all when another one runs. */
export async function exclusive(run: () => Promise<void>): Promise<void> {
  if (fileOperationRunning()) return;
  lock().running = true;
  try {
    await run();
  } finally {
    release();
  }
}

/** Runs the operation alone, after the one now running has ended. */
export async function afterRunning(run: () => Promise<void>): Promise<void> {
  await acquire();
  try {
    await run();
  } finally {
    release();
  }
}

/**
 * Inside a running operation: lets the lock go while `wait` runs (a question
 * to the user), and takes it back, after whatever started meanwhile has ended,
 * before the operation goes on with its file work.
 */
export async function unlockedWhile<T>(wait: () => Promise<T>): Promise<T> {
  const held = lock().running;
  if (held) release();
  try {
    return await wait();
  } finally {
    if (held) await acquire();
  }
}
