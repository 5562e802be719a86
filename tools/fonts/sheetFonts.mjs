// Makes the printable sheet's sixteen WOFF2 faces from the @fontsource
// packages: Saira's Latin cut as it comes; Sofia Sans with its Latin and
// Cyrillic cuts merged (Debian's fonttools: pyftsubset takes out of the
// Cyrillic cut what the Latin one maps, pyftmerge joins them) and compressed
// again (woff2_compress), so a value in the Cyrillic stack is set wholly in it.
//   node tools/fonts/sheetFonts.mjs [--out DIR] [--only NAME,…]   (default web/print/fonts, every face)
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

const SELF = fileURLToPath(import.meta.url);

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

const COMBINING = /^\p{M}$/u;

/** The code points a font maps, as hexadecimal text, from its character map as ttx writes it out. */
function codePoints(file, work) {
  const xml = join(work, 'cmap.ttx');
  run('ttx', ['-q', '-t', 'cmap', '-o', xml, file], 'apt-get install fonttools python3-brotli');
  const points = new Set([...readFileSync(xml, 'utf8').matchAll(/<map code="0x([0-9a-fA-F]+)"/g)].map((m) => m[1].toUpperCase().padStart(4, '0')));
  rmSync(xml);
  return [...points].sort();
}

/**
 * Where two cuts map one character, the merge keeps both glyphs and swaps
 * the later cut's in through a 'locl' lookup in every script of that cut:
 * Sofia Sans's Cyrillic cut also maps the capital A, the space and a few
 * others, so Latin text in a merged face was drawn with glyphs outside the
 * character map, and a printed PDF's text lost those letters. Each later cut
 * is cut down first to what no earlier one maps, but for combining marks:
 * each cut places its own over its own letters (a stress over a Cyrillic
 * vowel), which the other cut's mark cannot.
 */
function ownCharacters(copies, work, name) {
  const seen = new Set(codePoints(copies[0], work));
  return copies.map((copy, i) => {
    if (i === 0) return copy;
    const own = codePoints(copy, work).filter((c) => !seen.has(c) || COMBINING.test(String.fromCodePoint(parseInt(c, 16))));
    for (const c of own) seen.add(c);
    const list = join(work, `${name}-${i}.unicodes`);
    writeFileSync(list, own.map((c) => `U+${c}`).join('\n'));
    const cut = join(work, `${name}-${i}-own.ttf`);
    run(
      'pyftsubset',
      [copy, `--unicodes-file=${list}`, `--output-file=${cut}`, '--layout-features=*', '--layout-scripts=*', '--glyph-names', '--legacy-kern',
        '--notdef-glyph', '--notdef-outline', '--name-IDs=*', '--name-legacy', '--name-languages=*', '--hinting', '--drop-tables=', '--passthrough-tables',
        '--no-prune-unicode-ranges'],
      'apt-get install fonttools python3-brotli',
    );
    return cut;
  });
}

/** Whether the file was written: one that holds these bytes already is left as it is. */
function writeIfChanged(target, bytes) {
  if (existsSync(target) && readFileSync(target).equals(bytes)) return false;
  writeFileSync(target, bytes);
  return true;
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
      // A merged face newer than its sources and this script is kept: merging takes a second or two per face.
      const target = join(outDir, `${name}.woff2`);
      if (existsSync(target) && [...inputs, SELF].every((input) => statSync(input).mtimeMs <= statSync(target).mtimeMs)) continue;
      const copies = inputs.map((input, i) => {
        const copy = join(work, `${name}-${i}.woff2`);
        copyFileSync(input, copy);
        return copy;
      });
      const merged = join(work, `${name}.ttf`);
      run('pyftmerge', [`--output-file=${merged}`, ...ownCharacters(copies, work, name)], 'apt-get install fonttools python3-brotli');
      run('woff2_compress', [merged], 'apt-get install woff2');
      // Made again with the same bytes, it is marked as made now, so that it is kept next time.
      if (!writeIfChanged(target, readFileSync(join(work, `${name}.woff2`)))) utimesSync(target, new Date(), new Date());
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

if (process.argv[1] && resolve(process.argv[1]) === SELF) {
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
