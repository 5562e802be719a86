import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { SHEET_FACES as PAGE_FACES } from '../../web/print/sheetFonts';
// @ts-expect-error a plain build script without types
import { SHEET_FACES } from './sheetFonts.mjs';

// A merge takes a second or two, longer on a busy CI machine: a few faces stand for all.
const SOME = ['saira-extra-condensed-300', 'sofia-sans-extra-condensed-100', 'sofia-sans-condensed-500'];
const TIMEOUT = 120_000;
const make = (out: string, names: string[]) => execFileSync('node', ['tools/fonts/sheetFonts.mjs', '--out', out, '--only', names.join(',')]);

let out: string;
beforeAll(() => {
  out = mkdtempSync(join(tmpdir(), 'qvn-sheet-fonts-test-'));
  make(out, SOME);
}, TIMEOUT);
afterAll(() => rmSync(out, { recursive: true, force: true }));

// The code points a font maps, read by fontTools, which also reads WOFF2.
function mapped(file: string): Set<number> {
  const py = 'import sys\nfrom fontTools.ttLib import TTFont\nprint(" ".join(str(c) for c in TTFont(sys.argv[1]).getBestCmap()))';
  return new Set(execFileSync('/usr/bin/python3', ['-c', py, file]).toString().trim().split(' ').map(Number));
}
const covers = (points: Set<number>, text: string) => [...text].every((ch) => points.has(ch.codePointAt(0)!));

const LATIN = 'ABCXYZabcxyz0123456789 .,:;-+%/()·—';
const CYRILLIC = 'АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя';

describe('sheet fonts', () => {
  it('the build makes the sixteen files the sheet reads', () => {
    const made = (SHEET_FACES as { pkg: string; weight: number }[]).map((f) => `${f.pkg}-${f.weight}`);
    expect(made).toHaveLength(16);
    expect(PAGE_FACES.map((f) => f.file)).toEqual(made);
    expect(readdirSync(out).sort()).toEqual(SOME.map((n) => `${n}.woff2`).sort());
    for (const f of readdirSync(out)) expect(readFileSync(join(out, f)).toString('latin1', 0, 4)).toBe('wOF2');
  });

  it('Saira carries Latin; Sofia Sans carries Latin and Cyrillic, so a Cyrillic value is wholly Sofia Sans', () => {
    expect(covers(mapped(join(out, 'saira-extra-condensed-300.woff2')), LATIN)).toBe(true);
    for (const f of ['sofia-sans-extra-condensed-100.woff2', 'sofia-sans-condensed-500.woff2']) {
      const points = mapped(join(out, f));
      expect(covers(points, CYRILLIC)).toBe(true);
      expect(covers(points, LATIN)).toBe(true);
    }
  });

  it('a merged face swaps no letter of its character map for a glyph outside it, so a PDF keeps the letter', () => {
    // The letters each script's own language system swaps through 'locl', which the sheet's text (lang "en") always gets.
    const py = [
      'import sys, unicodedata',
      'from fontTools.ttLib import TTFont',
      'f = TTFont(sys.argv[1]); g = f["GSUB"].table; cmap = f.getBestCmap()',
      'letters = {n for c, n in cmap.items() if not unicodedata.category(chr(c)).startswith("M")}',
      'swapped = set()',
      'for s in g.ScriptList.ScriptRecord:',
      '  for i in (s.Script.DefaultLangSys.FeatureIndex if s.Script.DefaultLangSys else []):',
      '    r = g.FeatureList.FeatureRecord[i]',
      '    if r.FeatureTag != "locl": continue',
      '    for l in r.Feature.LookupListIndex:',
      '      for t in g.LookupList.Lookup[l].SubTable:',
      '        t = getattr(t, "ExtSubTable", t)',
      '        swapped |= {a for a, b in getattr(t, "mapping", {}).items() if a in letters and b not in cmap.values()}',
      'print(" ".join(sorted(swapped)))',
    ].join('\n');
    for (const f of ['sofia-sans-extra-condensed-100.woff2', 'sofia-sans-condensed-500.woff2']) {
      expect(execFileSync('/usr/bin/python3', ['-c', py, join(out, f)]).toString().trim(), f).toBe('');
    }
  });

  it('a merged face has the same bytes on every run', () => {
    const again = mkdtempSync(join(tmpdir(), 'qvn-sheet-fonts-again-'));
    try {
      make(again, ['sofia-sans-condensed-500']);
      const name = 'sofia-sans-condensed-500.woff2';
      expect(readFileSync(join(again, name)).equals(readFileSync(join(out, name)))).toBe(true);
    } finally {
      rmSync(again, { recursive: true, force: true });
    }
  }, TIMEOUT);
});
