import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setDocumentClock } from './clock';
import { EMPTY_FAVORITES, FORMAT_VERSION } from './constants';
import { normalizeFavorites } from './favorites';
import { normalizePackage, PackageShapeError } from './package';
import { normalizeFixture, normalizeGroup, normalizeShow } from './rows';
import { normalizeGoboCode, toFieldText, uniqueMembers, recordEntries } from './records';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const T0 = Date.UTC(2026, 7, 5, 11, 0, 0);

beforeEach(() => setDocumentClock(() => T0));
afterEach(() => setDocumentClock());

describe('normalizePackage: meta and show id', () => {
  it.each([
    ['no meta, show id abc', { show: { id: 'abc' } }, 'abc'],
    ['empty meta show id falls back to the show id', { meta: { showId: '' }, show: { id: 'abc' } }, 'abc'],
    ['meta show id wins', { meta: { showId: 'm1' }, show: { id: 'abc' } }, 'm1'],
    ['meta that is not a record', { meta: 5, show: { id: 'abc' } }, 'abc'],
  ])('%s', (_name, pkg, want) => {
    const out = normalizePackage(pkg);
    expect(out.meta.showId).toBe(want);
    expect(out.show.id).toBe(want);
  });

  it('draws one UUID for both places when neither has an id', () => {
    const out = normalizePackage({ show: {} });
    expect(out.meta.showId).toMatch(UUID);
    expect(out.show.id).toBe(out.meta.showId);
    expect(Object.keys(out.show)[0]).toBe('id');
  });

  it.each([[undefined], [null], [5], ['x'], [[{}]]])('refuses a package whose show is %j', (show) => {
    expect(() => normalizePackage({ show })).toThrow(PackageShapeError);
  });
});

describe('normalizePackage: lists', () => {
  it.each([[{ a: 1 }], [5], [null], ['x']])('fixtures %j give an empty list', (fixtures) => {
    expect(normalizePackage({ show: {}, fixtures }).fixtures).toEqual([]);
  });

  it('drops entries that are not records and keeps the order of the others', () => {
    const out = normalizePackage({ show: {}, fixtures: [{ id: 'a' }, null, 5, 'x', { id: 'b' }] });
    expect(out.fixtures.map((f) => f.id)).toEqual(['a', 'b']);
  });

  it('keeps the first of two rows with one id and gives the later one a new id', () => {
    const out = normalizePackage({
      show: {},
      fixtures: [{ id: 'a', channel: '1' }, { id: 'a', channel: '2' }, { id: 'b' }],
      groups: [{ id: 'g', members: ['a'] }, { id: 'g' }],
    });
    expect(out.fixtures[0].id).toBe('a');
    expect(out.fixtures[1].id).toMatch(/^fx_/);
    expect(out.fixtures[1].channel).toBe('2');
    expect(Object.keys(out.fixtures[1])[0]).toBe('id');
    expect(out.groups[1].id).toMatch(/^grp_/);
    expect(out.groups[0].members).toEqual(['a']);
  });

  it('turns a number id into its text so group members can name it', () => {
    const out = normalizePackage({ show: {}, fixtures: [{ id: 5 }, { id: '5' }], groups: [{ members: ['5'] }] });
    expect(out.fixtures[0].id).toBe('5');
    expect(out.fixtures[1].id).toMatch(/^fx_/);
    expect(out.groups[0].members).toEqual(['5']);
  });

  it('prunes members that name no fixture and keeps a group left empty', () => {
    const out = normalizePackage({
      show: {},
      fixtures: [{ id: 'fx1' }],
      groups: [{ id: 'g1', members: ['fx1', '', 5, 'fx1', 'fx2'] }, { id: 'g2', members: ['zz'] }],
    });
    expect(out.groups.map((g) => g.members)).toEqual([['fx1'], []]);
  });

  it('draws new ids in the order fixtures, presets, cues, groups, favourites', () => {
    const out = normalizePackage({
      show: {},
      groups: [{}],
      cues: [{}],
      presets: [{}],
      fixtures: [{}],
      favorites: { loc: [{ position: 'FOH' }] },
    });
    const counters = [out.fixtures[0].id, out.presets[0].id, out.cues[0].id, out.groups[0].id, out.favorites.loc[0].id]
      .map((id) => parseInt(id.split('_')[2], 36));
    expect(counters).toEqual([...counters].sort((a, b) => a - b));
    expect(new Set(counters).size).toBe(5);
  });
});

