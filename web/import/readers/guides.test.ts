import { describe, expect, it } from 'vitest';
import {
  ENCODING_HINT_WORDS,
  MA_EXPORT_FILES,
  buildEosExportGuide,
  buildMaExportGuide,
  ma3ExportLines,
  maMacroLines,
  splitHighlights,
} from './guides';

describe('splitHighlights', () => {
  it('takes the longest word at a place', () => {
    expect(splitHighlights('3.  Encoding Format: UTF-8 — then OK', ENCODING_HINT_WORDS)).toEqual([
      { text: '3.  ', hi: false },
      { text: 'Encoding Format: UTF-8', hi: true },
      { text: ' — then OK', hi: false },
    ]);
  });

  it.each([
    ['an ascii file', ['ASCII'], [{ text: 'an ', hi: false }, { text: 'ascii', hi: true }, { text: ' file', hi: false }]],
    ['', ['x'], [{ text: '', hi: false }]],
    ['abc', [], [{ text: 'abc', hi: false }]],
    ['abc', ['', ''], [{ text: 'abc', hi: false }]],
    ['abab', ['ab'], [{ text: 'ab', hi: true }, { text: 'ab', hi: true }]],
    ['aaa', ['aa'], [{ text: 'aa', hi: true }, { text: 'a', hi: false }]],
    ['?????', ['????'], [{ text: '????', hi: true }, { text: '?', hi: false }]],
  ])('%j with %j', (text, words, runs) => expect(splitHighlights(text, words)).toEqual(runs));
});

describe('guides', () => {
  it('the whole grandMA guide has 36 lines and copies the four macro lines', () => {
    const g = buildMaExportGuide();
    expect(g.title).toBe('EXPORT FROM THE CONSOLE');
    expect(g.lines).toHaveLength(36);
    expect(g.lines[0]).toEqual({ kind: 'head', text: 'grandMA2 — STEP BY STEP' });
    expect(g.lines.slice(16, 20).map((l) => l.text)).toEqual(maMacroLines(true));
    expect(g.copyText).toBe(maMacroLines(true).join('\n'));
    expect(g.copyText.endsWith('\n')).toBe(false);
    expect(g.lines[25]!.text).toBe('gma2 / fixture_layers — Show_Patch.xml');
    expect(g.lines[26]!.text).toBe('gma2 / importexport — Show_Cuelist.xml, Show_Groups.xml');
    expect(g.lines.map((l) => l.kind).join(' ')).toBe(
      'head text cmd hint cmd hint cmd hint cmd hint cmd hint hint gap head text cmd cmd cmd cmd hint gap text gap head text text gap head hint hint cmd cmd cmd gap text',
    );
  });

  it.each([
    ['patch', 29, 'grandMA2 — THE PATCH, STEP BY STEP', 'Export Stage If Drive 2 /File "Show_Patch"'],
    ['cues', 30, 'grandMA2 — THE CUE LIST, STEP BY STEP', 'Export Sequence 1 If Drive 2 /File "Show_Cuelist"'],
    ['groups', 30, 'grandMA2 — THE GROUPS, STEP BY STEP', 'Export Group 1 Thru 999 If Drive 2 /File "Show_Groups"'],
  ] as const)('the guide for %s has %i lines', (part, count, head, ma3) => {
    const g = buildMaExportGuide(part);
    expect(g.lines).toHaveLength(count);
    expect(g.lines[0]!.text).toBe(head);
    const ma3Lines = g.lines.filter((l) => l.text.includes('If Drive 2'));
    expect(ma3Lines.map((l) => l.text)).toEqual([ma3]);
    const stick = g.lines.filter((l) => l.text.startsWith('gma2 /')).map((l) => l.text);
    expect(stick).toEqual(
      part === 'patch'
        ? ['gma2 / fixture_layers — Show_Patch.xml']
        : part === 'cues'
          ? ['gma2 / importexport — Show_Cuelist.xml']
          : ['gma2 / importexport — Show_Groups.xml'],
    );
    expect(g.lines).toContainEqual({ kind: 'text', text: 'Patch, cue list and groups in one go — the same three files every time.' });
  });

  it('the group guide asks for the patch first', () => {
    const g = buildMaExportGuide('groups');
    const at = g.lines.findIndex((l) => l.text === 'all groups, empty slots are skipped');
    expect(g.lines[at + 1]).toEqual({ kind: 'hint', text: 'Import the patch first — groups point at its fixtures.' });
  });

  it('the Eos guide has 11 lines, highlights the encoding words and copies nothing', () => {
    const g = buildEosExportGuide();
    expect(g.lines).toHaveLength(11);
    expect(g.copyText).toBe('');
    expect(g.lines[1]!.text).toBe('1.  Browser → File → Export → CSV');
    expect(g.lines[3]!.hi).toEqual([...ENCODING_HINT_WORDS]);
    const runs = splitHighlights(g.lines[4]!.text, g.lines[4]!.hi!);
    expect(runs.filter((r) => r.hi).map((r) => r.text)).toEqual(['ASCII', '????', 'Cyrillic']);
  });

  it('command lines and file names', () => {
    expect(maMacroLines(false)).toEqual([
      'SelectDrive 4',
      'Export Root LiveSetup.Layers "Show_Patch"',
      'Export Sequence (Sequence number?) "Show_Cuelist"',
    ]);
    expect(ma3ExportLines(false)).toHaveLength(2);
    expect(MA_EXPORT_FILES).toEqual({ patch: 'Show_Patch', groups: 'Show_Groups', cues: 'Show_Cuelist' });
  });
});
