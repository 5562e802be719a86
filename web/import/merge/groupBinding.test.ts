import { describe, expect, it } from 'vitest';
import type { Group } from '../../document';
import type { ConsoleGroup } from '../readers';
import { bindGroupRefs, makeImportedGroup, remapGroupMembers } from './groupBinding';

const fx = (id: string, channel: string, more: { fixtureId?: string; dmx?: string } = {}) => ({
  id,
  channel,
  dmx: more.dmx ?? '',
  ...(more.fixtureId ? { fixtureId: more.fixtureId } : {}),
});
const cg = (number: string, refs: string[], channelRefs?: string[]): ConsoleGroup => ({
  number,
  name: `G${number}`,
  refs,
  ...(channelRefs ? { channelRefs } : {}),
});

describe('bindGroupRefs', () => {
  const fixtures = [
    fx('a', '0012'),
    fx('b', '12'),
    fx('c', '0013', { fixtureId: '105' }),
    fx('d', '0014'),
    fx('', '0015'),
  ];

  it('by channel binds every fixture of the channel, whether written 12 or 0012', () => {
    const r = bindGroupRefs([cg('1', ['12', '13'])], fixtures, 'channel');
    expect(r.groups).toEqual([{ number: '1', name: 'G1', members: ['a', 'b', 'c'] }]);
    expect(r.report).toEqual({ skipped: [], partial: [], byChannel: 0 });
  });

  it('by console fixture id, with the channel fallback counted once per reference', () => {
    const r = bindGroupRefs([cg('1', ['105', '12', '13', '99'])], fixtures, 'fixtureId');
    // 105 is c's console id; 12 falls back to a and b; 13 is c's channel but c has a console id.
    expect(r.groups[0]!.members).toEqual(['c', 'a', 'b']);
    expect(r.report.byChannel).toBe(1);
    expect(r.report.partial).toEqual([{ number: '1', name: 'G1', missing: ['13', '99'] }]);
  });

  it('skips a group whose references all miss; fixtures without an id are invisible', () => {
    const r = bindGroupRefs([cg('1', ['15', '40']), cg('2', ['14'])], fixtures, 'channel');
    expect(r.groups.map((g) => g.number)).toEqual(['2']);
    expect(r.report.skipped).toEqual([{ number: '1', name: 'G1' }]);
  });

  it('binds channelRefs by channel, also in a fixture-id import', () => {
    const r = bindGroupRefs([cg('5', [], ['12', '14']), cg('6', ['105'], ['0014'])], fixtures, 'fixtureId');
    expect(r.groups).toEqual([
      { number: '5', name: 'G5', members: ['a', 'b', 'd'] },
      { number: '6', name: 'G6', members: ['c', 'd'] },
    ]);
    expect(r.report.byChannel).toBe(0);
  });
});

describe('makeImportedGroup', () => {
  it('makes a document group with empty texts, slots and a copy of the members', () => {
    const bound = { number: '3', name: 'Wash', members: ['a'] };
    const g = makeImportedGroup(bound, '');
    expect(g).toEqual({
      id: '',
      number: '3',
      name: 'Wash',
      description: '',
      notes: '',
      members: ['a'],
      photos: [null, null, null, null, null, null],
      photoMarks: [null, null, null, null, null, null],
    });
    expect(g.members).not.toBe(bound.members);
  });
});

describe('remapGroupMembers', () => {
  const group = (id: string, members: string[]): Group =>
    ({ id, number: id, name: '', description: '', notes: '', members, photos: [], photoMarks: [] }) as Group;

  it('keeps a group whose members all survive as the same object', () => {
    const g = group('g', ['a', 'b']);
    const fixtures = [fx('a', '1', { dmx: '1.001' }), fx('b', '2', { dmx: '1.002' })];
    expect(remapGroupMembers([g], fixtures, fixtures)[0]).toBe(g);
  });

  it('id mode follows a replaced fixture by channel and address, then by a unique channel', () => {
    const before = [fx('a', '1', { dmx: '1.001' }), fx('b', '2', { dmx: '1.002' }), fx('c', '3', { dmx: '1.003' })];
    const after = [fx('A', '0001', { dmx: '1.001' }), fx('B', '2', { dmx: '2.002' }), fx('C1', '3', { dmx: '1.005' }), fx('C2', '3')];
    const [g] = remapGroupMembers([group('g', ['a', 'b', 'c', 'zz'])], before, after);
    // c's channel 3 is held twice after: dropped; zz was never a fixture: dropped.
    expect(g!.members).toEqual(['A', 'B']);
  });

  it('key mode goes by key alone; a member without channel digits stays only when its id lives on', () => {
    const before = [fx('x', '7', { dmx: '1.007' }), fx('y', ''), fx('z', '')];
    const after = [fx('x2', '7', { dmx: '1.007' }), fx('x', '9', { dmx: '1.009' }), fx('y', '')];
    const [g] = remapGroupMembers([group('g', ['x', 'y', 'z'])], before, after, 'key');
    expect(g!.members).toEqual(['x2', 'y']);
  });

  it('never adds a result twice and never removes a group, even an empty one', () => {
    const before = [fx('a', '1', { dmx: '1.001' }), fx('b', '1', { dmx: '1.001' })];
    const after = [fx('n', '1', { dmx: '1.001' })];
    const out = remapGroupMembers([group('g', ['a', 'b']), group('h', ['q'])], before, after);
    expect(out.map((g) => g.members)).toEqual([['n'], []]);
  });
});
