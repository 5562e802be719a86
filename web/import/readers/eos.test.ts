import { describe, expect, it } from 'vitest';
import { fixtureKey } from '../../document';
import {
  buildEosImport,
  buildEosImportInTurns,
  cueListsLine,
  defaultEosMapping,
  detectMangledText,
  eosCell,
  eosColumnStats,
  eosSeconds,
  eosShowTitle,
  formatEosCueTime,
  mangledLabelsNotice,
  readEosExport,
  readEosRows,
  tidyEosText,
  eosChannelText,
} from './eos';
import { readEosSections, readEosSectionsChunked } from './eosSections';
import { fixtureText, generateEosExport, refusal, withoutPhotos } from './testing';

const csv = (lines: string[]) => lines.join('\n') + '\n';

describe('cue time', () => {
  it.each([
    ['5', '3', '', '', '', '5/3'],
    ['5', '5', '2', '', '', '5 d2'],
    ['1:30', '', '', '3', 'F2', '90 d0/3 Follow 2'],
    ['', '4', '2', '2', 'h 1.5', 'd2 Hang 1.5'],
    ['0:02.5', '2.5', '', '', '', '2.5'],
    ['3', '', '', '', 'F', '3 F'],
    ['', '', '', '', '', ''],
  ])('up %j down %j delays %j/%j follow %j gives %j', (up, down, upDelay, downDelay, follow, time) => {
    expect(formatEosCueTime({ up, down, upDelay, downDelay, follow })).toBe(time);
  });

  it.each([
    ['1:30', '90'],
    ['0:02.5', '2.5'],
    ['12', '12'],
    ['1:3:4', '1:3:4'],
  ])('eosSeconds %j', (text, out) => expect(eosSeconds(text)).toBe(out));
});

describe('texts', () => {
  it.each([
    ['????', 'all'],
    ['? ?', 'all'],
    ['Act ?? 2', 'part'],
    ['What?', undefined],
    ['Plain', undefined],
    ['Сцена ??', 'part'],
  ])('detectMangledText %j is %j', (text, kind) => expect(detectMangledText(text)).toBe(kind));

  it.each([
    ['ETC_Source_Four', 'ETC Source Four'],
    ['  a \t  b_ ', 'a b'],
  ])('tidyEosText %j', (text, out) => expect(tidyEosText(text)).toBe(out));

  it.each([
    ['12', '0012'],
    ['123456', '12345'],
    ['A', 'A'],
  ])('eosChannelText %j', (text, out) => expect(eosChannelText(text)).toBe(out));

  it('eosCell takes the first column of the name, trimmed, and empty otherwise', () => {
    const header = ['A', 'B', 'A'];
    expect(eosCell([' x ', 'y', 'z'], header, 'A')).toBe('x');
    expect(eosCell(['x'], header, 'B')).toBe('');
    expect(eosCell(['x'], header, 'C')).toBe('');
    expect(eosCell(['x'], header, undefined)).toBe('');
  });

  it('the notice counts labels with a plural above one', () => {
    expect(mangledLabelsNotice(1).title).toBe('CYRILLIC LOST — 1 LABEL');
    expect(mangledLabelsNotice(3).title).toBe('CYRILLIC LOST — 3 LABELS');
    expect(mangledLabelsNotice(3).hi).toEqual(['Encoding Format: UTF-8', 'UTF-8', 'ASCII', 'Cyrillic', '????']);
  });

  it('cue-lists line', () => {
    expect(cueListsLine([])).toBe('1 cue list');
    expect(cueListsLine([{ name: 'Main', cues: 4 }])).toBe('1 cue list');
    expect(
      cueListsLine([
        { name: 'Main', cues: 40 },
        { name: 'Backup', cues: 12 },
        { name: '', cues: 3 },
      ]),
    ).toBe('3 cue lists — only “Main” imported, left out: Backup (12), — (3)');
  });
});

