import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { CHANNEL_LIST_WALK_LIMIT, expandChannelList, joinRanges } from './channelList';

describe('expandChannelList', () => {
  it.each([
    ['1 thru 4, 8', ['1', '2', '3', '4', '8']],
    ['10 > 8 9', ['10', '9', '8']],
    ['1 THRU 3', ['1', '2', '3']],
    ['1>3', ['1', '2', '3']],
    ['3 thru 1', ['3', '2', '1']],
    ['5>3', ['5', '4', '3']],
    ['1thru3', []],
    ['1, 1, 2', ['1', '2']],
    ['05', ['5']],
    ['007 1.50', ['7', '1.5']],
    ['1.0', ['1']],
    ['1-5', []],
    ['1+2', []],
    ['1.5>3', []],
    ['1>', []],
    ['1>5>8', []],
    ['', []],
    ['  ,  ', []],
    [null, []],
    [undefined, []],
  ])('%j gives %j', (text, expected) => {
    expect(expandChannelList(text)).toEqual(expected);
  });

  it('drops a range more than 10000 apart whole and keeps one exactly 10000 apart', () => {
    expect(expandChannelList('1 thru 20000')).toEqual([]);
    expect(expandChannelList('1 thru 10002 5')).toEqual(['5']);
    const wide = expandChannelList('1 thru 10001');
    expect(wide).toHaveLength(10001);
    expect(wide[10000]).toBe('10001');
  });

  it('walks at most the limit over all ranges of one cell, however many it holds', () => {
    const cell = Array.from({ length: 50 }, (_, i) => `${i * 20000 + 1}>${i * 20000 + 10001}`).join(' ');
    const started = performance.now();
    const out = expandChannelList(cell);
    expect(out.length).toBeLessThanOrEqual(CHANNEL_LIST_WALK_LIMIT);
    expect(out.length).toBe(9 * 10001);
    expect(performance.now() - started).toBeLessThan(5000);
    expect(expandChannelList(`${cell} 7`)).toContain('7');
  });

  it('reads a cell of a million blanks and words in linear time', () => {
    const blanks = ' '.repeat(1_000_000);
    const started = performance.now();
    expect(expandChannelList(`1${blanks}thru${blanks}3${blanks}x`)).toEqual(['1', '2', '3']);
    expect(expandChannelList(`${blanks}7${blanks}`)).toEqual(['7']);
    expect(expandChannelList('thru '.repeat(200_000))).toEqual([]);
    expect(performance.now() - started).toBeLessThan(5000);
  });

  it('joins ranges as the pattern it replaces did', () => {
    const old = (text: string) => text.replace(/\s*(?:>|(?<![\p{L}\p{N}_])thru(?![\p{L}\p{N}_]))\s*/giu, '>');
    const units = ['1', '12', ' ', '\t', ',', '>', 'thru', 'THRU', 'Thru', 'x', '_', 'é', '.5', '\u00a0'];
    const cell = fc.array(fc.constantFrom(...units), { maxLength: 12 }).map((a) => a.join(''));
    fc.assert(
      fc.property(cell, (text) => {
        expect(joinRanges(text)).toBe(old(text));
      }),
      { numRuns: 3000 },
    );
  });
});
