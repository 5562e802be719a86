import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { channelDmxLabel, channelText, formatChannel } from './channel';
import { digitsOnly, dmxFromAbsolute, dmxRefusal, formatDmx, formatDmxBadge, formatDmxPartial, normalizeDmx, parseDmx, valueText } from './dmx';

describe('normalizeDmx', () => {
  it.each([
    ['1.5', '1.005'], ['1.005', '1.005'], ['1.0', '1.001'], ['1.600', '1.512'], ['1.0005', '1.005'], ['1.', '1'],
    ['u2/a17', '2.017'], ['U 2 / A 007', '2.007'], ['3/40', '3.040'], ['7', '7'], ['007', '007'], ['01.5', '01.005'],
    ['0.5', '0.005'], ['', ''], ['  ', ''], ['.5', ''], ['1,5', ''], ['1.2.3', ''], ['u3', '3'], [' 1.5 ', '1.005'],
    ['1-5', ''], ['a1', ''], [null, ''], [7, '7'], ['1.99999999999999999999', '1.512'],
  ])('%j gives %j', (v, want) => expect(normalizeDmx(v)).toBe(want));
});

describe('dmxRefusal', () => {
  it.each(['', '   ', '1.5', '1.', 'u2/a17', '3 / 40', '7', 'u3', ' 1.999 ', null, 7])('takes %j', (v) => expect(dmxRefusal(v)).toBeNull());

  it.each(['1/1/1', 'x', '1,5', '.5', '1.2.3', '1-5', 'a1', 'U1/A', '１.５'])('refuses %j, quoting it', (v) => {
    expect(normalizeDmx(v)).toBe('');
    expect(dmxRefusal(v)).toBe(`"${v}" is not a DMX address: write the universe and the address as 1.005, 1/5 or U1/A5. The stored address is kept.`);
  });

  it('quotes at most 40 characters of a long text, trimmed, without cutting a character in two', () => {
    const long = `  ${'😀'.repeat(39)}x/yz  `;
    expect(dmxRefusal(long)).toMatch(new RegExp(`^"${'😀'.repeat(39)}x…" is not a DMX address`));
  });
});

describe('parseDmx', () => {
  it.each([
    ['1.005', '1', '005'],
    ['u1/a005', '1', '5'],
    ['1/005', '1', '5'],
    ['u1/a000', '1', '0'],
    ['1.', '1', ''],
    ['U 3', '3', ''],
    ['x', '', ''],
  ])('%s', (v, universe, address) => expect(parseDmx(v)).toEqual({ universe, address }));
});

describe('formatDmx and formatDmxPartial', () => {
  it.each([
    ['1', '0', '1.001'], ['1', '600', '1.512'], ['1', '', '1.'], ['', '5', ''], ['u1', 'a5', '1.005'], ['1', '5', '1.005'],
  ])('formatDmx(%j, %j) is %j', (u, a, want) => expect(formatDmx(u, a)).toBe(want));

  it.each([
    ['5', '1.5'], ['51', '1.51'], ['513', '1.512'], ['000', '1.001'], ['00', '1.00'], ['', '1.'],
  ])('formatDmxPartial(1, %j) is %j', (a, want) => expect(formatDmxPartial('1', a)).toBe(want));
});

describe('dmxFromAbsolute', () => {
  it.each([
    [1, '1.001'], [512, '1.512'], [513, '2.001'], [1024, '2.512'], [1025, '3.001'], [70000, '137.368'],
    [0, ''], [-5, ''], [NaN, ''], [Infinity, ''], ['12', ''], [null, ''],
    // A fraction is no absolute address: nothing, never a made-up 1.015.
    [1.5, ''], [512.25, ''],
  ])('%j gives %j', (n, want) => expect(dmxFromAbsolute(n)).toBe(want));
});