describe('sections', () => {
  it('a blank line right after START_ becomes the header; blank rows are not kept', () => {
    const s = readEosSections(csv(['START_CHANNELS', '', 'CHANNEL', '1', ',,', 'END_CHANNELS']));
    expect(s.sections.CHANNELS).toEqual({ header: [''], rows: [['CHANNEL'], ['1']], lines: [3, 4] });
  });

  it('START_CHANNELS closed by END_TARGETS is stored; a later section of a name replaces an earlier one', () => {
    const s = readEosSections(
      csv(['START_CHANNELS', 'CHANNEL', '1', 'END_TARGETS', 'START_CHANNELS', ' CHANNEL ', '2', 'END_CHANNELS']),
    );
    expect(s.sections.CHANNELS).toEqual({ header: ['CHANNEL'], rows: [['2']], lines: [7] });
  });

  it('drops a BOM and rows outside sections; keeps no rows of other sections', () => {
    const s = readEosSections('\uFEFF' + csv(['junk', 'START_LEVELS', 'A', '1', 'END_LEVELS', 'START_X', 'B', 'END_X']));
    expect(s.sections).toEqual({});
  });

  it('a cut-off other section stays ignored', () => {
    const s = readEosSections(csv(['START_CHANNELS', 'CHANNEL', '1', 'END_CHANNELS', 'START_LEVELS', 'A', '1']));
    expect(Object.keys(s.sections)).toEqual(['CHANNELS']);
  });

  it.each([
    ['CHANNELS without END_', ['START_TARGETS', 'X', 'END_TARGETS', 'START_CHANNELS', 'CHANNEL', '1'], 4, 'CHANNELS'],
    ['CHANNELS followed by START_TARGETS', ['START_CHANNELS', 'CHANNEL', '1', 'START_TARGETS', 'X', 'END_TARGETS'], 1, 'CHANNELS'],
    ['TARGETS without END_', ['START_TARGETS', 'X', '1'], 1, 'TARGETS'],
  ])('refuses %s with the line it opened on', (_name, lines, line, name) => {
    const e = refusal(() => readEosSections(csv(lines)));
    expect(e.line).toBe(line);
    expect(e.message).toBe(
      `The ${name} section that starts here has no END_${name} line — the file is cut off. Export it from the console again.`,
    );
  });

  it.each([
    ['semicolons', ['START_CHANNELS;;', 'CHANNEL;ADDRESS', '1;1', 'END_CHANNELS;;'], 1],
    ['semicolons', ['START_CHANNELS', 'CHANNEL;ADDRESS', '1;1', 'END_CHANNELS'], 2],
    ['tabs', ['START_TARGETS', 'TARGET_TYPE_AS_TEXT\tTARGET_ID', 'Cue\t1', 'END_TARGETS'], 2],
  ])('refuses cells separated by %s on line %#', (word, lines, line) => {
    const e = refusal(() => readEosSections(csv(lines as string[])));
    expect(e.message).toContain(`separated by ${word}, not commas`);
    expect(e.line).toBe(line);
  });

  it('reads alike in one go and in chunks', async () => {
    const text = fixtureText('eos-show.csv');
    for (const size of [7, 100, 1 << 20]) {
      expect(await readEosSectionsChunked(text, undefined, size)).toEqual(readEosSections(text));
    }
  });
});

describe('column statistics and mapping', () => {
  const sections = readEosSections(
    csv([
      'START_CHANNELS',
      'CHANNEL,TEXT1,LABEL,EMPTY,GEL',
      '1,Wash,a,,',
      '2,Spot,b,,',
      '3,Spot,a,,',
      '4,Wash, ,,',
      '5,Beam,,,',
      '6,Fog,,,',
      'END_CHANNELS',
    ]),
  );

  it('counts filled cells, most frequent samples first, ties in order of first sight, empty columns left out', () => {
    expect(eosColumnStats(sections)).toEqual([
      { column: 'CHANNEL', filled: 6, samples: ['1', '2', '3'] },
      { column: 'TEXT1', filled: 6, samples: ['Wash', 'Spot', 'Beam'] },
      { column: 'LABEL', filled: 3, samples: ['a', 'b'] },
    ]);
  });

  it('maps only filled default columns', () => {
    expect(defaultEosMapping(sections)).toEqual({ type: 'TEXT1', name: 'LABEL' });
    expect(eosColumnStats({ sections: {} })).toEqual([]);
  });
});

