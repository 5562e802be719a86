import { describe, expect, it } from 'vitest';
import { fixtureTypeKey } from './typeKey';

describe('fixtureTypeKey', () => {
  it.each([
    [{ type: 'PC 1000w' }, 'PC 1000W||||'],
    [{ type: ' pc ', brand: 'Acme ', family: 'x', model: ' M1', variant: '19°' }, 'PC|ACME|X|M1|19°'],
    [{}, '||||'],
    [{ type: '', brand: undefined, family: null, model: 'Z' }, '|||Z|'],
    [{ type: 12 }, '12||||'],
  ])('%j', (rec, want) => expect(fixtureTypeKey(rec as never)).toBe(want));

  it('equal entries differ only in case and blanks', () => {
    expect(fixtureTypeKey({ type: 'Par', brand: 'ACME' })).toBe(fixtureTypeKey({ type: ' PAR', brand: 'acme ', model: '' }));
  });
});
