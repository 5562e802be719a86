// @vitest-environment jsdom
import fc from 'fast-check';
import { describe, expect, it, vi } from 'vitest';
import { channelText, dmxFromAbsolute } from '../../document';
import { isMa2GroupExport, ma2CueNumber, parseMa2Groups, parseMa2GroupsInTurns, parseMa2Patch, parseMa2PatchInTurns, parseMa2Sequence } from './ma2';
import { fixtureText, generateMa2Patch, refusal, withoutPhotos } from './testing';

const MA = (body: string) => `<?xml version="1.0" encoding="utf-8"?>\n<MA xmlns="http://schemas.malighting.de/grandma2/xml/MA" major_vers="3">\n${body}\n</MA>\n`;

describe('patch', () => {
  const r = parseMa2Patch(fixtureText('ma2-patch.xml'));

  it('reads channels, console ids, types, first plain addresses and layers', () => {
    expect(
      r.fixtures.map((f) => [f.channel, f.fixtureId, f.dmx, f.type, f.name, f.position]),
    ).toEqual([
      ['0105', '105', '1.001', 'Generic Dimmer', 'Dim 1', 'Dimmers & Pars'],
      ['0007', '201', '2.001', 'Generic PAR', 'Par AB', 'Dimmers & Pars'],
      ['', undefined, '', '', 'Nowhere', 'Dimmers & Pars'],
      ['0008', undefined, '', '', 'Zero', 'Dimmers & Pars'],
      ['0301', '301', '1.512', '', 'Spot', 'Prefixed'],
    ]);
    expect(r.stats).toEqual({ layers: 3, fixtures: 5, withoutAddress: 2, withoutChannel: 1 });
    expect(r.fixtures[2]).not.toHaveProperty('fixtureId');
    expect(r.fixtures[0]).toMatchObject({ brand: '', model: '', gel: '', gobo: '', notes: '', focus: '' });
    expect(r.fixtures[0]).not.toHaveProperty('id');
  });

  it('takes the title from the first Info only', () => {
    expect(r.title).toBe('GMA2 Import');
    expect(parseMa2Patch(MA('<Info showfile="a &amp; b"/><Layer name="L"/>')).title).toBe('a & b');
  });

  it('a BOM reads like none', () => {
    const text = fixtureText('ma2-patch.xml');
    expect(parseMa2Patch('\uFEFF' + text)).toEqual(r);
  });

  it('a fixture\'s type and address are the first of their names below it, in document order', () => {
    const p = parseMa2Patch(
      MA(
        '<Layer name="L"><Fixture name="A" channel_id="1"><Subfixture><Patch><Address type="x">7</Address><Address><No>1</No></Address>' +
          '<Address> 12 </Address><Address>99</Address></Patch></Subfixture><FixtureType name="3 Spot"/><FixtureType name="4 Wash"/></Fixture>' +
          '<Fixture name="B" channel_id="2"><FixtureType name="Dim"><Address>5</Address></FixtureType></Fixture></Layer>',
      ),
    );
    expect(p.fixtures.map((f) => [f.name, f.type, f.dmx])).toEqual([
      ['A', 'Spot', '1.012'],
      ['B', 'Dim', '1.005'],
    ]);
  });

  it('a self-closing fixture does not swallow the next one', () => {
    const p = parseMa2Patch(
      MA('<Layer name="L"><Fixture name="A" fixture_id="1"/><Fixture name="B" fixture_id="2"><Subfixture><Patch><Address>3</Address></Patch></Subfixture></Fixture></Layer>'),
    );
    expect(p.fixtures.map((f) => [f.name, f.dmx])).toEqual([
      ['A', ''],
      ['B', '1.003'],
    ]);
  });

  it.each([
    ['no MA', '<Show><Layer name="L"/></Show>'],
    ['no Layer', MA('<Info/>')],
    ['only Layers', MA('<Layers/>')],
  ])('refuses a file with %s', (_n, text) => {
    expect(() => parseMa2Patch(text)).toThrowError('Not a grandMA2 patch XML (no <MA>/<Layer> found).');
  });
});