describe('normalizePackage: top level', () => {
  it('keeps an unknown key, sets the version and orders the keys', () => {
    const out = normalizePackage({ extra: { a: 1 }, version: 12, show: { id: 's' }, cues: [] });
    expect(out.version).toBe(FORMAT_VERSION);
    expect((out as unknown as Record<string, unknown>).extra).toEqual({ a: 1 });
    expect(Object.keys(out)).toEqual([
      'extra', 'version', 'show', 'cues', 'meta', 'history', 'fixtures', 'presets', 'groups', 'favorites',
    ]);
  });

  it('never lets a __proto__ or constructor key change a prototype', () => {
    const text =
      '{"__proto__":{"polluted":1},"constructor":{"x":1},"show":{"__proto__":{"title":"bad"}},' +
      '"favorites":{"gel":[{"id":"f1","code":"L201","__proto__":{"evil":true}}]},' +
      '"history":{"entries":[{"at":"a","until":"b","by":{"user":"u","device":"d"},"revision":null,"sections":[],"__proto__":{"x":1}}]},' +
      '"meta":{"modifiedBy":{"user":"u","device":"d","__proto__":{"x":1}}},' +
      '"fixtures":[{"id":"a","photos":[{"base64":"","mime":"","ext":"","__proto__":{"x":1}}]}]}';
    const out = normalizePackage(JSON.parse(text)) as unknown as Record<string, unknown>;
    const protos: object[] = [
      out,
      out.show as object,
      out.favorites as object,
      (out.favorites as { gel: object[] }).gel[0],
      (out.history as { entries: object[] }).entries[0],
      (out.meta as { modifiedBy: object }).modifiedBy,
      (out.fixtures as { photos: object[] }[])[0].photos[0],
    ];
    for (const o of protos) {
      expect(Object.getPrototypeOf(o)).toBe(Object.prototype);
      expect(Object.keys(o)).not.toContain('__proto__');
    }
    expect(Object.keys(out)).not.toContain('constructor');
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect((out.show as { title: string }).title).toBe('');
  });
});

describe('row normalisers', () => {
  it.each([
    ['channel number', { channel: 12 }, 'channel', '12'],
    ['channel null', { channel: null }, 'channel', ''],
    ['channel untrimmed', { channel: ' 12 ' }, 'channel', ' 12 '],
    ['family absent', {}, 'family', ''],
    ['family number stays', { family: 5 }, 'family', 5],
    ['fixtureId 0', { fixtureId: 0 }, 'fixtureId', '0'],
    ['fixtureId blank', { fixtureId: ' ' }, 'fixtureId', ' '],
    ['gobo hashes and blanks', { gobo: '  ##78487 ' }, 'gobo', '78487'],
    ['gobo number', { gobo: 78487 }, 'gobo', '78487'],
    ['gobo null', { gobo: null }, 'gobo', ''],
  ])('fixture %s', (_name, row, key, want) => {
    expect((normalizeFixture(row) as unknown as Record<string, unknown>)[key]).toBe(want);
  });

  it.each([[{ fixtureId: '' }], [{ fixtureId: null }], [{}]])('leaves fixtureId out for %j', (row) => {
    expect('fixtureId' in normalizeFixture(row)).toBe(false);
  });

  it('keeps locationPlaceName absent and drops unknown keys', () => {
    const f = normalizeFixture({ id: 'fx-01', layer: 3 });
    expect(f.id).toBe('fx-01');
    expect('locationPlaceName' in f).toBe(false);
    expect('layer' in f).toBe(false);
    expect(Object.keys(f)).toEqual([
      'id', 'channel', 'dmx', 'type', 'name', 'brand', 'family', 'model', 'variant', 'typeNote', 'position',
      'gel', 'gobo', 'purpose', 'focus', 'notes', 'photos', 'photoMarks',
    ]);
  });

  it.each([[undefined], ['']])('gives a fixture with id %j a new fx id', (id) => {
    expect(normalizeFixture({ id }).id).toMatch(/^fx_[0-9a-z]+_[0-9a-z]+_[0-9a-z]{0,4}$/);
  });

  it('copies the show fields unchanged and drops the legacy ones', () => {
    const s = normalizeShow({ id: 7, stage: null, title: null, photo1: { base64: 'x' }, version: 11 });
    expect(s.stage).toBeNull();
    expect(s.title).toBe('');
    expect(s.id).toBe(7);
    expect('theater' in s).toBe(false);
    expect(s.photos[0]).toEqual({ base64: 'x' });
    expect(Object.keys(s)).toEqual(['id', 'title', 'stage', 'photos', 'photoMarks']);
  });

  it('applies the member rule in a group', () => {
    expect(normalizeGroup({ members: ['a', '', 5, null, 'a', 'b', {}] }).members).toEqual(['a', 'b']);
  });
});

