import { describe, expect, it } from 'vitest';
import { formatLocation, openLocation, parseLocation, type LocationParts } from './location';

const p = (over: Partial<LocationParts>): LocationParts => ({
  type: 'LX', subType: '', side: '', num: '', height: '', custom: '', note: '', ...over,
});

describe('parseLocation and formatLocation', () => {
  it.each([
    ['', p({ subType: 'LX' }), 'LX'],
    [null, p({ subType: 'LX' }), 'LX'],
    ['foh box sl 2 high', p({ type: 'FOH', subType: 'BOX', side: 'SL', num: '2', height: 'HIGH' }), 'FOH BOX SL #2 HIGH'],
    ['FOH BOX SL #2 EXTRA HIGH', p({ type: 'FOH', subType: 'BOX', side: 'SL', num: '2', height: 'HIGH', note: 'EXTRA' }), 'FOH BOX SL #2 HIGH EXTRA'],
    ['SIDE PORTAL SR #1 HIGH', p({ type: 'SIDE', subType: 'PORTAL', side: 'SR', num: '1' }), 'SIDE PORTAL SR #1'],
    ['STAGE CENTER', p({ type: 'STAGE', side: 'C', note: 'ENTER' }), 'STAGE C ENTER'],
    ['FOH BOX BELOW', p({ type: 'FOH', subType: 'BOX', height: 'LOW', note: 'BE' }), 'FOH BOX LOW BE'],
    ['LX FRONT 3 LEFT', p({ subType: 'LX', num: '3', note: 'LEFT' }), 'LX #3 LEFT'],
    ['pipe #4.5', p({ subType: 'PIPE', num: '4.5' }), 'PIPE #4.5'],
    ['TRUSS', p({ subType: 'TRUSS' }), 'TRUSS'],
    ['  Balcony rail ', p({ type: 'CUSTOM', custom: '  Balcony rail ' }), 'Balcony rail'],
    ['foh x', p({ type: 'FOH', note: 'X' }), 'FOH X'],
    ['#5', p({ type: 'CUSTOM', custom: '#5' }), '#5'],
  ])('%j', (text, parts, formatted) => {
    expect(parseLocation(text)).toEqual(parts);
    expect(formatLocation(parseLocation(text))).toBe(formatted);
  });

  it.each([
    [p({ type: 'CUSTOM', custom: '  ' }), 'CUSTOM'],
    [p({ type: 'CUSTOM', custom: 'x', num: '3' }), 'x'],
    [p({ num: '7' }), '#7'],
    [p({ subType: 'LX', side: 'SL', height: 'TOP' }), 'LX'],
    [p({ type: 'SIDE', subType: 'PORTAL', height: 'TOP' }), 'SIDE PORTAL'],
    [p({ type: 'STAGE', note: '  ' }), 'STAGE'],
    [p({}), ''],
  ])('formats %j as %j', (parts, want) => expect(formatLocation(parts)).toBe(want));
});

describe('openLocation', () => {
  it.each([
    ['STAGE CENTER', 'CUSTOM', 'STAGE CENTER'],
    ['SIDE PORTAL SR #1 HIGH', 'CUSTOM', 'SIDE PORTAL SR #1 HIGH'],
    ['LX FRONT 3 LEFT', 'CUSTOM', 'LX FRONT 3 LEFT'],
    ['FOH BOX BELOW', 'CUSTOM', 'FOH BOX BELOW'],
  ])('%j does not format back and opens as CUSTOM', (text, type, custom) => {
    expect(openLocation(text)).toMatchObject({ type, custom });
    expect(formatLocation(openLocation(text))).toBe(text);
  });

  it.each([
    ['foh box sl 2 high', 'FOH BOX SL #2 HIGH'],
    ['FOH BOX SL#2 HIGH', 'FOH BOX SL #2 HIGH'],
    ['lx #3', 'LX #3'],
    ['', 'LX'],
    ['Balcony', 'Balcony'],
  ])('%j opens parsed and gives %j', (text, want) => expect(formatLocation(openLocation(text))).toBe(want));
});
