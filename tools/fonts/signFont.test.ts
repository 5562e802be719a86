import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { makeSignFont, SIGNS } from './signFont.mjs';

const work = mkdtempSync(join(tmpdir(), 'qvn-signs-test-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

/** The code points the face maps, as fontTools reads them (its ttx, with the build's fonttools). */
const mapped = (file: string): number[] => {
  const xml = execFileSync('ttx', ['-q', '-t', 'cmap', '-o', '-', file]).toString();
  return [...new Set([...xml.matchAll(/<map code="(0x[0-9a-f]+)"/g)].map((m) => parseInt(m[1], 16)))].sort((a, b) => a - b);
};

describe("the theme keys' signs", () => {
  it('are one TrueType face that maps the sun and the moon and nothing else, the same bytes on every build', () => {
    const a = join(work, 'a.ttf');
    const b = join(work, 'b.ttf');
    makeSignFont(a);
    makeSignFont(b);
    expect(readFileSync(a).readUInt32BE(0)).toBe(0x00010000);
    expect(mapped(a)).toEqual(SIGNS);
    expect(readFileSync(a).equals(readFileSync(b))).toBe(true);
    expect(['☀', '☾'].map((c) => c.codePointAt(0))).toEqual(SIGNS);
  });

  it('are a face of the interface family for exactly those two code points', () => {
    const css = readFileSync('web/styles/signs.css', 'utf8');
    expect(css).toMatch(/font-family: 'Saira Condensed';/);
    expect(css).toMatch(/src: url\('\.\/signs\/ThemeSigns\.ttf'\)/);
    const range = /unicode-range: ([^;]+);/.exec(css)![1].split(',').map((r) => parseInt(r.trim().replace(/^U\+/i, ''), 16));
    expect(range).toEqual(SIGNS);
  });

  it('name the missing source', () => {
    expect(() => makeSignFont(join(work, 'c.ttf'), join(work, 'none.ttf'))).toThrow(/none\.ttf \(apt-get install fonts-dejavu-core\)/);
  });
});
