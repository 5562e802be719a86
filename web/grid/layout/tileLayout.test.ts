import { describe, expect, it } from 'vitest';
import { CELL_CONTENT_HEIGHT, fieldLines, tileGridTemplate, tileGridTracks, tileTextStyle } from './tileLayout';

describe('tileGridTracks', () => {
  it.each([
    ['no cells', [], ['26px']],
    [
      'width, span, grow and none',
      [{ width: 84 }, { span: [170, 250] }, { grow: [170, 1] }, {}],
      ['26px', '84px', 'minmax(170px, 250px)', 'minmax(170px, 1fr)', '160px'],
    ],
    ['grow before span', [{ grow: [120, 1.5], span: [10, 20] }], ['26px', 'minmax(120px, 1.5fr)']],
    ['span before width', [{ span: [110, 170], width: 50 }], ['26px', 'minmax(110px, 170px)']],
    ['shortest decimals', [{ width: 52.5 }], ['26px', '52.5px']],
  ] as const)('%s', (_name, cells, tracks) => {
    expect(tileGridTracks(cells as never)).toEqual(tracks);
  });

  it('joins the template by single spaces', () => {
    expect(tileGridTemplate([{ width: 84 }, {}])).toBe('26px 84px 160px');
  });
});

describe('tileTextStyle', () => {
  it('uses the colour for ch and addr only', () => {
    expect(tileTextStyle('ch', 'red')).toMatchObject({ fontSize: 30, fontWeight: 300, color: 'red', minHeight: 30 });
    expect(tileTextStyle('addr', 'red')).toMatchObject({ fontSize: 13, color: 'red', whiteSpace: 'nowrap' });
    expect(tileTextStyle('time', 'red').color).not.toBe('red');
    expect(tileTextStyle('big', 'red')).toMatchObject({ fontSize: 15, fontWeight: 400 });
    expect(tileTextStyle('sub', 'red')).toMatchObject({ fontSize: 12, color: 'var(--tile-mut)' });
  });

  it('draws an unknown variant, and none, as val', () => {
    expect(tileTextStyle('huge', 'red')).toEqual(tileTextStyle('val', 'red'));
    expect(tileTextStyle(undefined, 'red')).toMatchObject({ fontSize: 14, lineHeight: 1.2 });
    expect(tileTextStyle('toString', 'red')).toEqual(tileTextStyle('val', 'red'));
  });
});

describe('fieldLines', () => {
  // The whole lines a field may show beside one line of each other field of its cell.
  it.each([
    ['PURPOSE over FOCUS', ['val', 'sub'], [1, 1]],
    ['a lone NOTES', ['val'], [2]],
    ['a lone ACTION or LOCATION', ['big'], [2]],
    ['TYPE over BRAND / MODEL', ['big', 'sub'], [1, 1]],
    ['channel over address', ['ch', 'addr'], [1, 1]],
    ['three fields that leave no room: still one line each', ['big', 'big', 'big'], [1, 1, 1]],
  ] as const)('%s', (_name, variants, lines) => {
    const fields = variants.map((variant) => ({ variant }));
    expect(fields.map((_f, i) => fieldLines(fields, i))).toEqual(lines);
  });

  it('leaves every field of a two-field cell inside the cell, and one more line would not be', () => {
    // val 14 px at 1.2, sub 12 px at 1.15 with its 2 px above.
    const [val, sub] = [14 * 1.2, 12 * 1.15 + 2];
    const lines = fieldLines([{ variant: 'val' }, { variant: 'sub' }], 0);
    expect(lines * val + sub).toBeLessThanOrEqual(CELL_CONTENT_HEIGHT);
    expect((lines + 1) * val + sub).toBeGreaterThan(CELL_CONTENT_HEIGHT);
  });
});
