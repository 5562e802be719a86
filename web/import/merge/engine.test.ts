import { describe, expect, it } from 'vitest';
import { normalizePackage, type Cue, type Fixture, type Group, type ShowPackage } from '../../document';
import type { ParsedImport } from '../readers';
import {
  applyConsoleImport,
  buildMergeReport,
  consoleGroupsReport,
  groupSummaryLines,
  mergeCueRows,
  mergeDocuments,
  mergeFavorites,
  mergeFixtureRows,
  mergeGroupRows,
  mergeSection,
  notInFileText,
  repeatedKeysText,
  shortList,
  unionPipeList,
} from './index';
import { presetKey } from '../../document';

const fx = (id: string, channel: string, dmx: string, more: Partial<Fixture> = {}) =>
  ({ id, channel, dmx, name: '', notes: '', ...more }) as Fixture;
const cue = (id: string, number: string, more: Partial<Cue> = {}) => ({ id, number, action: '', time: '', ...more }) as Cue;
const none = new Set<string>();

describe('texts', () => {
  it('unites pipe lists without regard to case, the first list first', () => {
    expect(unionPipeList('Front | back', 'FRONT | Side')).toBe('Front | back | Side');
    expect(unionPipeList('a | B', 'b | c')).toBe('a | B | c');
  });

  it.each([
    [['A', 'A', 'B', 'B', 'B'], '3 repeat a number already in this file, both kept: A, B, B'],
    [Array.from({ length: 8 }, () => 'X'), '7 repeat a number already in this file, both kept: X, X, X, X, X, , …'],
  ])('twins of %j', (numbers, text) => {
    const rows = numbers.map((n, i) => cue(`i${i}`, n));
    const r = mergeCueRows([], rows, 'merge');
    expect(r.result).toHaveLength(numbers.length);
    expect(repeatedKeysText(r.stats)).toBe(text.replace('X, , …', 'X, …'));
  });

  it('shortList and the group lines', () => {
    expect(shortList(['a', 'b', 'c'], 2)).toBe('a, b … +1 more');
    expect(
      groupSummaryLines({
        groups: { added: 2, updated: 1, kept: 0, total: 3 },
        groupBind: { skipped: [{ number: '4', name: ' Side ' }], partial: [{ number: '5', name: '', missing: ['9', '10'] }], byChannel: 1 },
        groupsEmpty: [{ number: '6', name: 'E' }],
      }),
    ).toEqual([
      '+2 GROUPS · 1 updated',
      'Not created — none of their fixtures are in this show: 4 Side',
      'Empty on the console, skipped: 6 E',
      'Partly matched: 5 (missing 9, 10)',
      '1 fixture matched by channel — re-import the patch to match by Fixture ID',
    ]);
    expect(groupSummaryLines({})).toEqual([]);
  });
});

