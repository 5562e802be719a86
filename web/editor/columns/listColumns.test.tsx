// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import {
  cueColumns,
  cueDuplicateRule,
  CueActionView,
  cueNumberLabel,
  cueTimeFontSize,
  cueTimeGridFontSize,
  cueTimePreviewFontSize,
  CueTimeView,
} from './cueColumns';
import { groupColumns, groupDuplicateRule, presetColumns, presetDuplicateRule } from './presetGroupColumns';
import { newGroupRow } from '../../document';
import { cueTimeParts } from '../../document';

afterEach(cleanup);

const typed = (cols: typeof cueColumns, key: string, text: string, row: Record<string, unknown> = {}) => {
  const c = cols.find((x) => x.key === key)!;
  return c.set!(row as never, c.normalize ? c.normalize(text) : text) as Record<string, unknown>;
};

describe('preset and group columns', () => {
  it('stores a preset number as typed and a group number trimmed; both still clash with "7"', () => {
    const preset = typed(presetColumns, 'number', ' 7 ');
    const group = typed(groupColumns, 'number', ' 7 ');
    expect(preset.number).toBe(' 7 ');
    expect(group.number).toBe('7');
    expect(presetDuplicateRule.find([{ id: 'p', number: '7' }] as never, { ...preset, id: 'q' } as never)).not.toBeNull();
    expect(groupDuplicateRule.find([{ id: 'g', number: '7' }] as never, { ...group, id: 'h' } as never)).not.toBeNull();
  });

  it.each([
    [presetDuplicateRule, 'Q5', '5', true],
    [groupDuplicateRule, 'Q5', '5', true],
    [cueDuplicateRule, 'Q5', '5', true],
    [presetDuplicateRule, '', '', false],
    [groupDuplicateRule, '05', '5.0', true],
    [cueDuplicateRule, '1,5', '1.5', true],
  ])('numbers %#: %j against %j clash: %s', (rule, mine, other, clash) => {
    expect(rule.find([{ id: 'a', number: other }] as never, { id: 'b', number: mine } as never) !== null).toBe(clash);
    // The grid's way: the whole list and the place the row is stored over.
    expect(rule.findAt!([{ id: 'a', number: other }, { id: 'b', number: 'X' }] as never, 1, { id: 'b', number: mine } as never) !== null).toBe(clash);
  });

  it('labels rows for the duplicate question', () => {
    expect(presetDuplicateRule.label({ number: '3', name: ' Wash ' } as never)).toBe('PRESET 3 · Wash');
    expect(groupDuplicateRule.label({ number: '2', name: '' } as never)).toBe('GROUP 2');
    expect(cueDuplicateRule.label({ number: '1,5', action: 'Go' } as never)).toBe('CUE 1,5 · Go');
  });

  it.each([
    [['1', '2.5', 'A'], '3'],
    [['10', '3'], '11'],
    [[], '1'],
    [['A'], '1'],
    [['0.5', '-4'], '1'],
    [['Q7'], '8'],
  ])('newGroupRow over %j numbers %j', (numbers, next) => {
    expect(newGroupRow(numbers.map((number) => ({ number }))).number).toBe(next);
  });

  it('makes a full new group; a missing list reads as none', () => {
    const g = newGroupRow(undefined);
    expect(g).toMatchObject({ number: '1', name: '', description: '', notes: '', members: [] });
    expect(g.id).toMatch(/^grp_/);
    expect(g.photos).toHaveLength(6);
    expect(g.photoMarks).toHaveLength(6);
  });

  it('counts member entries and has no setter for either FIXTURES column', () => {
    const count = groupColumns.find((c) => c.key === 'count')!;
    const members = groupColumns.find((c) => c.key === 'members')!;
    expect(count.get({ members: ['a', 'b'] } as never)).toBe('2');
    expect(count.get({} as never)).toBe('0');
    expect(members.get({ members: ['a', 'b'] } as never)).toBe('a b');
    expect(count.set).toBeUndefined();
    expect(members.set).toBeUndefined();
  });
});

describe('cue columns', () => {
  it.each([
    ['Q12', '12', 'Q12'],
    ['q 7', '7', 'Q7'],
    [' Q5', ' Q5', 'Q5'],
  ])('NUMBER typed %j stores %j and shows %j', (text, stored, shown) => {
    const row = typed(cueColumns, 'number', text);
    expect(row.number).toBe(stored);
    expect(cueNumberLabel(row.number as string)).toBe(shown);
  });

  it.each([
    ['q5a', 'Q5A'],
    ['5a', 'Q5a'],
    ['  ', ''],
  ])('cueNumberLabel(%j) is %j', (n, label) => expect(cueNumberLabel(n)).toBe(label));

  it.each([
    ['3 delay 2', '3 d2'],
    ['2,5', '2.5'],
    ['f3', 'Follow 3'],
  ])('TIME typed %j stores %j', (text, stored) => expect(typed(cueColumns, 'time', text).time).toBe(stored));

  it.each([
    ['5', 30],
    ['2.5', 30],
    ['12.5', 22],
    ['2.5/10', 17],
  ])('a lone time %j draws at %i px', (v, size) => expect(cueTimeFontSize(v)).toBe(size));

  it.each([
    ['3 d2', 15, 18],
    ['2.5/10 d1.5/2 Follow 12.75', 14.96, 15],
    ['5 abcdefghijklmnopqr', 9.71, 13],
  ])('the grid of %j draws at about %f px in the cell and %i px in the preview', (v, cell, preview) => {
    const parts = cueTimeParts(v);
    expect(cueTimeGridFontSize(parts)).toBeCloseTo(cell, 2);
    expect(cueTimePreviewFontSize(parts)).toBe(preview);
  });

  it('draws a stored "5/5" as the lone value 5 at 30 px, and a dash for nothing', () => {
    const { container } = render(<CueTimeView value="5/5" />);
    expect(container.textContent).toBe('5');
    expect((container.firstElementChild as HTMLElement).style.fontSize).toBe('30px');
    cleanup();
    expect(render(<CueTimeView value="  " />).container.textContent).toBe('—');
    cleanup();
    const f = render(<CueTimeView value="Follow 3" />).container;
    expect(f.textContent).toBe('FOLLOW3');
  });

  it('draws action pieces with dim separators and commands in the command colour', () => {
    const { container } = render(<CueActionView value="Macro 12 / fade | house out" />);
    expect(container.textContent).toBe('Macro 12 / fade | house out');
    const pieces = [...container.querySelectorAll('.qvn-cue-action > span')];
    expect(pieces).toHaveLength(3);
    expect((pieces[0].lastElementChild as HTMLElement).style.color).toBe('var(--cmd-tx)');
    expect((pieces[1].lastElementChild as HTMLElement).style.color).toBe('');
    expect((pieces[1].firstElementChild as HTMLElement).textContent).toBe(' / ');
    cleanup();
    expect(render(<CueActionView value=" " />).container.textContent).toBe('—');
  });
});
