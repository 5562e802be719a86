// The touring show of the real-program benches: 2,000 fixtures and 1,200
// real JPEG focus photos of about 100 KB, no two alike. The photos are made
// once with ImageMagick (crops of a few detailed fractal pictures, each crop
// at its own place and in its own tint) and kept, with the show file built
// from them, in a cache outside the repository: $QVN_BENCH_CACHE, else
// /work/bench-cache when /work exists, else the system's temporary folder.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { normalizePackage, type PhotoRef, type ShowPackage } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { showFile } from '../../tests/e2e/shows';

export const TOURING_FIXTURES = 2000;
export const TOURING_PHOTOS = 1200;
const WIDTH = 1280;
const HEIGHT = 720;
// Bumped whenever the photos or the show would come out differently.
const MAKE_VERSION = 'touring-1';

export function benchCache(): string {
  const dir = process.env.QVN_BENCH_CACHE || (existsSync('/work') ? '/work/bench-cache' : join(tmpdir(), 'qvn-bench-cache'));
  mkdirSync(dir, { recursive: true });
  return dir;
}

function needImageMagick(): void {
  if (spawnSync('sh', ['-c', 'command -v convert'], { stdio: 'ignore' }).status !== 0) {
    throw new Error('ImageMagick\'s convert is needed to make the bench photos once (Debian: apt-get install -y imagemagick)');
  }
}

/** A reproducible run of numbers for the crops' places and tints. */
function numbers(seed: number): () => number {
  let x = seed >>> 0;
  return () => (x = (Math.imul(x, 1103515245) + 12345) >>> 0) / 2 ** 32;
}

/**
 * A folder of `count` JPEGs (0.jpg …) made from `bases` fractal pictures, each
 * photo a crop at its own place in its own tint; made when not complete yet.
 * The same name, count, bases and seed always give the same photos.
 */
export function photoFolder(name: string, count: number, bases: number, seed: number): string {
  const dir = join(benchCache(), `${name}-photos`);
  const done = join(dir, 'complete');
  if (existsSync(done)) return dir;
  needImageMagick();
  rmSync(dir, { recursive: true, force: true });
  const work = `${dir}.making`;
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  console.log(`making ${count} bench photos with ImageMagick in ${dir} (once)…`);
  const baseW = WIDTH * 2;
  const baseH = HEIGHT * 2;
  for (let b = 0; b < bases; b++) {
    // A fractal picture: detail at every scale, as a photo has, so its JPEG is as large as one.
    execFileSync('convert', ['-size', `${baseW}x${baseH}`, '-seed', String(101 + b), 'plasma:fractal', '-depth', '8', join(work, `base${b}.mpc`)], {
      stdio: 'inherit',
    });
  }
  const next = numbers(seed);
  const perCommand = 50;
  for (let first = 0; first < count; first += perCommand) {
    const b = Math.floor((first * bases) / count);
    const args = [join(work, `base${b}.mpc`)];
    for (let i = first; i < Math.min(count, first + perCommand); i++) {
      const x = Math.floor(next() * (baseW - WIDTH));
      const y = Math.floor(next() * (baseH - HEIGHT));
      const hue = 80 + Math.floor(next() * 40);
      const saturation = 80 + Math.floor(next() * 40);
      args.push(
        '(', '+clone', '-crop', `${WIDTH}x${HEIGHT}+${x}+${y}`, '+repage', '-modulate', `100,${saturation},${hue}`,
        '-quality', '76', '-sampling-factor', '4:2:0', '-strip', '-write', join(work, `${i}.jpg`), '+delete', ')',
      );
    }
    args.push('null:');
    execFileSync('convert', args, { stdio: 'inherit' });
  }
  for (const name of readdirSync(work)) if (name.startsWith('base')) rmSync(join(work, name));
  writeFileSync(join(work, 'complete'), `${count} photos\n`);
  renameSync(work, dir);
  return dir;
}

/** The folder of 1,200 JPEGs (0.jpg …), made when it is not complete yet. */
export function touringPhotos(): string {
  return photoFolder(MAKE_VERSION, TOURING_PHOTOS, 6, 20260101);
}

const POSITIONS = ['FOH 1', 'FOH 2', 'BOX BOOM L', 'BOX BOOM R', 'LX 1', 'LX 2', 'LX 3', 'BOOM SL', 'BOOM SR', 'FLOOR'];
const PURPOSES = ['Key light, downstage left', 'Back light, centre', 'Side wash, warm', 'Special on the chair', 'Door frame shutter cut'];

/**
 * A rig of `count` fixtures with `photoCount` photos of `photos`, laid out as
 * the touring show lays them out: the show's poster photo, then one on every
 * fixture and a second on every other one from the first, until they run out.
 */
export function photographedRig(count: number, photos: string, photoCount: number): ShowPackage {
  const photo = (i: number): PhotoRef => ({
    base64: '',
    mime: 'image/jpeg',
    ext: 'jpg',
    blob: new Blob([readFileSync(join(photos, `${i}.jpg`))], { type: 'image/jpeg' }),
  } as PhotoRef);
  let used = 0;
  const take = () => (used < photoCount ? photo(used++) : null);
  const poster = take();
  const fixtures = Array.from({ length: count }, (_, i) => {
    const slots: (PhotoRef | null)[] = [null, null, null, null, null, null];
    slots[0] = take();
    if (i % 2 === 0) slots[1] = take();
    return {
      channel: String(101 + i),
      dmx: `${1 + Math.floor(i / 42)}.${String(1 + ((i * 12) % 500)).padStart(3, '0')}`,
      type: 'Profile 26°',
      name: `Unit ${i + 1}`,
      brand: 'Maker',
      family: 'Family',
      model: 'Model 750',
      position: POSITIONS[i % POSITIONS.length],
      gel: ['L201', 'R132', 'L728', ''][i % 4],
      gobo: i % 5 === 0 ? '78487' : '',
      purpose: PURPOSES[i % PURPOSES.length],
      focus: 'Hard edge on the portal, iris to the door frame',
      notes: i % 7 === 0 ? 'Check shutter 3 after the interval' : '',
      photos: slots,
    };
  });
  return normalizePackage({
    show: { title: 'Touring show', theater: 'Bench theatre', photos: [poster, null, null, null, null, null] },
    fixtures,
    presets: [],
    cues: [],
  } as never);
}

/** Writes the package as `file` (by the program's own writer), through a temporary file. */
export async function writeShowFile(file: string, pkg: ShowPackage): Promise<string> {
  const { data } = await buildPackage(pkg, { photoSource: blobPhotoSource });
  writeFileSync(`${file}.making`, data);
  renameSync(`${file}.making`, file);
  return file;
}

/** The touring show as a package file: 2,000 fixtures and 1,200 photos, laid out as `photographedRig` says. */
export async function touringShowFile(): Promise<string> {
  const file = join(benchCache(), `${MAKE_VERSION}-show.tessary`);
  if (existsSync(file)) return file;
  return writeShowFile(file, photographedRig(TOURING_FIXTURES, touringPhotos(), TOURING_PHOTOS));
}

/** The 300 MB show of the SAVE bench (300 photos of 1 MiB that do not deflate), kept beside the touring show. */
export async function largeShowFile(): Promise<string> {
  const file = join(benchCache(), 'save-300-show.tessary');
  if (existsSync(file)) return file;
  writeFileSync(`${file}.making`, await showFile('Bench show', 300, 1024 * 1024));
  renameSync(`${file}.making`, file);
  return file;
}

/** The file's size in MiB, for the figures. */
export const sizeMiB = (file: string) => statSync(file).size / (1024 * 1024);
