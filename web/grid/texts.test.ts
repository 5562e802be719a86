import { describe, expect, it } from 'vitest';
import { formatDate, formatStamp, hoverTitle, HOVER_TITLE_MAX_CHARS, HOVER_TITLE_MAX_LINES, makeId, revisionLabel, UPDATE_WORD } from './texts';

// The suite runs with TZ=Europe/Moscow (UTC+3, no summer time).
describe('history texts', () => {
  it('labels a revision', () => {
    expect(UPDATE_WORD).toBe('UPDATE');
    expect(revisionLabel(3)).toBe('UPDATE 3');
  });

  it.each([
    ['2025-03-10T08:00:00.000Z', '10.03.2025'],
    // 22:30 UTC is already the next local day.
    ['2025-03-10T22:30:00.000Z', '11.03.2025'],
    ['2025-12-31T20:59:59.000Z', '31.12.2025'],
    ['not a time', '—'],
    ['', '—'],
  ])('formatDate(%j) = %j', (stamp, text) => {
    expect(formatDate(stamp)).toBe(text);
  });

  it.each([
    ['2025-03-10T05:07:00.000Z', '10.03 · 08:07'],
    ['2025-03-10T21:00:00.000Z', '11.03 · 00:00'],
    ['nope', '—'],
  ])('formatStamp(%j) = %j', (stamp, text) => {
    expect(formatStamp(stamp)).toBe(text);
  });
});

describe('makeId', () => {
  it('joins the prefix, the time in base 36 and four random characters', () => {
    expect(makeId('grp', () => 36 ** 3, () => 0.123456789)).toBe(`grp_1000_${(0.123456789).toString(36).slice(2, 6)}`);
    expect(makeId('grp')).toMatch(/^grp_[0-9a-z]+_[0-9a-z]{0,4}$/);
  });

  it('gives fewer random characters when the fraction is short, none for 0', () => {
    expect(makeId('fx', () => 35, () => 0.5)).toBe('fx_z_i');
    expect(makeId('fx', () => 35, () => 0)).toBe('fx_z_');
  });
});

describe('hover titles', () => {
  const long = 'x'.repeat(HOVER_TITLE_MAX_CHARS);
  it.each([
    ['a short text', 'Focus DS, shutter cut', 'Focus DS, shutter cut'],
    ['a text of exactly the limit', long, long],
    ['one character over', `${long}y`, `${long}…`],
    ['blanks before the cut', `${'ab '.repeat(100)}abc`, `${'ab '.repeat(100).trimEnd()}…`],
    ['too many lines', Array.from({ length: 20 }, (_, i) => `L${i}`).join('\n'), `${Array.from({ length: HOVER_TITLE_MAX_LINES }, (_, i) => `L${i}`).join('\n')}…`],
    ['a pair of UTF-16 units at the cut', `${'x'.repeat(HOVER_TITLE_MAX_CHARS - 1)}😀😀`, `${'x'.repeat(HOVER_TITLE_MAX_CHARS - 1)}…`],
    ['the empty text', '', ''],
  ])('%s', (_name, text, title) => {
    expect(hoverTitle(text)).toBe(title);
  });

  it('a megabyte of text gives a few hundred characters ending in an ellipsis', () => {
    const title = hoverTitle('Фокус на центр. '.repeat(65536));
    expect(title.length).toBeLessThanOrEqual(HOVER_TITLE_MAX_CHARS + 1);
    expect(title.endsWith('…')).toBe(true);
    expect(title.startsWith('Фокус на центр.')).toBe(true);
  });
});