describe('mergeRows', () => {
  const mine = [fx('a', '0001', '1.001', { notes: 'b | c' }), fx('b', '0002', '1.002'), fx('c', '0003', '1.003'), fx('d', '0003', '1.004')];

  it('an empty incoming list leaves my rows', () => {
    const r = mergeFixtureRows(mine, [], 'merge');
    expect(r.result).toEqual(mine);
    expect(r.stats).toEqual({ added: 0, updated: 0, kept: 4, total: 4 });
  });

  it('combines, keeps my channel text when it is the same number, pairs what changes', () => {
    const r = mergeFixtureRows(mine, [fx('', '1', '1.001', { notes: 'a | B', name: 'FOH' }), fx('', '2', '1.002')], 'merge');
    expect(r.result[0]).toMatchObject({ id: 'a', channel: '0001', name: 'FOH', notes: 'a | B | c' });
    // The second row changes nothing: same object, no pair, counted as updated.
    expect(r.result[1]).toBe(mine[1]);
    expect(r.pairs.map((p) => p.key)).toEqual(['a']);
    expect(r.stats).toEqual({ added: 0, updated: 2, kept: 2, total: 4 });
  });

  it('a new address finds my fixture by a unique channel only', () => {
    const r = mergeFixtureRows(mine, [fx('', '0002', '2.100'), fx('', '0003', '2.200')], 'merge');
    expect(r.result[1]).toMatchObject({ id: 'b', dmx: '2.100' });
    expect(r.fresh).toHaveLength(1);
    expect(r.fresh[0]).toMatchObject({ dmx: '2.200' });
    expect(r.fresh[0]!.id).toMatch(/^fx_/);
  });

  it('a declined pair stays mine, counts as kept and is still a pair', () => {
    const r = mergeFixtureRows(mine, [fx('', '1', '1.001', { name: 'X' })], 'merge', new Set(['a']));
    expect(r.result[0]).toBe(mine[0]);
    expect(r.pairs).toHaveLength(1);
    expect(r.stats.kept).toBe(4);
  });

  it('a cue takes the console time even when empty; replace gives every row an id', () => {
    const r = mergeCueRows([cue('q', '1', { time: '5', action: 'Go' })], [cue('', '1', { action: 'go | Fade' })], 'merge');
    expect(r.result[0]).toMatchObject({ id: 'q', time: '', action: 'go | Fade' });
    const rep = mergeCueRows([cue('q', '1')], [cue('', '1'), cue('', '2')], 'replace');
    expect(rep.result.map((c) => c.id)).toEqual([expect.stringMatching(/^cue_/), expect.stringMatching(/^cue_/)]);
  });

  it('a group with the same members in order keeps my list object', () => {
    const g = { id: 'g', number: '1', name: 'A', members: ['a', 'b'] } as Group;
    const same = mergeGroupRows([g], [{ ...g, id: '', members: ['a', 'b'] }], 'merge', none);
    expect(same.result[0]).toBe(g);
    const other = mergeGroupRows([g], [{ ...g, id: '', members: ['b', 'a'] }], 'merge', none);
    expect(other.result[0]!.members).toEqual(['b', 'a']);
  });

  it('repeated keys pair in order with repeated keys of mine', () => {
    const r = mergeCueRows([cue('x', '1'), cue('y', '1')], [cue('', '1', { time: '1' }), cue('', '1', { time: '2' }), cue('', '1', { time: '3' })], 'merge');
    expect(r.result.map((c) => [c.id, c.time])).toEqual([
      ['x', '1'],
      ['y', '2'],
      [expect.stringMatching(/^cue_/), '3'],
    ]);
  });
});

function show(fixtures: Fixture[], groups: Group[] = []): ShowPackage {
  return normalizePackage({ show: { title: 'T' }, fixtures, presets: [], cues: [], groups }) as ShowPackage;
}