describe('sequence', () => {
  it('reads the first sequence with cues, its presets in number order, and lists the others', async () => {
    const r = await parseMa2Sequence(fixtureText('ma2-sequence.xml'));
    expect(withoutPhotos(r.cues)).toEqual([
      { number: '1', action: 'Preshow / House to half', time: '3 d1 Follow 2.5', notes: '' },
      { number: '1.5', action: 'Go+ Exec 1.2', time: '5', notes: '' },
      { number: '2.05', action: 'Blackout', time: 'Follow', notes: '' },
    ]);
    expect(withoutPhotos(r.presets)).toEqual([
      { number: '2.1', name: 'Green', description: '', notes: '' },
      { number: '4.3', name: 'Red', description: '', notes: '' },
      { number: '4.9', name: 'Amber', description: '', notes: '' },
      { number: '4.10', name: 'Blue', description: '', notes: '' },
    ]);
    expect(r.sequenceName).toBe('Main & only');
    expect(r.showTitle).toBe('hamlet_2024');
    expect(r.sequences).toEqual([
      { name: 'Main & only', cues: 4 },
      { name: 'Second', cues: 1 },
    ]);
    expect(r.stats).toEqual({ cues: 3, presets: 4, sequences: 2 });
  });

  it('reads the whole file as one sequence when no sequence has a body', async () => {
    const r = await parseMa2Sequence(MA('<Sequ name="x"/><Cue><Number number="3"/><CuePart name="A"/></Cue>'));
    expect(r.cues.map((c) => c.number)).toEqual(['3']);
    expect(r.sequences).toEqual([]);
    expect(r.sequenceName).toBe('');
  });

  it.each([
    ['Time', '', 'Follow'],
    ['Time', '2.50', 'Follow 2.5'],
    ['Time', 'soon', 'Follow soon'],
    ['Go', '', ''],
    ['', '', ''],
    ['Timecode', '', 'Timecode'],
  ])('trigger %j with data %j gives %j', async (type, data, time) => {
    const r = await parseMa2Sequence(
      MA(`<Sequ name="s"><Cue><Number number="1"/><Trigger type="${type}" data_f="${data}"/></Cue></Sequ>`),
    );
    expect(r.cues[0]!.time).toBe(time);
  });

  it('pauses after every 8 cues with the fraction read, ending at 1', async () => {
    const cues = Array.from({ length: 20 }, (_, i) => `<Cue><Number number="${i + 1}"/></Cue>`).join('');
    const progress = vi.fn();
    const r = await parseMa2Sequence(MA(`<Sequ name="s">${cues}</Sequ>`), progress);
    expect(r.cues).toHaveLength(20);
    expect(progress.mock.calls.map(([f]) => f)).toEqual([8 / 20, 16 / 20, 1]);
  });

  it('refuses a file without a sequence', async () => {
    await expect(parseMa2Sequence(MA('<Cue/>'))).rejects.toThrowError(
      'Not a grandMA2 sequence XML (no <MA>/<Sequ> found).',
    );
  });

  it.each([
    ['1', '0', '1'],
    ['1', '', '1'],
    ['1', '500', '1.5'],
    ['1', '50', '1.05'],
    ['1', '5', '1.005'],
    ['1', '250', '1.25'],
    [' 7 ', ' +500x', ' 7 .5'],
  ])('ma2CueNumber(%j, %j) is %j', (n, s, out) => expect(ma2CueNumber(n, s)).toBe(out));
});

describe('groups', () => {
  it('reads members by console id and by channel, and lists the empty groups', () => {
    const r = parseMa2Groups(fixtureText('ma2-groups.xml'));
    expect(r.groups).toEqual([
      { number: '1', name: 'Front & side', refs: ['105', '201'] },
      { number: '5', name: 'Dimmer rig', refs: [], channelRefs: ['7', '8'] },
    ]);
    expect(r.empty).toEqual([
      { number: '6', name: 'Nothing here' },
      { number: '7', name: 'No ids' },
    ]);
  });

  it('recognises a group export by an MA root and an indexed Group', () => {
    expect(isMa2GroupExport(fixtureText('ma2-groups.xml'))).toBe(true);
    expect(isMa2GroupExport(MA('<Groups index="1"/>'))).toBe(false);
    expect(isMa2GroupExport('<MAX><Group index="1"/></MAX>')).toBe(false);
    expect(isMa2GroupExport(MA('<Group sub_index="1"/>'))).toBe(false);
  });

  it('refuses a file without an indexed group', () => {
    expect(() => parseMa2Groups(MA('<Group name="x"/>'))).toThrowError(
      'Not a grandMA2 group XML (no <MA>/<Group> found).',
    );
  });
});

