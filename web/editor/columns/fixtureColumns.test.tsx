// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { emptyFixtureRow } from '../../document';
import { barTracks, dotSuffix, fixtureColumns, fixtureDuplicateRule, fixtureTiles, GelCellView, GoboCellView, GoboPreviewView, whenNotBlank } from './fixtureColumns';
import { fixtureSearchFields } from '../tabs/tabs';

afterEach(cleanup);

const col = (key: string) => fixtureColumns.find((c) => c.key === key)!;
/** What typing the text into a column stores, as the grid does it: normalise, then set. */
const typed = (key: string, text: string, row: Record<string, unknown> = {}) => {
  const c = col(key);
  const value = c.normalize ? c.normalize(text) : text;
  return c.set!(row as never, value) as Record<string, unknown>;
};
const view = (key: string, row: Record<string, unknown>) => {
  const { container } = render(<>{col(key).renderView!(row as never, 0)}</>);
  return container.textContent;
};

describe('fixture columns', () => {
  it.each([
    ['5', '0005', '005'],
    ['123456', '12345', '12345'],
    ['ch 12', '0012', '012'],
    ['   ', '', '—'],
    ['abc', '', '—'],
  ])('CH typed %j stores %j and shows %j', (text, stored, shown) => {
    const row = typed('channel', text);
    expect(row.channel).toBe(stored);
    expect(view('channel', row)).toBe(shown);
  });

  it.each([
    ['1.5', '1.005', 'U01.A005'],
    ['2/700', '2.512', 'U02.A512'],
    ['u3/a0', '3.001', 'U03.A001'],
    ['4', '4', 'U04.A···'],
    ['  ', '', ''],
  ])('DMX typed %j stores %j and badges %j', (text, stored, badge) => {
    expect(col('dmx').refuse!(text)).toBeNull();
    const row = typed('dmx', text);
    expect(row.dmx).toBe(stored);
    expect(view('dmx', row)).toBe(badge);
  });

  it.each(['x', '1/1/1', '1,5'])('DMX typed %j is refused, naming the text, rather than stored as no address', (text) => {
    expect(col('dmx').refuse!(text)).toContain(`"${text}" is not a DMX address`);
  });

  it.each([
    ['0.7', 'U00.A007'],
    ['010.5', 'U010.A005'],
    ['1.1000', 'U01.A100'],
  ])('a stored DMX %j shows %j', (dmx, badge) => expect(view('dmx', { dmx })).toBe(badge));

  it('stores GEL in capitals and everything else as typed', () => {
    expect(typed('gel', 'l201+r27').gel).toBe('L201+R27');
    expect(typed('type', 'profile').type).toBe('profile');
    expect(typed('position', ' foh 1 ').position).toBe(' foh 1 ');
  });

  it('reads absent keys as empty: a new row shows six empty slots and blank PURPOSE, GOBO, BRAND / MODEL', () => {
    const row = emptyFixtureRow() as unknown as Record<string, unknown>;
    for (const k of ['family', 'model', 'variant', 'typeNote', 'locationPlaceName', 'gobo', 'purpose', 'fixtureId', 'photoMarks']) expect(k in row).toBe(false);
    expect(row.id).toMatch(/^fx_[0-9a-z]+_[0-9a-z]{0,4}$/);
    expect(emptyFixtureRow().id).not.toBe(row.id);
    expect(row.photos).toEqual([null, null, null, null, null, null]);
    expect(['purpose', 'gobo', 'brandmodel'].map((k) => col(k).get(row as never))).toEqual(['', '', '']);
    expect(view('brandmodel', row)).toBe('—');
    expect(fixtureSearchFields(row).every((v) => v === '')).toBe(true);
  });

  it('joins brand, model and variant; BRAND / MODEL has no setter', () => {
    expect(col('brandmodel').get({ brand: 'ETC', model: '', variant: '26°' } as never)).toBe('ETC 26°');
    expect(col('brandmodel').set).toBeUndefined();
  });

  it('whenNotBlank and dotSuffix', () => {
    const n = whenNotBlank((s) => `[${s}]`);
    expect(n('  ')).toBe('');
    expect(n(' a ')).toBe('[ a ]');
    expect(dotSuffix('  FOH 1 ')).toBe(' · FOH 1');
    expect(dotSuffix(' ')).toBe('');
  });

  it('lays the bars over the fixture tracks and three photo columns', () => {
    expect(barTracks).toEqual(['26px', '84px', 'minmax(170px, 250px)', 'minmax(110px, 170px)', '152px', 'minmax(170px, 1fr)', '110px', '110px', '110px']);
  });
});

describe('fixture duplicate rule', () => {
  it('labels a row by channel, address, type and position', () => {
    expect(fixtureDuplicateRule.label({ channel: '0005', dmx: '1.005', type: 'PROFILE', position: 'FOH 1' } as never)).toBe('CH 005 1.005 · PROFILE · FOH 1');
    expect(fixtureDuplicateRule.label({ channel: '0005', dmx: '' } as never)).toBe('CH 005 ·.···');
  });

  it('clashes on channel and address; two fixtures without a channel never do', () => {
    const a = { id: 'a', channel: '0005', dmx: '' };
    expect(fixtureDuplicateRule.find([a] as never, { id: 'b', channel: '5', dmx: '' } as never)).toBe(a);
    expect(fixtureDuplicateRule.find([a] as never, { id: 'b', channel: '5', dmx: '1.001' } as never)).toBeNull();
    const c = { id: 'c', channel: '', dmx: '1.001' };
    expect(fixtureDuplicateRule.find([c] as never, { id: 'd', channel: '', dmx: '1.001' } as never)).toBeNull();
    // The grid's way: the whole list and the place the row is stored over.
    const list = [a, { id: 'b', channel: '6', dmx: '' }, c];
    expect(fixtureDuplicateRule.findAt!(list as never, 1, { id: 'b', channel: '5', dmx: '' } as never)).toBe(a);
    expect(fixtureDuplicateRule.findAt!(list as never, 0, { id: 'a', channel: '5', dmx: '' } as never)).toBeNull();
    expect(fixtureDuplicateRule.findAt!(list as never, 2, { id: 'c', channel: '', dmx: '' } as never)).toBeNull();
  });
});

