// Makes the printable sheet's sixteen WOFF2 faces from the @fontsource
// packages: Saira's Latin cut as it comes; Sofia Sans with its Latin and
// Cyrillic cuts merged (Debian's fonttools, pyftmerge) and compressed again
// (woff2_compress), so a value in the Cyrillic stack is set wholly in it.
//   node tools/fonts/sheetFonts.mjs [--out DIR] [--only NAME,…]   (default web/print/fonts, every face)
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

export const SHEET_FONT_DIR = join(root, 'web', 'print', 'fonts');

export const SHEET_FACES = [
  ...[100, 200, 300, 400, 600].map((weight) => ({ pkg: 'saira-extra-condensed', weight, subsets: ['latin'] })),
  ...[300, 400, 500].map((weight) => ({ pkg: 'saira-condensed', weight, subsets: ['latin'] })),
  ...[100, 200, 300, 400, 600].map((weight) => ({ pkg: 'sofia-sans-extra-condensed', weight, subsets: ['latin', 'cyrillic'] })),
  ...[300, 400, 500].map((weight) => ({ pkg: 'sofia-sans-condensed', weight, subsets: ['latin', 'cyrillic'] })),
];

const source = (pkg, subset, weight) => join(root, 'node_modules', '@fontsource', pkg, 'files', `${pkg}-${subset}-${weight}-normal.woff2`);

function run(tool, args, hint) {
  try {
    execFileSync(tool, args, { stdio: ['ignore', 'ignore', 'pipe'], env: { ...process.env, SOURCE_DATE_EPOCH: '0' } });
  } catch (error) {
    throw new Error(error.code === 'ENOENT' ? `${tool} not found (${hint})` : `${tool}: ${String(error.stderr || error.message).trim()}`);
  }
}

function writeIfChanged(target, bytes) {
  if (!existsSync(target) || !readFileSync(target).equals(bytes)) writeFileSync(target, bytes);
}

/** `only`: names ("<package>-<weight>") to make, all when not given. */
export function makeSheetFonts(outDir = SHEET_FONT_DIR, only = null) {
  mkdirSync(outDir, { recursive: true });
  const work = mkdtempSync(join(tmpdir(), 'qvn-sheet-fonts-'));
  try {
    for (const face of SHEET_FACES) {
      const name = `${face.pkg}-${face.weight}`;
      if (only && !only.includes(name)) continue;
      const inputs = face.subsets.map((subset) => source(face.pkg, subset, face.weight));
      for (const input of inputs) if (!existsSync(input)) throw new Error(`missing font source ${input} (npm install?)`);
      if (inputs.length === 1) {
        writeIfChanged(join(outDir, `${name}.woff2`), readFileSync(inputs[0]));
        continue;
      }
      // A merged face newer than its sources is kept: merging takes a second or two per face.
      const target = join(outDir, `${name}.woff2`);
      if (existsSync(target) && inputs.every((input) => statSync(input).mtimeMs <= statSync(target).mtimeMs)) continue;
      const copies = inputs.map((input, i) => {
        const copy = join(work, `${name}-${i}.woff2`);
        copyFileSync(input, copy);
        return copy;
      });
      const merged = join(work, `${name}.ttf`);
      run('pyftmerge', [`--output-file=${merged}`, ...copies], 'apt-get install fonttools python3-brotli');
      run('woff2_compress', [merged], 'apt-get install woff2');
      writeIfChanged(join(outDir, `${name}.woff2`), readFileSync(join(work, `${name}.woff2`)));
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const at = args.indexOf('--out');
  const only = args.indexOf('--only');
  try {
    makeSheetFonts(at >= 0 && args[at + 1] ? resolve(args[at + 1]) : SHEET_FONT_DIR, only >= 0 ? String(args[only + 1] ?? '').split(',') : null);
  } catch (error) {
    console.error(`sheet fonts: ${error instanceof Error ? error.message : error}`);
    process.exit(1);
  }
}