describe('favourites', () => {
  it('gives four empty lists for absent favourites', () => {
    expect(normalizeFavorites(undefined)).toEqual(EMPTY_FAVORITES);
  });

  it('puts the gobo code first and a new id after it', () => {
    const f = normalizeFavorites({ gobo: [{ code: '#12' }], other: 1 });
    expect(Object.keys(f)).toEqual(['types', 'gel', 'gobo', 'loc']);
    expect(Object.keys(f.gobo[0])).toEqual(['code', 'id']);
    expect(f.gobo[0].code).toBe('12');
    expect(f.gobo[0].id).toMatch(/^fav_/);
  });

  it('adds an absent gobo code after the id and keeps other keys', () => {
    const f = normalizeFavorites({ gobo: [{ name: 'Leaves' }], types: [{ id: 't1', type: 'PAR', extra: 1 }] });
    expect(Object.keys(f.gobo[0])).toEqual(['name', 'id', 'code']);
    expect(f.gobo[0].code).toBe('');
    expect(f.types[0]).toEqual({ id: 't1', type: 'PAR', extra: 1 });
  });

  it('gives a repeated favourite id a new one', () => {
    const f = normalizeFavorites({ loc: [{ id: 'x', position: 'A' }, { id: 'x', position: 'B' }] });
    expect(f.loc[0].id).toBe('x');
    expect(f.loc[1].id).toMatch(/^fav_/);
  });
});

describe('field rules', () => {
  it.each([
    ['text', 'a ', 'a '],
    ['null', null, ''],
    ['absent', undefined, ''],
    ['integer', 12, '12'],
    ['fraction', 2.5, '2.5'],
    ['true', true, 'true'],
    ['false', false, 'false'],
    ['list', [1], ''],
  ])('toFieldText %s', (_n, v, want) => expect(toFieldText(v)).toBe(want));

  it.each([
    ['  ##78487  ', '78487'],
    ['# #5', '#5'],
    ['\n#12\t', '12'],
    // Unicode white space, NEL included, which JavaScript's trim() leaves.
    ['\u0085##5\u2028', '5'],
    ['\u00a0#\u0085 77\u3000', '77'],
    [null, ''],
    [5, '5'],
  ])('normalizeGoboCode %j', (v, want) => expect(normalizeGoboCode(v)).toBe(want));

  it('uniqueMembers and recordEntries', () => {
    expect(uniqueMembers('a')).toEqual([]);
    expect(uniqueMembers(['a', 'a', 1, 'b'])).toEqual(['a', 'b']);
    expect(recordEntries([{ a: 1 }, [], null, 2])).toEqual([{ a: 1 }]);
    expect(recordEntries({})).toEqual([]);
  });
});