describe('files that are not well-formed are refused whole with their line', () => {
  it.each([
    ['ma2-cut.xml', 7],
    ['ma2-broken-tag.xml', 5],
    ['ma2-beyond-unicode.xml', 4],
    ['ma2-capital-x.xml', 4],
    ['ma2-unknown-entity.xml', 5],
  ])('%s on line %i', (name, line) => {
    const e = refusal(() => parseMa2Patch(fixtureText(name)));
    expect(e.message).toMatch(/^The XML is not well-formed here/);
    expect(e.line).toBe(line);
  });

  it('an element of the report\'s name under a prefix is the file\'s own', () => {
    const p = parseMa2Patch(MA('<x:parsererror xmlns:x="urn:x">1:1: no</x:parsererror><Layer name="L"><Fixture name="A"/></Layer>'));
    expect(p.fixtures.map((f) => f.name)).toEqual(['A']);
  });

  it('a document type is refused before any parser sees it', () => {
    const parse = vi.spyOn(DOMParser.prototype, 'parseFromString');
    const e = refusal(() => parseMa2Patch(fixtureText('ma2-doctype.xml')));
    expect(e.line).toBe(2);
    expect(e.message).toBe(
      'The file declares a document type or entities, which console exports never do — it is not read.',
    );
    expect(parse).not.toHaveBeenCalled();
    parse.mockRestore();
  });
});

/**
 * The patch read the plain way, every list an array and each fixture searched afresh: what the
 * lean walk must equal.
 */
function plainPatch(text: string) {
  const doc = new DOMParser().parseFromString(text, 'application/xml');
  const all = (root: Document | Element, name: string) => Array.from(root.getElementsByTagNameNS('*', name));
  const simpleAddress = (el: Element) =>
    el.attributes.length === 0 && el.children.length === 0 ? /^\s*(\d+)\s*$/.exec(el.textContent ?? '') : null;
  const rows: [string | null, string | null, string | null, string | null, string | null, string | null][] = [];
  for (const layer of all(doc, 'Layer')) {
    for (const fx of all(layer, 'Fixture')) {
      let up = fx.parentElement;
      while (up && up.localName !== 'Layer') up = up.parentElement;
      if (up !== layer) continue;
      const address = all(fx, 'Address').map(simpleAddress).find((m) => m !== null);
      const type = all(fx, 'FixtureType')[0];
      rows.push([
        layer.getAttribute('name'),
        fx.getAttribute('name'),
        fx.getAttribute('channel_id'),
        fx.getAttribute('fixture_id'),
        type?.getAttribute('name') ?? null,
        address ? address[1]! : null,
      ]);
    }
  }
  return rows;
}

describe('the lean fixture walk', () => {
  it.each([
    ['the generated 5,000-fixture patch', generateMa2Patch(5000, 20)],
    ['the patch fixture', fixtureText('ma2-patch.xml')],
    [
      'nested layers and fixtures, namespaces and addresses that do not count',
      MA(
        '<Layer name="Outer"><Fixture name="A" channel_id="1"><Fixture name="A inner" fixture_id="9"><FixtureType name="1 Inner"/></Fixture>' +
          '<Patch><Address xmlns:x="urn:x">4</Address><x:Address xmlns:x="urn:x">5</x:Address></Patch></Fixture>' +
          '<Group><Layer name="Inner"><Fixture name="B"><FixtureType name="2 Spot"/><Address><!-- c -->6</Address></Fixture></Layer>' +
          '<Fixture name="C" channel_id="x3"><Address>\u00a07\u00a0</Address></Fixture></Group></Layer>',
      ),
    ],
    [
      'addresses around, between, inside and holding fixtures',
      MA(
        '<Layer name="L"><Address>1</Address><Fixture name="A"><Fixture name="A1"><Address>2</Address></Fixture><Address>3</Address></Fixture>' +
          '<Fixture name="B"/><Address>4</Address><Fixture name="C"><Address a="1">5</Address><Layer name="In"><Fixture name="D"><Address>6</Address>' +
          '</Fixture></Layer><Address>7</Address></Fixture><Address><Fixture name="E"><Address>8</Address></Fixture></Address>' +
          '<Fixture name="F"><Address>x</Address><Address><b/>10</Address></Fixture><Fixture name="G"><Patch/><Address>9</Address></Fixture>' +
          '<Fixture name="H"/></Layer><Fixture name="I"><Address>11</Address></Fixture><Layer name="M"><Address>12</Address><Fixture name="J"/></Layer>',
      ),
    ],
  ])('reads %s as the plain walk does', (_name, text) => {
    const plain = plainPatch(text);
    const lean = parseMa2Patch(text).fixtures;
    expect(lean).toHaveLength(plain.length);
    lean.forEach((row, i) => {
      const [layer, name, channel, fixtureId, type, address] = plain[i]!;
      const source = channel !== null && channel.trim() !== '' ? channel : fixtureId;
      expect(row).toMatchObject({
        position: layer ?? '',
        name: name ?? '',
        channel: source === null ? '' : channelText(source),
        type: (type ?? '').replace(/^\d+\s+/, '').trim(),
        dmx: address === null ? '' : dmxFromAbsolute(Number(address)),
      });
      expect(row.fixtureId).toBe(fixtureId?.trim() || undefined);
    });
  });
});