describe('applyConsoleImport', () => {
  const pkg = show([fx('a', '0007', '1.007'), fx('b', '0008', '1.008', { fixtureId: '201' })], [
    { id: 'g', number: '1', name: 'Mine', description: '', notes: '', members: ['a'], photos: [], photoMarks: [] } as unknown as Group,
  ]);

  it('binds fixture ids and channelRefs, merges groups by number, keeps untouched sections', () => {
    const imp: ParsedImport = {
      kind: 'groups',
      sourceTitle: '',
      found: '',
      groupRefs: 'fixtureId',
      groups: [
        { number: '1', name: 'Console', refs: ['201'] },
        { number: '5', name: 'Dimmer rig', refs: [], channelRefs: ['7', '8'] },
      ],
      groupsEmpty: [{ number: '6', name: 'E' }],
    };
    const r = applyConsoleImport(pkg, imp, 'merge');
    expect(r.pkg.groups.map((g) => [g.number, g.name, g.members])).toEqual([
      ['1', 'Console | Mine', ['b']],
      ['5', 'Dimmer rig', ['a', 'b']],
    ]);
    expect(r.pkg.fixtures).toBe(pkg.fixtures);
    expect(r.pkg.cues).toBe(pkg.cues);
    expect(r.groupPairs.map((p) => p.key)).toEqual(['g']);
    expect(r.summary.groupsEmpty).toEqual([{ number: '6', name: 'E' }]);
    expect(r.report.fixtures).toEqual({ incoming: 0, fresh: [], conflicts: [] });
  });

  it('replacing the fixtures re-points my groups by channel and address', () => {
    const imp: ParsedImport = { kind: 'eos', sourceTitle: '', found: '', fixtures: [{ channel: '0007', dmx: '1.007', photos: [] }] };
    const r = applyConsoleImport(pkg, imp, 'replace');
    expect(r.pkg.fixtures).toHaveLength(1);
    expect(r.pkg.groups[0]!.members).toEqual([r.pkg.fixtures[0]!.id]);
  });

  describe('rows of the show that the console file does not have', () => {
    const rig = show([
      fx('f1', '0001', '1.001'),
      fx('f8', '0008', '1.008'),
      fx('f9', '0009', '1.009'),
      fx('fa', '4012', '8.012'),
      fx('fx', '', '', { name: 'practical' }),
      fx('t1', '0020', '1.020'),
      fx('t2', '0020', '1.021'),
    ]);
    const eos = (fixtures: Partial<Fixture>[]): ParsedImport => ({
      kind: 'eos',
      sourceTitle: '',
      found: '',
      fixtures: fixtures.map((f) => ({ photos: [], ...f })),
    });
    const update = eos([
      { channel: '0001', dmx: '1.001', name: 'changed' },
      // A new address still finds channel 9, which only one of my fixtures has.
      { channel: '0009', dmx: '2.001' },
      { channel: '0020', dmx: '1.020' },
      { channel: '0030', dmx: '1.030' },
    ]);

    it('are named in the statistics and the report, and MERGE keeps every one of them', () => {
      const r = applyConsoleImport(rig, update, 'merge');
      // The fixture without a channel has no key the console could have, so it is not named.
      expect(r.summary.fixtures).toMatchObject({ added: 1, notInFile: ['0008 @ 1.008', '4012 @ 8.012', '0020 @ 1.021'] });
      expect(r.report.fixtures.notInFile!.map((f) => f.id)).toEqual(['f8', 'fa', 't2']);
      expect(r.pkg.fixtures.map((f) => f.id)).toEqual(['f1', 'f8', 'f9', 'fa', 'fx', 't1', 't2', expect.any(String)]);
      expect(r.summary.fixtures!.kept + r.summary.fixtures!.updated).toBe(7);
      // Declining a change keeps the row, which the file still has.
      const declined = applyConsoleImport(rig, update, 'merge', { fixtures: new Set(['f1']) });
      expect(declined.summary.fixtures!.notInFile).toEqual(r.summary.fixtures!.notInFile);
    });

    it.each([
      ['REPLACE, which drops them', eos([{ channel: '0001', dmx: '1.001' }]), 'replace' as const, 'fixtures' as const],
      ['a file that has every row', eos(rig.fixtures.filter((f) => f.channel !== '').map(({ channel, dmx }) => ({ channel, dmx }))), 'merge' as const, 'fixtures' as const],
      [
        'the presets of a grandMA2 sequence, which brings only those its cues use',
        { kind: 'cue', sourceTitle: '', found: '', cues: [], presets: [{ number: '4.2', name: 'Red', photos: [] }] } as ParsedImport,
        'merge' as const,
        'presets' as const,
      ],
    ])('are not named for %s', (_what, imp, mode, key) => {
      const pkg = { ...rig, presets: [{ id: 'p', number: '4.1', name: 'Blue', description: '', notes: '', photos: [], photoMarks: [] }] } as ShowPackage;
      const r = applyConsoleImport(pkg, imp, mode);
      expect(r.summary[key]!.notInFile).toBeUndefined();
      expect(r.report[key].notInFile).toBeUndefined();
    });

    it('are named for cues and for the presets of an Eos file', () => {
      const pkg = {
        ...rig,
        cues: [cue('c1', '1'), cue('c2', 'Q2.5'), cue('c3', '3')],
        presets: [{ id: 'p', number: '7', name: 'Blue', description: '', notes: '', photos: [], photoMarks: [] }],
      } as ShowPackage;
      const imp: ParsedImport = { kind: 'eos', sourceTitle: '', found: '', cues: [{ number: '1', photos: [] }], presets: [{ number: '8', photos: [] }] };
      const r = applyConsoleImport(pkg, imp, 'merge');
      expect(r.summary.cues!.notInFile).toEqual(['Q2.5', '3']);
      expect(r.summary.presets!.notInFile).toEqual(['7']);
      expect(r.summary.fixtures).toBeUndefined();
    });
  });

  it.each([
    [[], ''],
    [['0008 @ 1.008'], '1 in this show is not in this file, kept: 0008 @ 1.008'],
    [['8', '4012'], '2 in this show are not in this file, kept: 8, 4012'],
    [Array.from({ length: 14 }, (_, i) => String(i + 1)), '14 in this show are not in this file, kept: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 … +2 more'],
  ])('the sentence for %j', (rows, text) => {
    expect(notInFileText(rows.length > 0 ? { notInFile: rows } : {})).toBe(text);
  });

  it('consoleGroupsReport counts groups that bind to nothing and changes nothing', () => {
    const imp: ParsedImport = {
      kind: 'eos',
      sourceTitle: '',
      found: '',
      groupRefs: 'channel',
      groups: [
        { number: '1', name: 'Console', refs: ['8'] },
        { number: '2', name: 'New', refs: ['7'] },
        { number: '3', name: 'Nowhere', refs: ['99'] },
      ],
    };
    const rep = consoleGroupsReport(pkg, imp)!;
    expect(rep.incoming).toBe(3);
    expect(rep.fresh.map((g) => g.number)).toEqual(['2']);
    expect(rep.conflicts.map((p) => p.mine.id)).toEqual(['g']);
    expect(consoleGroupsReport(pkg, { ...imp, groups: [] })).toBeNull();
  });
});

