// Generated shows of the sizes theatre and arena rigs reach: 500, 2,000,
// 5,000 and 10,000 fixtures, 0.6 photos a fixture (JPEGs of about 100 KB,
// no two alike, laid out as the touring show lays them out). The photos and
// the show files are made once and kept in the bench cache (see touringShow.ts).
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { benchCache, photoFolder, photographedRig, writeShowFile } from './touringShow';

export const SHOW_SIZES = [500, 2000, 5000, 10000] as const;
export const PHOTOS_PER_FIXTURE = 0.6;
// Bumped whenever the photos or the shows would come out differently.
const MAKE_VERSION = 'sized-1';

const photoCount = (fixtures: number) => Math.round(fixtures * PHOTOS_PER_FIXTURE);

/** Enough photos for the largest show; each show takes the first of them. */
export function sizedPhotos(): string {
  return photoFolder(MAKE_VERSION, photoCount(Math.max(...SHOW_SIZES)), 12, 20260311);
}

/** The show of `fixtures` fixtures as a package file, made when it is not there yet. */
export async function sizedShowFile(fixtures: number): Promise<string> {
  const file = join(benchCache(), `${MAKE_VERSION}-${fixtures}.tessary`);
  if (existsSync(file)) return file;
  console.log(`making the ${fixtures}-fixture bench show in ${file} (once)…`);
  return writeShowFile(file, photographedRig(fixtures, sizedPhotos(), photoCount(fixtures)));
}

/** The sizes asked for in $QVN_BENCH_SIZES (a comma-separated list of SHOW_SIZES), else all of them. */
export function sizesAsked(): number[] {
  const asked = (process.env.QVN_BENCH_SIZES ?? '').split(',').map((s) => Number(s.trim())).filter((n) => n > 0);
  const unknown = asked.filter((n) => !(SHOW_SIZES as readonly number[]).includes(n));
  if (unknown.length) throw new Error(`QVN_BENCH_SIZES: no show of ${unknown.join(', ')} fixtures (sizes: ${SHOW_SIZES.join(', ')})`);
  return asked.length ? asked : [...SHOW_SIZES];
}
