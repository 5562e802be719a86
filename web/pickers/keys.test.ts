import { describe, expect, it } from 'vitest';
import { addressKey, addressStart, addressValid, addressValues, clampAddressField, type AddressField } from './address';
import { appendGelCode, gelKey, gelPlus, gelStart, gelTyped, gelValue } from './gel';
import { makeFavoriteId } from './favoriteId';
import { vi } from 'vitest';

const press = (field: AddressField, row: object, ...keys: string[]) =>
  keys.reduce(addressKey, addressStart(row, field));

describe('channel and DMX fields', () => {
  it('opens 0005 at 1.005 as 0005, 1, 005 and builds channel 5 at 1.005', () => {
    const s = addressStart({ channel: '0005', dmx: '1.005' }, 'ch');
    expect(s).toEqual({ digits: { ch: '0005', uni: '1', dmx: '005' }, field: 'ch', fresh: true });
    expect(addressValues(s.digits)).toEqual({ channel: '5', dmx: '1.005' });
  });

  it.each([
    ['ch', { channel: '0005' }, ['7'], 'ch', '7'],
    ['ch', { channel: '0005' }, ['7', '8'], 'ch', '78'],
    ['uni', { dmx: '3.010' }, ['2'], 'uni', '2'],
    ['ch', { channel: '1' }, ['1', '2', '3', '4', '5', '6'], 'ch', '12345'],
    ['uni', {}, ['1', '2', '3'], 'uni', '12'],
    ['dmx', {}, ['1', '2', '3', '4'], 'dmx', '123'],
    ['ch', { channel: '0005' }, ['del'], 'ch', '000'],
    ['ch', { channel: '0005' }, ['del', '9'], 'ch', '0009'],
    ['ch', { channel: '' }, ['del'], 'ch', ''],
    ['ch', { channel: 'Ch 12a' }, [], 'ch', '12'],
  ] as const)('from %s on %j keys %j give %s %j', (field, row, keys, at, want) => {
    expect(press(field, row, ...keys).digits[at]).toBe(want);
  });

  it.each([
    [{ ch: '0', uni: '', dmx: '' }, '1', ''],
    [{ ch: '5', uni: '0', dmx: '7' }, '5', '0.007'],
    [{ ch: '5', uni: '1', dmx: '999' }, '5', '1.512'],
    [{ ch: '5', uni: '1', dmx: '000' }, '5', '1.001'],
    [{ ch: '5', uni: '2', dmx: '' }, '5', '2.001'],
    [{ ch: '5', uni: '', dmx: '5' }, '5', '1.005'],
    [{ ch: '00042', uni: '00', dmx: '600' }, '42', '0.512'],
    [{ ch: '', uni: '3', dmx: '12' }, '', '3.012'],
  ])('%j builds channel %j at %j', (digits, channel, dmx) => {
    expect(addressValues(digits)).toEqual({ channel, dmx });
  });

  it.each([
    [{ ch: '', uni: '', dmx: '' }, false],
    [{ ch: '', uni: '2', dmx: '' }, false],
    [{ ch: '', uni: '', dmx: '5' }, false],
    [{ ch: '', uni: '2', dmx: '5' }, true],
    [{ ch: '0', uni: '', dmx: '' }, true],
  ])('%j valid %s', (digits, want) => expect(addressValid(digits)).toBe(want));

  it('reads u2/a5 as universe 2 and address 5', () => {
    const s = addressStart({ channel: '3', dmx: 'u2/a5' }, 'uni');
    expect(s.digits).toMatchObject({ uni: '2', dmx: '5' });
    expect(addressValues(s.digits).dmx).toBe('2.005');
  });

  it('clamps each field on its own', () => {
    expect(clampAddressField('ch', '999999')).toBe('99999');
    expect(clampAddressField('uni', '')).toBe('');
  });
});

describe('gel chain', () => {
  it('appendGelCode', () => {
    expect(appendGelCode('', 'R27')).toBe('R27');
    expect(appendGelCode('R27', 'L201')).toBe('R27+L201');
  });

  it.each([
    ['R27+L201', { chain: 'R27', buffer: '201', chosen: 'L201' }],
    [' r27 + l201 ', { chain: 'r27', buffer: '201', chosen: 'l201' }],
    ['', { chain: '', buffer: '', chosen: null }],
    ['R27++X', { chain: 'R27', buffer: '', chosen: 'X' }],
  ])('opens %j', (draft, want) => expect(gelStart(draft)).toEqual(want));

  it('plus moves the chosen code into the chain; del drops it again', () => {
    const s = gelPlus(gelStart('R27+L201'));
    expect(s).toEqual({ chain: 'R27+L201', buffer: '', chosen: null });
    expect(gelValue(s)).toBe('R27+L201');
    expect(gelValue(gelKey(s, 'del'))).toBe('R27');
    expect(gelKey(gelStart(''), 'plus')).toEqual(gelStart(''));
    expect(gelKey(gelStart(''), 'del')).toEqual(gelStart(''));
  });

  it('keeps four digits and forgets the choice on every digit', () => {
    const s = ['1', '2', '3', '4', '5'].reduce(gelKey, gelStart('R27'));
    expect(s).toEqual({ chain: '', buffer: '2712', chosen: null });
    expect(gelTyped(gelStart('R27'), '27x')).toEqual({ chain: '', buffer: '27', chosen: null });
    expect(gelTyped(gelStart(''), 'a1b2345')).toMatchObject({ buffer: '1234' });
    expect(gelKey(gelStart('R27'), 'del')).toEqual({ chain: '', buffer: '2', chosen: null });
  });
});

describe('makeFavoriteId', () => {
  it('is a version-4 UUID where the web view has one', () => {
    expect(makeFavoriteId()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it('falls back to fav_<ms>_<fraction> without randomUUID', () => {
    vi.stubGlobal('crypto', {});
    try {
      const before = Date.now();
      const id = makeFavoriteId();
      const m = /^fav_(\d+)_(0(?:\.\d+)?(?:e-\d+)?)$/.exec(id);
      expect(m).not.toBeNull();
      expect(Number(m![1])).toBeGreaterThanOrEqual(before);
      expect(makeFavoriteId()).not.toBe(id);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
