import { describe, expect, it } from 'vitest';
import { isConsoleCommand, PIPE_JOINER, splitCueAction } from './cueAction';
import { cueFadeText, cueTimeParts, normalizeCueTime, normalizeTimeNumber, normalizeTrigger, parseCueTime } from './cueTime';

describe('parseCueTime and normalizeCueTime', () => {
  it.each([
    // typed, up, down, delay, trigger, stored
    ['5', '5', '', '', '', '5'],
    ['05', '5', '', '', '', '5'],
    ['1,5', '1.5', '', '', '', '1.5'],
    ['5 / 10', '5', '10', '', '', '5/10'],
    ['5/5', '5', '5', '', '', '5/5'],
    ['5 delay 2', '5', '', '2', '', '5 d2'],
    ['d 2 / 3', '', '', '2/3', '', 'd2/3'],
    ['d2 5', '5', '', '2', '', '5 d2'],
    ['5 f3 d2', '5', '', '2', 'Follow 3', '5 d2 Follow 3'],
    ['5/10 d2,5 h 1:30', '5', '10', '2.5', 'Hang 1:30', '5/10 d2.5 Hang 1:30'],
    ['4 d1 Follow', '4', '', '1', 'Follow', '4 d1 Follow'],
    ['Follow  5', '', '', '', 'Follow 5', 'Follow 5'],
    ['follow', '', '', '', 'follow', 'follow'],
    ['f', '', '', '', 'f', 'f'],
    ['5 10', '5', '', '', '10', '5 10'],
    ['5/', '5', '', '', '/', '5 /'],
    ['/5', '', '', '', '/5', '/5'],
    ['5d2', '5', '', '', 'd2', '5 d2'],
    ['GO  5', '', '', '', 'GO  5', 'GO  5'],
    ['5  go  now', '5', '', '', 'go now', '5 go now'],
    ['1.2.3', '1.2.3', '', '', '', '1.2.3'],
    ['123456789012345678901234567890 d0,0000001', '123456789012345678901234567890', '', '0.0000001', '', '123456789012345678901234567890 d0.0000001'],
    ['', '', '', '', '', ''],
    ['   ', '', '', '', '', ''],
    ['DELAY2', '', '', '2', '', 'd2'],
    ['delays 2', '', '', '', 'delays 2', 'delays 2'],
    ['5 d2/3/4', '5', '4', '2/3', '', '5/4 d2/3'],
    ['5 d2 d3', '5', '', '2', 'd3', '5 d2 d3'],
    // Minutes and seconds stay one time as typed, in every slot.
    ['1:30', '1:30', '', '', '', '1:30'],
    ['0:45/1:30', '0:45', '1:30', '', '', '0:45/1:30'],
    ['1:02:03', '1:02:03', '', '', '', '1:02:03'],
    ['10 d1:30', '10', '', '1:30', '', '10 d1:30'],
    ['d 0:30 / 1:00 2:00', '2:00', '', '0:30/1:00', '', '2:00 d0:30/1:00'],
    ['1:30 Follow 0:05', '1:30', '', '', 'Follow 0:05', '1:30 Follow 0:05'],
    ['1:', '1', '', '', ':', '1 :'],
  ])('%j', (typed, up, down, delay, trigger, stored) => {
    expect(parseCueTime(typed)).toEqual({ up, down, delay, trigger });
    expect(normalizeCueTime(typed)).toBe(stored);
  });

  it('reads null and numbers', () => {
    expect(parseCueTime(null)).toEqual({ up: '', down: '', delay: '', trigger: '' });
    expect(normalizeCueTime(2.5)).toBe('2.5');
  });

  it('reads its own stored text back to the same time, 5d2 excepted', () => {
    for (const t of ['5/10 d2.5 Hang 1:30', '1:30', 'd2/3', 'GO  5', '5 go now']) {
      expect(normalizeCueTime(normalizeCueTime(t))).toBe(normalizeCueTime(t));
    }
    expect(parseCueTime(normalizeCueTime('5d2'))).toEqual({ up: '5', down: '', delay: '2', trigger: '' });
  });
});

