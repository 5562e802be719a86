// @vitest-environment jsdom
import Papa from 'papaparse';
import { describe, expect, it, vi } from 'vitest';
import {
  ALL_GROUPS_EMPTY_TEXT,
  FAST_FOCUS_TEXT,
  UNKNOWN_EXPORT_TEXT,
  UTF16_TEXT,
  ma2OtherKindText,
  ma3Text,
  usittAsciiConsole,
  usittAsciiText,
  importGroupsOnly,
  importSectionOnly,
  isEosExport,
  isFastFocusPiece,
  narrowImport,
  parseConsoleExport,
  parseConsoleExportPieces,
  remapEosColumns,
} from './consoleExport';
import { fixtureBytes, fixtureText, generateEosExport } from './testing';

/** The text as a spreadsheet saves it again: every cell in quotes, CR LF between rows. */
function spreadsheetSaved(text: string): string {
  const rows = Papa.parse<string[]>(text, { skipEmptyLines: false }).data;
  return Papa.unparse(rows, { quotes: true, newline: '\r\n' });
}

const MA = (body: string) => `<?xml version="1.0"?>\n<MA xmlns="http://schemas.malighting.de/grandma2/xml/MA">\n${body}\n</MA>\n`;

describe('detection', () => {
  it.each([
    ['START_LEVELS\nA\nEND_LEVELS\n', true],
    ['x\nSTART_CHANNELS,\n', true],
    ['START_TARGETS', true],
    ['START_CHANNELSX\n', false],
    [' START_CHANNELS\n', false],
    ['a\rSTART_TARGETS\r', true],
    ['a\u2028START_LEVELS', true],
    ['START_CHANNELSé\nxSTART_TARGETS\nSTART_CUES\n', false],
    ['START_START_CHANNELS\nSTART_LEVELS_2\nSTART_LEVELS 2\n', true],
    ['START_CHANNELS\u{1D7D8}\n', false],
    // A first cell in quotes, as a spreadsheet saves every cell, reads as its unquoted twin.
    ['"START_CHANNELS"\r\n', true],
    ['"START_TARGETS","",""\n', true],
    ['x\r\n"START_LEVELS"', true],
    ['"START_CHANNELS', true],
    ['"START_CHANNELSX"\n', false],
    [' "START_CHANNELS"\n', false],
    ['a"START_CHANNELS"\n', false],
    ['""START_CHANNELS\n', false],
  ])('isEosExport %j is %s', (text, yes) => expect(isEosExport(text)).toBe(yes));

  it('a text in pieces is detected and read as the text whole, wherever the pieces part', async () => {
    const settle = (p: Promise<unknown>) => p.then((r) => r, (e: Error) => `refused: ${e.message}`);
    const texts = [
      'x\nSTART_CHANNELSX\n',
      'a\rSTART_TARGETS\r',
      'START_CHANNELS\u{1D7D8}\n',
      'START_START_CHANNELS\nSTART_LEVELS_2\n',
      fixtureText('eos-show.csv'),
      fixtureText('eos-cr.csv'),
      spreadsheetSaved(fixtureText('eos-show.csv')),
      '\n"START_CHANNELS"\nCHANNEL\n1\nEND_CHANNELS\n',
      MA('<Layer name="L"/><Sequ name="S"><Cue><Number number="1"/></Cue></Sequ>'),
    ];
    for (const text of texts) {
      const whole = await settle(parseConsoleExport(text));
      // Every cut near the start, then cuts spread over the text; an empty piece as well.
      const cuts = [...Array.from({ length: 24 }, (_, i) => i), ...Array.from({ length: 9 }, (_, i) => Math.floor((text.length * i) / 9))];
      for (const cut of cuts) {
        const pieces = [text.slice(0, cut), '', text.slice(cut, cut + 7), text.slice(cut + 7)];
        expect(await settle(parseConsoleExportPieces(pieces)), `${JSON.stringify(text.slice(0, 30))} cut at ${cut}`).toEqual(whole);
      }
    }
  });

  it.each([
    ['1,2,3,4,5,6\n2,2,3,4,5,6\n3,2,3,4,5,6\n', true],
    ['1,2,3,4,5,6\n\n  \n2,2,3,4,5,6\n', true],
    ['1,2,3,4,5,6\n2,2,3,4,5,6\n<\n', false],
    ['1,2,3,4,5,6\n', false],
    ['1,2,3,4,5,6\n1,2,3\n3,2,3,4,5,6\n', false],
    ['START_X\n1,2,3,4,5,6\n2,2,3,4,5,6\n', false],
  ])('isFastFocusPiece %j is %s', (text, yes) => expect(isFastFocusPiece(text)).toBe(yes));

  it.each([
    ['a Fast Focus piece', fixtureText('fastfocus.csv'), FAST_FOCUS_TEXT],
    ['a Fast Focus piece with a <', '1,2,3,4,5,6\n2,2,3,4,5,6\n3,2,3,4,5,<\n', UNKNOWN_EXPORT_TEXT],
    ['a grandMA3 patch', fixtureText('ma3-patch.xml'), ma3Text('1.9.3.3')],
    // Its Cue elements make it no grandMA2 sequence.
    ['a grandMA3 sequence', fixtureText('ma3-sequence.xml'), ma3Text('2.0.2.0')],
    ['a grandMA3 root without a version', '<GMA3>\n<Layer name="L"/>\n</GMA3>', ma3Text(null)],
    ['a USITT ASCII export of an Eos', fixtureText('usitt-eos.asc'), usittAsciiText('Eos')],
    ['a USITT ASCII file of another console', fixtureText('usitt-other.asc'), usittAsciiText('520i')],
    ['a USITT ASCII file without a Console line', '! cues\nIdent 3:0\nCue 1\nEndData\n', usittAsciiText(null)],
    ['a compressed show file', new TextDecoder().decode(new Uint8Array([0x1f, 0x8b, 8, 0, 0xff, 0xfe])), UNKNOWN_EXPORT_TEXT],
    ['CuePart alone', MA('<CuePart name="x"/>'), ma2OtherKindText('CuePart')],
    ['CuePart alone without an MA root', '<Show><CuePart name="x"/></Show>', UNKNOWN_EXPORT_TEXT],
    ['groups all empty', fixtureText('ma2-groups-empty.xml'), ALL_GROUPS_EMPTY_TEXT],
    ['a Layer without MA', '<Show><Layer name="L"/></Show>', 'Not a grandMA2 patch XML (no <MA>/<Layer> found).'],
  ])('refuses %s with its text', async (_name, text, message) => {
    await expect(parseConsoleExport(text)).rejects.toThrowError(message);
  });

  it.each([
    ['a timecode export, whose events name cues', fixtureText('ma2-timecode.xml'), 'Timecode'],
    ['a macro export', MA('<Info showfile="x"/><!-- a comment --><Macro index="1" name="Export"><Macroline/></Macro>'), 'Macro'],
    ['an MA root with nothing in it', MA('<Info showfile="x"/>'), null],
  ])('names %s as a grandMA2 kind it does not read, and the kinds it reads', async (_name, text, kind) => {
    const refused = parseConsoleExport(text);
    await expect(refused).rejects.toThrowError(ma2OtherKindText(kind));
    await expect(refused).rejects.toThrowError(/the patch \(Show_Patch\), a sequence with its cues \(Show_Cuelist\) and the groups \(Show_Groups\)/);
  });

  it.each(['eos-utf16-nobom.csv', 'eos-utf16be-nobom.csv'])('%s, read as UTF-8, is named as UTF-16 with the way to UTF-8', async (name) => {
    const text = new TextDecoder().decode(fixtureBytes(name));
    await expect(parseConsoleExport(text)).rejects.toThrowError(UTF16_TEXT);
    expect(UTF16_TEXT).toContain('Encoding Format: UTF-8');
  });

  it.each([
    ['the show file', fixtureText('eos-show.csv')],
    ['a 663-channel export', generateEosExport({ channels: 663, cues: 120, presets: 30, groups: 12, levels: 2000 })],
  ])('%s saved again by a spreadsheet, every cell quoted, reads as the console wrote it', async (_what, text) => {
    const quoted = spreadsheetSaved(text);
    expect(quoted.startsWith('"START_TARGETS"\r\n"TARGET_TYPE","TARGET_TYPE_AS_TEXT"')).toBe(true);
    const original = await parseConsoleExport(text);
    const again = await parseConsoleExport(quoted);
    expect(again.kind).toBe('eos');
    expect(again.fixtures!.length).toBe(original.fixtures!.length);
    expect(again).toEqual(original);
  });

  it.each([
    ['Ident 3:0\r\nManufacturer ETC\r\nConsole Eos\r\n', 'Eos'],
    ['\uFEFF! exported\n\n  ident   3:0  \nCONSOLE  Ion Xe 20 \n', 'Ion Xe 20'],
    ['Ident 3:0\nCue 1\n', ''],
    ['Cue 1\nIdent 3:0\n', null],
    ['Ident 3:01\n', null],
    ['START_CHANNELS\n', null],
  ])('usittAsciiConsole %j is %j', (text, name) => expect(usittAsciiConsole(text)).toBe(name));

  it('the USITT ASCII texts name the file and, for an Eos, the CSV export', () => {
    expect(usittAsciiText('Gio @5')).toContain('ETC Eos — it has no column names');
    expect(usittAsciiText('Gio @5')).toContain('Browser → File → Export → CSV');
    expect(usittAsciiText('Obsession II')).toBe(
      'This is a USITT ASCII show file (Console Obsession II) — it has no column names, so its patch cannot be read. The import reads an ETC Eos CSV (Browser → File → Export → CSV) and grandMA2 XML exports.',
    );
    expect(ma3Text('2.0.2.0')).toMatch(/^This is a grandMA3 file \(data version 2\.0\.2\.0\), a kind the import does not read yet\. It reads three kinds of grandMA2 XML: the patch \(Show_Patch\)/);
  });

  it('a file with a stray zero byte here and there is not taken for UTF-16', async () => {
    await expect(parseConsoleExport(`hello\0 world, this is text\n`.repeat(20))).rejects.toThrowError(UNKNOWN_EXPORT_TEXT);
  });

  it('a file with Layer and Cue is a sequence', async () => {
    const r = await parseConsoleExport(MA('<Layer name="L"/><Sequ name="S"><Cue><Number number="1"/></Cue></Sequ>'));
    expect(r.kind).toBe('cue');
    expect(r.found).toBe('1 cues · 0 presets · 1 cue list');
    expect(r.sourceTitle).toBe('S');
  });

  it('a sequence without title or name is called GMA Cues', async () => {
    const r = await parseConsoleExport(MA('<Sequ><Cue><Number number="1"/></Cue></Sequ>'));
    expect(r.sourceTitle).toBe('GMA Cues');
    expect(r.cues).toHaveLength(1);
    expect(r.presets).toEqual([]);
  });
});

