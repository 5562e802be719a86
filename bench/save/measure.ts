// Figures shared by the two SAVE benchmarks (in Node and through the real program).
import { spawnSync } from 'node:child_process';
import { rmSync } from 'node:fs';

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
