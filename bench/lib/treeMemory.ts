// Resident memory of a program's process tree (the program, its web and
// network processes), sampled from /proc while an operation runs.
import { readdirSync, readFileSync } from 'node:fs';
import { sleep, startApp } from '../../tests/e2e/harness';

const MIB = 1024 * 1024;

/** The process and all its descendants. */
export function processTree(root: number): number[] {
  const parents = new Map<number, number>();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  return tree;
}

function rssOf(pid: number): number {
  try {
    const m = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Number(m[1]) * 1024 : 0;
  } catch {
    return 0;
  }
}

/** The process's name, or its id once it is gone. */
export function nameOf(pid: number): string {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return String(pid);
  }
}

/** The process's memory by kind (Rss, Anonymous, Shared_Clean, …, in bytes) from its smaps_rollup; empty once it is gone. */
export function memoryRollup(pid: number): Record<string, number> {
  try {
    const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const out: Record<string, number> = {};
    for (const m of text.matchAll(/^(\w+):\s+(\d+) kB/gm)) out[m[1]] = Number(m[2]) * 1024;
    return out;
  } catch {
    return {};
  }
}

/** Each process of the tree with its resident memory now. */
export function treeByProcess(root: number): string {
  return processTree(root).map((pid) => `${nameOf(pid)} ${mib(rssOf(pid))}`).join(', ');
}

/** The tree's resident memory now, in bytes (the sum over its processes). */
export function treeRss(root: number): number {
  return processTree(root).reduce((n, pid) => n + rssOf(pid), 0);
}

/**
 * Samples the tree's resident memory every `everyMs` until `stop()`, which
 * gives the highest sum seen, in bytes. The tree is listed again now and then,
 * so processes started meanwhile count.
 */
export function sampleTreeRss(root: number, everyMs = 10): { stop(): number; now(): number; peak(): number; byProcess(): string } {
  let peak = 0;
  let tree = processTree(root);
  let ticks = 0;
  // Each process's share at the moment of the peak, for a look at where it went.
  let atPeak: [number, number][] = [];
  const sample = () => {
    if (++ticks % 20 === 0) tree = processTree(root);
    const each = tree.map((pid) => [pid, rssOf(pid)] as [number, number]);
    const sum = each.reduce((n, [, r]) => n + r, 0);
    if (sum > peak) {
      peak = sum;
      atPeak = each;
    }
    return sum;
  };
  sample();
  const timer = setInterval(sample, everyMs);
  return {
    stop() {
      clearInterval(timer);
      sample();
      return peak;
    },
    now: sample,
    peak: () => Math.max(peak, sample()),
    byProcess: () => atPeak.map(([pid, r]) => `${nameOf(pid)} ${mib(r)}`).join(', '),
  };
}

/** Bytes as MiB, one decimal. */
export const mib = (bytes: number) => `${(bytes / MIB).toFixed(1)} MiB`;

/**
 * The resident memory of the program's process tree at rest after an empty
 * start (its start screen shown, two seconds later): what the figures of
 * the benches count from.
 */
export async function idleStartRss(): Promise<number> {
  const app = await startApp({ readySelector: '.qvn-start' });
  try {
    await sleep(2000);
    const pid = app.programPid();
    if (!pid) throw new Error('the program is not running');
    const samples: number[] = [];
    for (let i = 0; i < 5; i++, await sleep(100)) samples.push(treeRss(pid));
    samples.sort((a, b) => a - b);
    return samples[2];
  } finally {
    await app.close();
  }
}
