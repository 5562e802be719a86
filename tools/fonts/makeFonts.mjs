// Makes the interface's TrueType faces from the WOFF2 files of the @fontsource
// packages, with Debian's woff2_decompress (package woff2). Runs before the page
// build; the output folder is git-ignored.
//   node tools/fonts/makeFonts.mjs [--out DIR]
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeSheetFonts } from './sheetFonts.mjs';
import { makeSignFont } from './signFont.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// One TrueType file per face and letter subset; the stylesheet gives each its
// subset's unicode-range, so the web view fetches a file only when a text
// needs its letters, and Central European letters stay in the condensed faces.
// Saira has no Cyrillic: its Latin and Latin Extended cuts come first in the
// font stack, and Sofia Sans (Latin, Latin Extended, Cyrillic) takes the rest.
const SUBSETS = { latin: 'Latin', 'latin-ext': 'LatinExt', cyrillic: 'Cyrillic' };
const FAMILIES = [
  { name: 'SairaCondensed', pkg: 'saira-condensed', subsets: ['latin', 'latin-ext'], weights: [['Light', 300], ['Regular', 400], ['Medium', 500], ['SemiBold', 600]] },
  { name: 'SofiaSansCondensed', pkg: 'sofia-sans-condensed', subsets: ['latin', 'latin-ext', 'cyrillic'], weights: [['Light', 300], ['Regular', 400]] },
];
export const INTERFACE_FACES = FAMILIES.flatMap(({ name, pkg, subsets, weights }) =>
  subsets.flatMap((subset) =>
    weights.map(([style, weight]) => ({ file: `${name}-${style}-${SUBSETS[subset]}`, pkg, subset, weight })),
  ),
);

const TRUETYPE_SIGNATURE = 0x00010000;

function sourcePath(face) {
  return join(root, 'node_modules', '@fontsource', face.pkg, 'files', `${face.pkg}-${face.subset}-${face.weight}-normal.woff2`);
}

export function makeFonts(outDir) {
  const work = mkdtempSync(join(tmpdir(), 'qvn-fonts-'));
  try {
    mkdirSync(outDir, { recursive: true });
    for (const face of INTERFACE_FACES) {
      const source = sourcePath(face);
      if (!existsSync(source)) throw new Error(`missing font source ${source} (npm install?)`);
      // woff2_decompress writes its output beside its input, named after it.
      const input = join(work, `${face.file}.woff2`);
      copyFileSync(source, input);
      try {
        execFileSync('woff2_decompress', [input], { stdio: ['ignore', 'ignore', 'pipe'] });
      } catch (error) {
        const detail = error.code === 'ENOENT' ? 'woff2_decompress not found (apt-get install woff2)' : String(error.stderr || error.message).trim();
        throw new Error(`${face.file}: ${detail}`);
      }
      const ttf = readFileSync(join(work, `${face.file}.ttf`));
      if (ttf.length < 12 || ttf.readUInt32BE(0) !== TRUETYPE_SIGNATURE) throw new Error(`${face.file}: not a TrueType file`);
      const target = join(outDir, `${face.file}.ttf`);
      // Leave an unchanged file alone, so repeated builds do not touch it.
      if (!existsSync(target) || !readFileSync(target).equals(ttf)) writeFileSync(target, ttf);
    }
    // Faces of an earlier cut go, so the folder holds what the stylesheet names.
    const made = new Set(INTERFACE_FACES.map((face) => `${face.file}.ttf`));
    for (const name of readdirSync(outDir)) if (name.endsWith('.ttf') && !made.has(name)) rmSync(join(outDir, name));
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const at = args.indexOf('--out');
  const outDir = at >= 0 && args[at + 1] ? resolve(args[at + 1]) : join(root, 'web', 'styles', 'fonts');
  try {
    makeFonts(outDir);
    // The printable sheet's faces and the theme keys' signs go to their own folders; a test's --out makes the interface's only.
    if (at < 0) {
      makeSheetFonts();
      makeSignFont();
    }
  } catch (error) {
    console.error(`fonts: ${error instanceof Error ? error.message : error}`);
    process.exit(1);
  }
}