describe('number and trigger pieces', () => {
  it.each([
    ['05', '5'], ['1,5', '1.5'], ['1.50', '1.5'], ['.5', '0.5'], ['5.', '5'], ['0', '0'], ['.', '.'], ['1.2.3', '1.2.3'],
    ['1,5,5', '1,5,5'], ['1:30', '1:30'], ['000', '0'], ['00.500', '0.5'], ['0.0', '0'], ['0,0000001', '0.0000001'],
    // Past a float's digits: kept digit for digit, never in exponent form.
    ['123456789012345678901234567890', '123456789012345678901234567890'],
    ['0000123456789012345678901234567890.50', '123456789012345678901234567890.5'],
    ['9007199254740993', '9007199254740993'],
  ])('normalizeTimeNumber(%j) is %j', (v, want) => expect(normalizeTimeNumber(v)).toBe(want));

  it.each([
    ['f3', 'Follow 3'], ['FOLLOW3', 'Follow 3'], ['h 1:30', 'Hang 1:30'], ['F05', 'Follow 05'], ['follow', 'follow'],
    ['f', 'f'], ['Follow 1,5', 'Follow 1,5'], ['follow 3 x', 'follow 3 x'],
  ])('normalizeTrigger(%j) is %j', (v, want) => expect(normalizeTrigger(v)).toBe(want));

  it('cueFadeText', () => {
    expect(cueFadeText('5/10 d2')).toBe('5/10');
    expect(cueFadeText('d2')).toBe('');
  });
});

describe('cueTimeParts', () => {
  it.each([
    ['5/5', [{ label: 'TIME', value: '5' }]],
    ['5/10 d2 Follow 3', [{ label: 'TIME', value: '5/10' }, { label: 'DELAY', value: '2' }, { label: 'FOLLOW', value: '3' }]],
    ['5 Hang', [{ label: 'TIME', value: '5' }, { label: 'HANG', value: '' }]],
    ['f', [{ label: '', value: 'F' }]],
    ['5 d2 x  y', [{ label: 'TIME', value: '5' }, { label: 'DELAY', value: '2' }, { label: '', value: 'X Y' }]],
    ['Follow 3 extra', [{ label: 'FOLLOW', value: '3 extra' }]],
    ['1:30', [{ label: 'TIME', value: '1:30' }]],
    ['', []],
  ])('%j', (t, want) => expect(cueTimeParts(t)).toEqual(want));
});

describe('isConsoleCommand', () => {
  it.each(['EXEC 5', 'exec #12', 'GROUP 4', 'CUELIST 2', 'Cue List 2', 'PB 1', 'GO CUE 5', 'GOTO CUE 12', 'GO TO CUE 3',
    'go+ cue 4', 'goback cue 2', 'RELEASE CUE #4', 'Macro 3', 'fader 7', 'x exec 5'])('%j is a command', (t) => {
    expect(isConsoleCommand(t)).toBe(true);
  });

  it.each(['GO', 'BLACKOUT', 'GOTO 5', 'CUE 5', 'EXEC5', 'GROUPS 5', 'FADE TO CUE 5', 'Cue 5 GO', '', '   ', null, 'cue  list 2'])(
    '%j is not a command',
    (t) => expect(isConsoleCommand(t)).toBe(false),
  );
});

describe('splitCueAction', () => {
  it('splits at " / " and " | " and marks commands', () => {
    expect(splitCueAction('GO / Exec 5 | Macro 3')).toEqual([
      { text: 'GO', sep: '', command: false },
      { text: 'Exec 5', sep: ' / ', command: true },
      { text: 'Macro 3', sep: ' | ', command: true },
    ]);
  });

  it.each([
    ['a/b', ['a/b']],
    ['a|b', ['a|b']],
    ['a  / b', ['a ', 'b']],
    [' / x', ['', 'x']],
  ])('%j splits into %j', (t, pieces) => expect(splitCueAction(t).map((p) => p.text)).toEqual(pieces));

  it('cuts two actions that the merge joined back into the two', () => {
    const joined = ['Exec 5', 'GO CUE 12 / Macro 3'].join(PIPE_JOINER);
    expect(splitCueAction(joined).map((p) => [p.sep, p.text])).toEqual([
      ['', 'Exec 5'],
      [PIPE_JOINER, 'GO CUE 12'],
      [' / ', 'Macro 3'],
    ]);
  });

  it('gives one empty part for an empty or absent text', () => {
    expect(splitCueAction(null)).toEqual([{ text: '', sep: '', command: false }]);
    expect(splitCueAction('')).toEqual([{ text: '', sep: '', command: false }]);
  });
});