describe('channel texts', () => {
  it.each([
    ['0005', '005', '0005'],
    ['5', '005', '0005'],
    ['123456', '123456', '12345'],
    ['1234', '1234', '1234'],
    ['0', '000', '0000'],
    ['ch 12', '012', '0012'],
    ['abc', '—', ''],
    [null, '—', ''],
    [12, '012', '0012'],
  ])('%j shows %j and stores %j', (v, shown, stored) => {
    expect(formatChannel(v)).toBe(shown);
    expect(channelText(v)).toBe(stored);
  });
});

// The plain forms both functions had before they were made to allocate less: the same result for every input.
const plainChannelText = (value: unknown) => {
  const digits = digitsOnly(valueText(value)).slice(0, 5);
  return digits === '' ? '' : String(parseInt(digits, 10)).padStart(4, '0');
};
const plainDmxFromAbsolute = (n: unknown) => {
  if (typeof n !== 'number' || !Number.isFinite(n) || n < 1 || !Number.isInteger(n)) return '';
  return formatDmx(String(Math.floor((n - 1) / 512) + 1), String(((n - 1) % 512) + 1));
};

describe('channelText and dmxFromAbsolute against their plain forms', () => {
  it.each([
    '', ' ', '1', '00000', '000001', '99999', '999999', '12a34b56', '\u0661\u0662', '１２', '\ud83d\ude001', '-5', '+7', '1e3',
    '1.5', ' 0 0 1 ', 'x'.repeat(10000) + '9', 0, -0, 7, -12, 1.5, 1e21, 1e-7, NaN, Infinity, null, undefined, true, {}, [1],
  ])('channelText(%j)', (v) => expect(channelText(v)).toBe(plainChannelText(v)));

  it.each([
    1, 2, 511, 512, 513, 1024, 1025, 70000, 2 ** 31, 2 ** 32 + 1, Number.MAX_SAFE_INTEGER - 1, Number.MAX_SAFE_INTEGER,
    Number.MAX_SAFE_INTEGER + 1, 2 ** 60, 1e21, 1e22, 1.7976931348623157e308, 0, -0, -1, 0.5, 1.5, NaN, Infinity, -Infinity, '5', null,
  ])('dmxFromAbsolute(%j)', (n) => expect(dmxFromAbsolute(n)).toBe(plainDmxFromAbsolute(n)));

  it('agree on any text or number', () => {
    fc.assert(
      fc.property(fc.oneof(fc.string(), fc.stringMatching(/^[0-9 a.-]{0,12}$/), fc.double(), fc.integer()), (v) => {
        expect(channelText(v)).toBe(plainChannelText(v));
        expect(dmxFromAbsolute(v)).toBe(plainDmxFromAbsolute(v));
      }),
    );
    fc.assert(
      fc.property(fc.oneof(fc.integer({ min: 1, max: 1 << 30 }), fc.maxSafeInteger(), fc.double({ min: 1, noNaN: true })), (n) => {
        expect(dmxFromAbsolute(n)).toBe(plainDmxFromAbsolute(n));
      }),
    );
  });
});

describe('channelDmxLabel', () => {
  it.each([
    ['', '', '—'],
    ['', '   ', '—'],
    ['12', '1.5', '012 1.005'],
    ['12', '', '012 ·.···'],
    ['', '1.5', '··· 1.005'],
    ['12', '2', '012 2.···'],
    ['12', 'garbage', '012 ·.···'],
    ['1234', 'u3/a0', '1234 3.001'],
    ['12', '1.999', '012 1.512'],
  ])('(%j, %j) reads %j', (c, d, want) => expect(channelDmxLabel(c, d)).toBe(want));
});

describe('formatDmxBadge', () => {
  it.each([
    ['1.5', 'U01.A005'], ['12.100', 'U12.A100'], ['1', 'U01.A···'], ['0.5', 'U00.A005'], ['010.5', 'U010.A005'],
    ['1.0', 'U01.A000'], ['1.999', 'U01.A999'], ['x', ''], ['', ''], ['007.1', 'U07.A001'], ['1.00051', 'U01.A000'],
  ])('%j is %j', (v, want) => expect(formatDmxBadge(v)).toBe(want));
});