describe('document merge', () => {
  const mine = show([fx('a', '1', '1.001', { name: 'A' }), fx('b', '2', '1.002')]);
  const theirs = show([fx('t1', '1', '1.001', { name: 'A' }), fx('t2', '3', '1.003'), fx('a', '4', '1.004')]);

  it('an identical row under a taken key is a pair; taking theirs carries my id; a used id is renewed', () => {
    const report = buildMergeReport(mine, theirs);
    expect(report.fixtures.conflicts.map((p) => p.key)).toEqual(['1@1.1']);
    const merged = mergeDocuments(mine, theirs, {
      fixtures: { mode: 'merge', takeTheirs: new Set(['1@1.1']) },
      presets: { mode: 'skip', takeTheirs: none },
      cues: { mode: 'skip', takeTheirs: none },
    });
    expect(merged.fixtures.map((f) => f.id)).toEqual(['a', 'b', 't2', expect.stringMatching(/^fx_/)]);
    expect(merged.presets).toBe(mine.presets);
  });

  it('repeated keys pair each incoming row with the first free row of mine, replacing only that row', () => {
    const rows = (ids: string[], names: string[]) =>
      ids.map((id, i) => ({ id, number: '7', name: names[i]!, description: '', notes: '', photos: [], photoMarks: [] }));
    const my = rows(['m1', 'm2'], ['first', 'second']);
    const their = rows(['t1', 't2', 't3'], ['one', 'two', 'three']);
    const report = buildMergeReport({ ...mine, presets: my } as ShowPackage, { ...theirs, presets: their } as ShowPackage);
    expect(report.presets.conflicts.map((p) => [p.key, p.mine.id, p.theirs.id])).toEqual([
      ['7', 'm1', 't1'],
      ['7#2', 'm2', 't2'],
    ]);
    const out = mergeSection(my, their, { mode: 'merge', takeTheirs: new Set(['7#2']) }, presetKey, 'pre');
    expect(out.map((p) => [p.id, p.name])).toEqual([
      ['m1', 'first'],
      ['m2', 'two'],
      ['t3', 'three'],
    ]);
  });

  it('favourites are united by key when a section is touched, and the same object otherwise', () => {
    const a = { types: [], gel: [{ code: 'R02' }], gobo: [], loc: [] };
    const b = { types: [], gel: [{ code: ' r02 ' }, { code: 'L201' }], gobo: [], loc: [{ position: 'FOH' }] };
    expect(mergeFavorites(a as never, b as never)).toEqual({ types: [], gel: [{ code: 'R02' }, { code: 'L201' }], gobo: [], loc: [{ position: 'FOH' }] });
    const skip = { mode: 'skip' as const, takeTheirs: none };
    expect(mergeDocuments(mine, theirs, { fixtures: skip, presets: skip, cues: skip }).favorites).toBe(mine.favorites);
  });
});