describe('type tile drag', () => {
  const tile = fixtureTiles.find((c) => c.key === 'type')!;
  const target = { type: 'PAR', brand: 'B', family: 'F', model: 'M', variant: 'V', gel: 'L201' };

  it('copies only the non-empty fields of the source and never touches family', () => {
    expect(tile.copy!({ type: 'PROFILE', brand: '', model: 'S4', family: 'X' } as never, target as never)).toEqual({ ...target, type: 'PROFILE', model: 'S4' });
  });

  it('clears type, brand, model and variant and keeps family', () => {
    expect(tile.clear!(target as never)).toEqual({ ...target, type: '', brand: '', model: '', variant: '' });
  });

  it('keeps the CH / DMX tile out of drag to copy', () => {
    expect(fixtureTiles[0]).toMatchObject({ key: 'ch', noDrag: true, center: true, previewWhole: true });
  });
});

describe('gel and gobo cells', () => {
  it('draws the placeholder for a blank value and nothing for plus signs only', () => {
    expect(render(<GelCellView value="  " />).container.textContent).toBe('GEL');
    cleanup();
    const only = render(<GelCellView value=" + + " />).container;
    expect(only.textContent).toBe('');
    expect(only.querySelectorAll('.qvn-gel-line')).toHaveLength(0);
  });

  it('draws one line per code: brand and code with the name when known, the typed code in capitals otherwise', () => {
    const { container } = render(<GelCellView value="L201+zz9" />);
    const lines = [...container.querySelectorAll('.qvn-gel-line')];
    expect(lines).toHaveLength(2);
    expect(lines[0].textContent).toMatch(/^LEE L201/);
    expect(lines[0].getAttribute('title')).toMatch(/Full C\.?T\.? Blue/i);
    expect(lines[1].textContent).toBe('ZZ9');
    expect(lines[1].hasAttribute('title')).toBe(false);
  });

  it('sets two filters at the compact size, so that they and the gobo fit the cell', () => {
    const { container } = render(<GelCellView value="L201+L200" />);
    const lines = [...container.querySelectorAll<HTMLElement>('.qvn-gel-line')];
    expect(lines.map((l) => l.textContent)).toEqual(['LEE L201Full C.T. Blue', 'LEE L200Double C.T. Blue']);
    expect(lines.map((l) => (l.firstElementChild as HTMLElement).style.width)).toEqual(['12px', '12px']);
    cleanup();
    const single = render(<GelCellView value="L201" />).container.querySelector<HTMLElement>('.qvn-gel-line')!;
    expect((single.firstElementChild as HTMLElement).style.width).toBe('18px');
  });

  it('sums up the filters past the second line in one line, the whole chain in its tooltip', () => {
    const { container } = render(<GelCellView value="L201+l200+R27+zz9" />);
    const lines = [...container.querySelectorAll('.qvn-gel-line')];
    expect(lines).toHaveLength(2);
    expect(lines[0].textContent).toMatch(/^LEE L201/);
    expect(lines[1].textContent).toBe('+ L200 + R27 + ZZ9');
    expect(lines[1].getAttribute('title')).toBe('L201 + L200 + R27 + ZZ9');
  });

  it('draws the GOBO field compact beside two filters, and the whole gobo name in the tooltip of its line', () => {
    const gobo = fixtureColumns.find((c) => c.key === 'gobo')!;
    const row = { gobo: '77785', gel: 'L201+L200' };
    const compact = render(<>{gobo.renderView!(row, 0)}</>).container;
    expect(compact.querySelector('[title="Sharp Breakup (Medium) · Steel"]')).not.toBeNull();
    expect(compact.querySelector<HTMLElement>('.qvn-gobo-line > :last-child')!.style.textOverflow).toBe('ellipsis');
    cleanup();
    const full = render(<>{gobo.renderView!({ ...row, gel: 'L201' }, 0)}</>).container;
    expect(full.querySelector<HTMLElement>('.qvn-gobo-line > :last-child')!.style.flexDirection).toBe('column');
  });

  it('keeps the room of a badge for an empty DMX field, so that it can be clicked', () => {
    const dmx = fixtureColumns.find((c) => c.key === 'dmx')!;
    const blank = render(<>{dmx.renderView!({ dmx: '' }, 0)}</>).container;
    expect(blank.textContent).toBe('');
    expect(blank.querySelector<HTMLElement>('.qvn-dmx-blank')!.style.width).toBe('8ch');
  });

  it('draws the gobo code in capitals, the placeholder in the cell and a dash in the preview', () => {
    expect(render(<GoboCellView value="" />).container.textContent).toBe('GOBO');
    cleanup();
    expect(render(<GoboPreviewView value=" " />).container.textContent).toBe('—');
    cleanup();
    expect(render(<GoboCellView value="nosuch" />).container.textContent).toBe('NOSUCH');
  });
});