describe('groups read in steps', () => {
  it('gives the groups read in one go, offering turns after the parse and along the groups', async () => {
    const text = MA(Array.from({ length: 1000 }, (_, i) => `<Group index="${i}" name="G${i}"><Subfixture fix_id="${i % 7}"/></Group>`).join(''));
    let turns = 0;
    const stepped = await parseMa2GroupsInTurns(text, () => {
      turns++;
      return undefined;
    });
    expect(stepped).toEqual(parseMa2Groups(text));
    expect(stepped.groups).toHaveLength(1000);
    expect(turns).toBe(4);
  });
});

describe('the patch read in steps', () => {
  it('gives the patch read in one go, offering turns after the parse and along the fixtures', async () => {
    const text = generateMa2Patch(4500, 7);
    let turns = 0;
    const stepped = await parseMa2PatchInTurns(text, () => {
      turns++;
      return undefined;
    });
    expect(stepped).toEqual(parseMa2Patch(text));
    expect(stepped.fixtures).toHaveLength(4500);
    expect(turns).toBe(3);
  });
});

describe('addresses beyond any universe', () => {
  it('refuses the fixture, not the file, and gives its line; the last universe still reads', () => {
    const p = parseMa2Patch(
      MA(
        [
          '<Layer name="L">',
          '<Fixture name="A" channel_id="1"><Subfixture><Patch><Address>5000000000</Address></Patch></Subfixture></Fixture>',
          '<!-- <Fixture name="in a comment"> -->',
          '<Fixture name="B" channel_id="2"><Subfixture><Patch><Address>32767488</Address></Patch></Subfixture></Fixture>',
          '<Fixture name="C" channel_id="3">',
          '  <Subfixture><Patch><Address>32767489</Address></Patch></Subfixture></Fixture>',
          '<Fixture name="D" channel_id="4"><Subfixture><Patch><Address>99999999999999999999999</Address></Patch></Subfixture></Fixture>',
          '</Layer>',
        ].join('\n'),
      ),
    );
    expect(p.fixtures.map((f) => [f.name, f.dmx])).toEqual([['B', '63999.512']]);
    expect(p.refused).toEqual([4, 7, 9]);
    expect(p.stats).toEqual({ layers: 1, fixtures: 1, withoutAddress: 0, withoutChannel: 0 });
  });
});

