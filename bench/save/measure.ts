// Figures shared by the two SAVE benchmarks (in Node and through the real program).
import { spawnSync } from 'node:child_process';
import { closeSync, fsyncSync, openSync, rmSync } from 'node:fs';
import { dirname } from 'node:path';

export { median } from '../lib/stats.mjs';

export const MIB = 1024 * 1024;

/** Whole milliseconds, as a list. */
export const list = (xs: number[]) => `[${xs.map((x) => x.toFixed(0)).join(', ')}]`;

/** Times of `cp` of the file beside itself, `runs` times; the copy is removed each time. */
export function cpTimes(path: string, runs: number): number[] {
  const copies: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    const r = spawnSync('cp', [path, `${path}.cp`]);
    copies.push(performance.now() - t0);
    if (r.status !== 0) throw new Error(`cp failed: ${r.stderr}`);
    rmSync(`${path}.cp`);
  }
  return copies;
}

/** Flushes a file or folder to disk. */
export function fsyncPath(path: string): void {
  const fd = openSync(path, 'r');
  try {
    fsyncSync(fd);
  } finally {
    closeSync(fd);
  }
}

/**
 * Times of a durable copy of the file beside itself, `runs` times: `cp`, then
 * fsync of the copy and of its folder, as a save makes its file durable.
 */
export function durableCopyTimes(path: string, runs: number): number[] {
  const copies: number[] = [];
  const copy = `${path}.cp`;
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    const r = spawnSync('cp', [path, copy]);
    if (r.status !== 0) throw new Error(`cp failed: ${r.stderr}`);
    fsyncPath(copy);
    fsyncPath(dirname(copy));
    copies.push(performance.now() - t0);
    rmSync(copy);
  }
  return copies;
}
