// A set of distinct camera-sized JPEGs for benchmarks, made once with
// ImageMagick and kept in the temporary folder for later runs: crops of one
// detailed picture, each at its own place and hue, so no two repeat.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, renameSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const W = 1280;
const H = 720;
const BATCH = 100;

/** The paths of `count` JPEGs of 1280 × 720, about 100 KB each. */
export function photoSet(count: number): string[] {
  const dir = join(tmpdir(), `qvn-bench-photos-v1-${count}`);
  const names = Array.from({ length: count }, (_, i) => `p${String(i).padStart(5, '0')}.jpg`);
  if (!existsSync(dir) || readdirSync(dir).filter((n) => n.endsWith('.jpg')).length !== count) {
    const work = `${dir}.part${process.pid}`;
    rmSync(work, { recursive: true, force: true });
    mkdirSync(work, { recursive: true });
    const base = join(work, 'base.png');
    // Fractal clouds with grain: detail a JPEG cannot squeeze away.
    execFileSync('convert', ['-size', `${2 * W}x${2 * H}`, '-seed', '7', 'plasma:fractal', '-blur', '0x2', '-attenuate', '0.4', '+noise', 'Gaussian', base]);
    for (let from = 0; from < count; from += BATCH) {
      const args = [base, '-write', 'mpr:b', '+delete'];
      for (let i = from; i < Math.min(count, from + BATCH); i++) {
        const x = (i * 37) % W;
        const y = (i * 23) % H;
        const hue = (i * 7) % 200;
        args.push('(', 'mpr:b', '-crop', `${W}x${H}+${x}+${y}`, '+repage', '-modulate', `100,${80 + (i % 5) * 10},${hue}`, '-quality', '65', '-write', join(work, names[i]), '+delete', ')');
      }
      args.push('mpr:b', 'null:');
      execFileSync('convert', args);
    }
    rmSync(base);
    rmSync(dir, { recursive: true, force: true });
    renameSync(work, dir);
  }
  return names.map((n) => join(dir, n));
}