describe('imports by kind', () => {
  it('patch: fixtures and the plural summary, progress after the read', async () => {
    const progress = vi.fn();
    const r = await parseConsoleExport(fixtureText('ma2-patch.xml'), progress);
    expect(r).toMatchObject({ kind: 'patch', sourceTitle: 'GMA2 Import' });
    expect(r.found).toBe('5 fixtures · 3 layers · 2 without address · 1 without channel');
    expect(progress).toHaveBeenLastCalledWith(1);
    const one = await parseConsoleExport(MA('<Layer name="L"><Fixture fixture_id="1"><Address>1</Address></Fixture></Layer>'));
    expect(one.found).toBe('1 fixtures · 1 layers');
    const none = await parseConsoleExport(MA('<Layer name="L"/>'));
    expect(none.fixtures).toEqual([]);
  });

  it('patch: a fixture whose address lies past every universe is refused and named by its line', async () => {
    const r = await parseConsoleExport(fixtureText('ma2-patch-beyond.xml'));
    expect(r.fixtures!.map((f) => [f.name, f.dmx])).toEqual([
      ['Last one', '63999.512'],
      ['Plain', '2.001'],
    ]);
    expect(r.found).toBe('2 fixtures · 1 layers · 1 refused, address beyond universe 63999 or out of range (line 9)');
  });

  it('sequence: cues, presets and the lists left out', async () => {
    const r = await parseConsoleExport(fixtureText('ma2-sequence.xml'));
    expect(r).toMatchObject({ kind: 'cue', sourceTitle: 'hamlet_2024' });
    expect(r.found).toBe('3 cues · 4 presets · 2 cue lists — only “Main & only” imported, left out: Second (1)');
  });

  it('groups: by console fixture id, empty ones listed', async () => {
    const r = await parseConsoleExport(fixtureText('ma2-groups.xml'));
    expect(r).toMatchObject({ kind: 'groups', sourceTitle: '', groupRefs: 'fixtureId' });
    expect(r.found).toBe('2 groups · 2 empty on the console');
    expect(r.groupsEmpty).toHaveLength(2);
    const one = await parseConsoleExport(MA('<Group index="0" name="A"><Subfixture fix_id="1"/></Group>'));
    expect(one.found).toBe('1 groups');
    expect(one).not.toHaveProperty('groupsEmpty');
  });

  it('a dimmer rig whose groups name channels only is no empty file', async () => {
    const r = await parseConsoleExport(MA('<Group index="0" name="Dims"><Subfixture cha_id="12"/></Group>'));
    expect(r.groups).toEqual([{ number: '1', name: 'Dims', refs: [], channelRefs: ['12'] }]);
  });

  it('eos: fractions while reading, then 1', async () => {
    const progress = vi.fn();
    const r = await parseConsoleExport(fixtureText('eos-show.csv'), progress);
    expect(r.kind).toBe('eos');
    expect(progress).toHaveBeenLastCalledWith(1);
  });
});