describe('rows', () => {
  const show = readEosSections(fixtureText('eos-show.csv'));
  const imp = buildEosImport(show, defaultEosMapping(show));

  it('fixtures: channel padded, absolute address, brand and model tidied, generic emptied', () => {
    expect(withoutPhotos(imp.fixtures)).toEqual([
      { channel: '0001', dmx: '1.001', type: 'Profile', name: 'FOH L', brand: 'ETC', model: 'Source Four 26deg', position: 'FOH', purpose: 'Front', gel: 'R02', focus: '', notes: '' },
      { channel: '0002', dmx: '1.512', type: 'PAR', name: 'FOH R', brand: '', model: 'PAR 64', position: 'FOH', purpose: 'Front', gel: 'L201', focus: '', notes: 'Check lamp, often blown' },
      { channel: '0012', dmx: '2.001', type: 'Fresnel', name: '', brand: '', model: 'Fresnel', position: 'Pipe 1', purpose: 'Side', gel: '', focus: '', notes: '' },
      { channel: '0013', dmx: '', type: 'Wash', name: 'Wash ?? 1', brand: 'Martin', model: 'MAC Aura', position: 'Pipe 1', purpose: '', gel: '', focus: '', notes: '' },
      { channel: '0014', dmx: '', type: '', name: 'Spare', brand: 'ETC', model: 'Source Four', position: '', purpose: '', gel: '', focus: '', notes: '' },
    ]);
    expect(imp.fixtures![0]!.photos).toEqual([null, null, null, null, null, null]);
    expect(imp.fixtures![0]).not.toHaveProperty('id');
  });

  it('cues of the first list with cues, groups from their channel lists, presets', () => {
    expect(withoutPhotos(imp.cues)).toEqual([
      { number: '1', action: 'Preshow', time: '5/3', notes: 'House at half, then out' },
      { number: '2', action: 'Act 1, "Elsinore"', time: '90 d0/3 Follow 2', notes: 'Two\nlines' },
      { number: '2.5', action: '', time: '5 d2', notes: '' },
    ]);
    expect(imp.groups).toEqual([
      { number: '1', name: 'Front wash', refs: ['1', '2', '3', '4'] },
      { number: '3', name: 'Specials', refs: ['10', '9', '8', '12'] },
    ]);
    expect(withoutPhotos(imp.presets)).toEqual([
      { number: '1', name: 'Blue wash', description: '', notes: '' },
      { number: '2', name: 'What?', description: '', notes: '' },
    ]);
  });

  it('summary, title and the kept record', () => {
    expect(imp.kind).toBe('eos');
    expect(imp.groupRefs).toBe('channel');
    expect(imp.sourceTitle).toBe('Hamlet');
    expect(imp.found).toBe(
      '5 fixtures · 3 cues · 2 presets · 2 groups · 2 without address · 2 cue lists — only “Hamlet” imported, left out: Hamlet (1)',
    );
    // ????, Wash ?? 1, ???? of a cue, Backup ?? cue of the list not imported.
    expect(imp.eos?.mangledLabels).toBe(4);
    expect(imp.eos?.csv).toBe(show);
    expect(Object.keys(imp.eos!.csv.sections).sort()).toEqual(['CHANNELS', 'TARGETS']);
  });

  it('the first list with cues is taken even when a lower number comes later', () => {
    const s = readEosSections(
      csv([
        'START_TARGETS',
        'TARGET_TYPE_AS_TEXT,TARGET_LIST_NUMBER,TARGET_ID,LABEL',
        'Cue_List,,5,Empty',
        'Cue,7,1,Seven',
        'Cue_List,,7,Late name',
        'Cue_List,,7,Not taken',
        'Cue,1,1,One',
        'END_TARGETS',
      ]),
    );
    const rows = readEosRows(s, {});
    expect(rows.cues.map((c) => c.action)).toEqual(['Seven']);
    expect(rows.sequences).toEqual([
      { number: '7', name: 'Late name', cues: 1 },
      { number: '1', name: '', cues: 1 },
    ]);
    expect(eosShowTitle(s)).toBe('');
  });

  it('an import without rows carries no lists', () => {
    const only = readEosExport(csv(['START_LEVELS', 'A', '1', 'END_LEVELS']));
    expect(only.found).toBe('0 fixtures · 0 cues · 0 presets');
    expect(only).not.toHaveProperty('fixtures');
    expect(only).not.toHaveProperty('cues');
    expect(only).not.toHaveProperty('presets');
    expect(only).not.toHaveProperty('groups');
  });

  it('a row with an empty channel is ignored entirely; ADDRESS 0 or text counts without address', () => {
    const r = readEosRows(
      readEosSections(csv(['START_CHANNELS', 'CHANNEL,ADDRESS', ',5', '1,0', '2,abc', '3,513', 'END_CHANNELS'])),
      {},
    );
    expect(r.fixtures.map((f) => [f.channel, f.dmx])).toEqual([
      ['0001', ''],
      ['0002', ''],
      ['0003', '2.001'],
    ]);
    expect(r.stats.withoutAddress).toBe(2);
  });
});

describe('files', () => {
  const base = readEosExport(fixtureText('eos-show.csv'));
  it.each(['eos-cr.csv', 'eos-bom.csv'])('%s reads like the CR LF export', (name) => {
    expect(readEosExport(fixtureText(name))).toEqual(base);
  });
});

