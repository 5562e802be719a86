// Makes the face of the theme keys' two signs, ☀ and ☾, cut from the
// system's DejaVu Sans (Debian's fonts-dejavu-core) with Debian's fonttools
// (pyftsubset). Neither interface family has them; found among the system's
// faces instead, they cost the start screen's first frame about 10 ms of face
// look-ups, and they looked as whatever face a machine had.
//   node tools/fonts/signFont.mjs [--out FILE]   (default web/styles/signs/ThemeSigns.ttf)
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

export const SIGN_FONT = join(root, 'web', 'styles', 'signs', 'ThemeSigns.ttf');
export const SIGN_SOURCE = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
/** The signs, as code points: U+2600 BLACK SUN WITH RAYS, U+263E LAST QUARTER MOON. */
export const SIGNS = [0x2600, 0x263e];

export function makeSignFont(target = SIGN_FONT, source = SIGN_SOURCE) {
  if (!existsSync(source)) throw new Error(`missing font source ${source} (apt-get install fonts-dejavu-core)`);
  const work = mkdtempSync(join(tmpdir(), 'qvn-signs-'));
  try {
    const out = join(work, 'signs.ttf');
    const unicodes = SIGNS.map((cp) => `U+${cp.toString(16).toUpperCase()}`).join(',');
    try {
      // The source's own timestamp is kept (pyftsubset's default): the same bytes on every build.
      execFileSync('pyftsubset', [source, `--unicodes=${unicodes}`, `--output-file=${out}`, '--layout-features=', '--drop-tables+=FFTM'], {
        stdio: ['ignore', 'ignore', 'pipe'],
      });
    } catch (error) {
      throw new Error(error.code === 'ENOENT' ? 'pyftsubset not found (apt-get install fonttools)' : `pyftsubset: ${String(error.stderr || error.message).trim()}`);
    }
    const bytes = readFileSync(out);
    mkdirSync(dirname(target), { recursive: true });
    if (!existsSync(target) || !readFileSync(target).equals(bytes)) writeFileSync(target, bytes);
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const at = args.indexOf('--out');
  try {
    makeSignFont(at >= 0 && args[at + 1] ? resolve(args[at + 1]) : SIGN_FONT);
  } catch (error) {
    console.error(`sign font: ${error instanceof Error ? error.message : error}`);
    process.exit(1);
  }
}
