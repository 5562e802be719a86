import { describe, expect, it } from 'vitest';
import {
  cueTimeFieldText, cueTimeKeypad, cueTimeToForm, formToCueTime, isBareTrigger, type CueTimeField,
  type CueTimeForm, type CueTimeKeypadState,
} from './cueKeypad';
import { normalizeCueTime } from './cueTime';

const EMPTY: CueTimeForm = { up: '', down: '', delay: '', follow: '', trig: 'Follow', other: '' };
const form = (over: Partial<CueTimeForm>): CueTimeForm => ({ ...EMPTY, ...over });
const start = (time: string): CueTimeKeypadState => ({ form: cueTimeToForm(time), field: 'up', fresh: true });
const press = (state: CueTimeKeypadState, ...keys: string[]) => keys.reduce(cueTimeKeypad, state);
const typed = (state: CueTimeKeypadState) => formToCueTime(state.form);

describe('cueTimeToForm', () => {
  it.each([
    ['5/10 d2 Follow 3', form({ up: '5', down: '10', delay: '2', follow: '3' })],
    ['5 hang 2', form({ up: '5', follow: '2', trig: 'Hang' })],
    ['5 Hang', form({ up: '5', other: 'Hang', trig: 'Hang' })],
    ['5 GO', form({ up: '5', other: 'GO' })],
    ['', EMPTY],
  ])('%j', (t, want) => expect(cueTimeToForm(t)).toEqual(want));
});

describe('formToCueTime', () => {
  it.each([
    [form({ down: '5' }), '0/5'],
    [form({ up: '5.', delay: '2/', follow: '3.', trig: 'Hang' }), '5 d2 Hang 3'],
    [form({ up: '5', other: 'GO' }), '5 GO'],
    [form({ up: '5', follow: '2', other: 'ignored' }), '5 Follow 2'],
    [EMPTY, ''],
  ])('%j gives %j', (f, want) => expect(formToCueTime(f)).toBe(want));
});

describe('field texts', () => {
  it.each([
    [form({ follow: '3', other: 'x' }), 'follow', '3'],
    [form({ other: 'Follow' }), 'follow', ''],
    [form({ other: 'GO' }), 'follow', 'GO'],
    [form({ delay: '2/3' }), 'delay', '2/3'],
  ])('%j %s shows %j', (f, field, want) => expect(cueTimeFieldText(f, field as CueTimeField)).toBe(want));

  it('isBareTrigger', () => {
    expect(isBareTrigger(form({ other: ' hang ' }))).toBe(true);
    expect(isBareTrigger(form({ other: 'hang', follow: '2' }))).toBe(false);
    expect(isBareTrigger(form({ other: 'GO' }))).toBe(false);
  });
});

describe('cueTimeKeypad', () => {
  it('replaces a fresh field, then extends it', () => {
    const s = press(start('5'), '1');
    expect(s.form.up).toBe('1');
    expect(press(s, '0').form.up).toBe('10');
  });

  it('allows one point and one decimal place', () => {
    const s0 = press(start(''), '.');
    expect(s0.form.up).toBe('0.');
    const s1 = press(s0, '5');
    expect(s1.form.up).toBe('0.5');
    expect(press(s1, '7')).toEqual({ ...s1, fresh: false });
    expect(press(s1, '.').form.up).toBe('0.5');
  });

  it('moves from up to down with "/" and types there', () => {
    const s = press({ form: form({ up: '5' }), field: 'up', fresh: false }, '/');
    expect(s).toMatchObject({ field: 'down', fresh: true });
    expect(typed(press(s, '3'))).toBe('5/3');
  });

  it('types a two-part delay once', () => {
    const s = press(start(''), 'delay', '2', '/', '3');
    expect(typed(s)).toBe('d2/3');
    const again = press(s, '/');
    expect(again).toBe(s);
    expect(typed(press(again, '4'))).toBe('d2/34');
    expect(press({ form: EMPTY, field: 'delay', fresh: false }, '/').form.delay).toBe('');
  });

  it.each([
    ['5', ['follow'], '5 Follow'],
    ['5', ['follow', '3'], '5 Follow 3'],
    ['5', ['follow', '3', 'del'], '5'],
    ['5 Follow', ['follow', 'del'], '5'],
    ['5 GO', ['follow'], '5 Follow'],
    ['5 Hang', ['follow', '2'], '5 Hang 2'],
    ['5 Hang 2', ['follow', '1'], '5 Hang 1'],
    // A Hang taken away, then FOLLOW: the digits follow, they do not hang.
    ['5 Hang', ['follow', 'del', 'follow', '2'], '5 Follow 2'],
    ['5', ['hang'], '5 Hang'],
    ['5', ['hang', '2'], '5 Hang 2'],
    ['5 Follow', ['hang', '2'], '5 Hang 2'],
    ['5 Follow 3', ['hang'], '5 Hang 3'],
    ['5 GO', ['hang', '1'], '5 Hang 1'],
    ['5/10', ['del'], '0/10'],
    ['5', ['del'], ''],
    ['5 d2', ['delay', '.', '5'], '5 d0.5'],
  ])('from %j, keys %j give %j', (time, keys, want) => {
    expect(typed(press(start(time), ...keys))).toBe(want);
  });

  it('"del" works on the current text whatever fresh says', () => {
    const s = press(start('12'), 'del');
    expect(s).toMatchObject({ fresh: false, form: { up: '1' } });
  });

  it('ignores unknown keys and "/" outside up and delay', () => {
    const s = start('5');
    expect(cueTimeKeypad(s, 'x')).toBe(s);
    const down: CueTimeKeypadState = { form: form({ up: '5', down: '1' }), field: 'down', fresh: false };
    expect(cueTimeKeypad(down, '/')).toBe(down);
  });

  it.each([
    ['', ['1', ':', '3', '0'], '1:30'],
    ['', ['1', ':', '3', '0', ':', '1', '5'], '1:30:15'],
    ['', ['1', ':', '3', ':', '4', ':', '5'], '1:3:45'],
    ['', [':'], ''],
    ['', ['1', ':'], '1'],
    ['', ['1', '.', '5', ':'], '1.5'],
    ['', ['1', ':', ':', '2'], '1:2'],
    ['', ['delay', '1', ':', '3', '0'], 'd1:30'],
    ['', ['1', '/', '2', ':', '0', '5'], '1/2:05'],
    ['5', ['follow', '1', ':', '3', '0'], '5 Follow 1:30'],
  ])('minutes colon: from %j, keys %j give %j', (time, keys, want) => {
    expect(typed(press(start(time), ...keys))).toBe(want);
  });

  it('keeps m:ss through the TIME column and drops an open colon', () => {
    expect(normalizeCueTime(typed(press(start(''), '1', ':', '3', '0')))).toBe('1:30');
    expect(formToCueTime(form({ up: '1:', delay: '2:' }))).toBe('1 d2');
    expect(press(start(''), ':')).toMatchObject({ fresh: false, form: { up: '' } });
  });

  it('gives a time that the TIME column stores canonically', () => {
    expect(normalizeCueTime(typed(press(start(''), '0', '5', 'delay', '2', '.')))).toBe('5 d2');
  });
});