describe('the import built in steps', () => {
  it('gives the import built in one go, offering turns along the rows', async () => {
    const csv = readEosSections(generateEosExport({ channels: 2500, cues: 1200, presets: 30, groups: 20, levels: 10 }));
    let turns = 0;
    const stepped = await buildEosImportInTurns(csv, () => {
      turns++;
      return undefined;
    });
    expect(stepped).toEqual(buildEosImport(csv, defaultEosMapping(csv)));
    expect(stepped.fixtures).toHaveLength(2500);
    // Every few hundred rows of each section and between the columns' statistics.
    expect(turns).toBeGreaterThan(2 + 1 + 10);
  });
});

describe('ADDRESS as the console writes it', () => {
  it.each([
    [' 1/276', '1.276'],
    ['1/276', '1.276'],
    [' 2/2', '2.002'],
    [' 4/249<290', '4.249'],
    [' 4/1<42', '4.001'],
    ['249<290', '1.249'],
    ['1', '1.001'],
    ['512', '1.512'],
    ['513', '2.001'],
    [' 513 ', '2.001'],
    [' 63999/512', '63999.512'],
    ['32767488', '63999.512'],
    ['', ''],
    ['0', ''],
    ['abc', ''],
    [' /276', ''],
  ])('%j gives %j', (address, dmx) => {
    const r = readEosRows(readEosSections(csv(['START_CHANNELS', 'CHANNEL,ADDRESS', `7,"${address}"`, 'END_CHANNELS'])), {});
    expect(r.fixtures.map((f) => f.dmx)).toEqual([dmx]);
    expect(r.stats.withoutAddress).toBe(dmx === '' ? 1 : 0);
    expect(r.refused).toEqual([]);
  });

  it.each([
    ['99999999999999999999999'],
    ['32767489'],
    [' 64000/1'],
    [' 1/513'],
    [' 0/5'],
    [' 1/0'],
    ['9007199254740993/1'],
    [' 99999999999999999999/1<4'],
  ])('%j is refused for its row, which is named by its line', (address) => {
    const r = readEosRows(
      readEosSections(csv(['START_CHANNELS', 'CHANNEL,ADDRESS', '1,1', `2,"${address}"`, '3,3', 'END_CHANNELS'])),
      {},
    );
    expect(r.fixtures.map((f) => [f.channel, f.dmx])).toEqual([
      ['0001', '1.001'],
      ['0003', '1.003'],
    ]);
    expect(r.refused).toEqual([4]);
    expect(r.stats).toMatchObject({ fixtures: 2, withoutAddress: 0 });
  });

  it('names the refused rows by line in the summary, the first five and then "…"', () => {
    const rows = ['1, 1/1', ...[2, 3, 4, 5, 6, 7].map((c) => `${c},99999999999999999999999`), '8, 70000/1'];
    const imp = readEosExport(csv(['START_CHANNELS', 'CHANNEL,ADDRESS', ...rows, 'END_CHANNELS']));
    expect(imp.fixtures!.map((f) => f.dmx)).toEqual(['1.001']);
    expect(imp.found).toBe('1 fixtures · 0 cues · 0 presets · 7 refused, address beyond universe 63999 or out of range (lines 4, 5, 6, 7, 8, …)');
    const one = readEosExport(csv(['START_CHANNELS', 'CHANNEL,ADDRESS', '1,', '2, 64000/1', 'END_CHANNELS']));
    expect(one.found).toBe('1 fixtures · 0 cues · 0 presets · 1 without address · 1 refused, address beyond universe 63999 or out of range (line 4)');
  });

  it('gives each part of a real patch its own key, so no false repeats are reported', () => {
    // As the console writes them: universe/address with its blank, a fixture of two parts, absolute numbers.
    const imp = readEosExport(
      csv([
        'START_CHANNELS',
        'CHANNEL,PART_NUMBER,ADDRESS,LABEL',
        '1,1, 1/276,FOH 1',
        '2,1, 1/1,FOH 2',
        '3,1, 4/249<290,Mover',
        '3,2, 4/300,Mover',
        '4,1, 4/1<42,Mover',
        '4,2, 4/43,Mover',
        '5,1,513,Side',
        '6,1,1025,Side',
        'END_CHANNELS',
      ]),
    );
    expect(imp.fixtures!.map((f) => f.dmx)).toEqual(['1.276', '1.001', '4.249', '4.300', '4.001', '4.043', '2.001', '3.001']);
    expect(new Set(imp.fixtures!.map(fixtureKey)).size).toBe(8);
    expect(imp.found).toBe('8 fixtures · 0 cues · 0 presets');
  });
});