describe('crafted console XML is read in linear time', () => {
  // The pattern scans these replace took from 27 s to minutes; linear ones take milliseconds.
  const HANG_GUARD_MS = 5000;
  const timed = async <T>(fn: () => T | Promise<T>): Promise<T> => {
    const started = performance.now();
    const out = await fn();
    expect(performance.now() - started).toBeLessThan(HANG_GUARD_MS);
    return out;
  };

  it('an MA root and 200,000 Group tags that never close are no group export', async () => {
    const text = `<MA>${'<Group '.repeat(200_000)}`;
    expect(text.length).toBeGreaterThan(1_400_000);
    expect(await timed(() => isMa2GroupExport(text))).toBe(false);
    expect(await timed(() => isMa2GroupExport(`<MA>${'<Group x '.repeat(100_000)}index="1">`))).toBe(true);
  });

  it('a follow time of 200,000 digits is kept as written', async () => {
    const digits = '7'.repeat(200_000);
    for (const data of [digits, `${digits}x`, ` ${digits}.`]) {
      const r = await timed(() => parseMa2Sequence(MA(`<Sequ name="s"><Cue><Number number="1"/><Trigger type="Time" data_f="${data}"/></Cue></Sequ>`)));
      expect(r.cues[0]!.time).toBe(`Follow ${data}`);
    }
  });

  it('a preset name of 200,000 blanks is read without its numbers', async () => {
    const preset = (name: string) => `<Preset name="${name}"><No>1</No><No>4</No><No>2</No></Preset>`;
    const blanks = ' '.repeat(200_000);
    const r = await timed(() =>
      parseMa2Sequence(MA(`<Sequ name="s"><Cue><Number number="1"/>${preset(blanks)}${preset(`${blanks}x1.5`)}</Cue><Cue><Number number="2"/>${preset(`Red${blanks}4.3`)}<No/></Cue></Sequ>`)),
    );
    expect(r.presets.map((p) => p.name)).toEqual(['']);
  });
});

describe('the scans give what the patterns they replace gave', () => {
  // The patterns as they stood: right on short texts, too slow on crafted long ones.
  const WORD = '[\\p{L}\\p{N}_]';
  const oldGroupWithIndex = new RegExp(`<Group(?!${WORD})[^>]*(?<!${WORD})index="`, 'u');
  const oldNumeric = /^\s*[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?\s*$/;
  const oldPresetName = (name: string) => {
    const cut = name.replace(/\s+\d+\.\d+$/, '').trim();
    return cut === '' ? name.trim() : cut;
  };
  const text = (units: string[], max = 14) => fc.array(fc.constantFrom(...units), { maxLength: max }).map((a) => a.join(''));

  it('group tags with an index', () => {
    const pieces = ['<Group', '<Groups', ' ', 'index="', 'sub_index="', 'xindex="', '>', '/>', 'a', 'é', '𝒜', '"', '<'];
    fc.assert(
      fc.property(text(pieces), (t) => {
        expect(isMa2GroupExport(`<MA>${t}`)).toBe(oldGroupWithIndex.test(t));
      }),
      { numRuns: 2000 },
    );
  });

  it('follow times', async () => {
    const units = ['1', '0', '.', '-', '+', 'e', 'E', ' ', '\t', 'x', '5'];
    await fc.assert(
      fc.asyncProperty(text(units, 10), async (data) => {
        const r = await parseMa2Sequence(MA(`<Sequ name="s"><Cue><Number number="1"/><Trigger type="Time" data_f="${data}"/></Cue></Sequ>`));
        const n = Number(data);
        const expected = data === '' ? 'Follow' : `Follow ${oldNumeric.test(data) && Number.isFinite(n) ? String(n) : data}`;
        // The parser reads tabs in an attribute as blanks, as the old pattern then did.
        expect(r.cues[0]!.time).toBe(expected.replace(/\t/g, ' '));
      }),
      { numRuns: 300 },
    );
  });

  it('preset names', async () => {
    const units = ['Red', ' ', '\u00a0', '4', '.', '3', 'x', '10'];
    await fc.assert(
      fc.asyncProperty(text(units, 8), async (name) => {
        const r = await parseMa2Sequence(MA(`<Sequ name="s"><Cue><Number number="1"/><Preset name="${name}"><No>1</No><No>2</No><No>3</No></Preset></Cue></Sequ>`));
        expect(r.presets.map((p) => p.name)).toEqual([oldPresetName(name)]);
      }),
      { numRuns: 300 },
    );
  });

  it('group indexes and sub-numbers', () => {
    fc.assert(
      fc.property(text([' ', '\u00a0', '+', '-', '1', '0', '7', 'x'], 6), (index) => {
        const r = parseMa2Groups(MA(`<Group index="${index}" name="g"><Subfixture fix_id="1"/></Group><Group index="0"/>`));
        const m = /^\s*([+-]?\d+)/.exec(index);
        expect(r.groups.map((g) => g.number)).toEqual(m ? [String(Number(m[1]) + 1)] : []);
        expect(ma2CueNumber('3', index)).toBe(m && Number(m[1]) !== 0 ? `3.${String(Math.abs(Number(m[1]))).padStart(3, '0').replace(/0+$/, '')}` : '3');
      }),
      { numRuns: 300 },
    );
  });
});