describe('operations on an import', () => {
  const load = () => parseConsoleExport(fixtureText('eos-show.csv'));

  it('remapping rebuilds rows and summary but keeps the first count of lost labels', async () => {
    const imp = await load();
    const next = remapEosColumns(imp, { name: 'TEXT1', brand: 'TEXT4' });
    expect(next.fixtures!.map((f) => f.name)).toEqual(['Profile', 'PAR', 'Fresnel', 'Wash', '']);
    expect(next.fixtures!.map((f) => f.brand)).toEqual(['', '', '', '', '']);
    expect(next.eos!.mapping).toEqual({ name: 'TEXT1', brand: 'TEXT4' });
    expect(next.eos!.mangledLabels).toBe(imp.eos!.mangledLabels);
    expect(next.eos!.csv).toBe(imp.eos!.csv);
    expect(imp.fixtures![0]!.name).toBe('FOH L');
  });

  it('remapping any other import changes nothing', async () => {
    const patch = await parseConsoleExport(fixtureText('ma2-patch.xml'));
    expect(remapEosColumns(patch, {})).toBe(patch);
  });

  it('one section never carries groups; groups only keep their reference kind', async () => {
    const imp = await load();
    const fixtures = importSectionOnly(imp, 'fixtures');
    expect(fixtures.fixtures).toBe(imp.fixtures);
    expect(fixtures).not.toHaveProperty('groups');
    expect(fixtures).not.toHaveProperty('cues');
    expect(fixtures.eos).toBe(imp.eos);
    const cues = importSectionOnly(imp, 'cues');
    expect(Object.keys(cues).sort()).toEqual(['cues', 'eos', 'found', 'groupRefs', 'kind', 'sourceTitle']);
    const groups = importGroupsOnly(imp);
    expect(groups.groups).toBe(imp.groups);
    expect(groups.groupRefs).toBe('channel');
    expect(groups).not.toHaveProperty('fixtures');
    expect(groups).not.toHaveProperty('presets');
    expect(narrowImport(imp, ['fixtures', 'presets']).groups).toBe(imp.groups);
    expect(narrowImport(imp, ['presets'])).not.toHaveProperty('groups');
  });
});
