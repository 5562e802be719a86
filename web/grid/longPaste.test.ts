// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { lengthRefusal, oneLinePaste, pasteHandler, pasteLongText } from './longPaste';
import { LONG_TEXT_CHARS } from './texts';

function field(tag: 'textarea' | 'input', value: string, start: number, end = start) {
  const el = document.createElement(tag);
  document.body.appendChild(el);
  el.value = value;
  el.setSelectionRange(start, end);
  const inputs = vi.fn();
  el.addEventListener('input', (e) => inputs((e as InputEvent).inputType));
  return { el, inputs };
}

describe('pasting a long text', () => {
  const long = 'Фокус на центр. '.repeat(Math.ceil(LONG_TEXT_CHARS / 16));

  it('puts it at the selection, replacing what was selected, with the caret after it and one input event', () => {
    const { el, inputs } = field('textarea', 'before [old] after', 7, 12);
    expect(pasteLongText(el, long)).toBe(true);
    expect(el.value === `before ${long} after`).toBe(true);
    expect(el.selectionStart).toBe(7 + long.length);
    expect(el.selectionEnd).toBe(7 + long.length);
    expect(inputs.mock.calls).toEqual([['insertFromPaste']]);
  });

  it('in a one-line field the line breaks go, as in any paste there', () => {
    const { el } = field('input', '', 0);
    expect(pasteLongText(el, `${long}\nsecond line`)).toBe(true);
    expect(el.value.includes('\n')).toBe(false);
    expect(el.value.endsWith('second line')).toBe(true);
  });

  it('leaves a short text to the web view', () => {
    const { el, inputs } = field('textarea', 'abc', 3);
    expect(pasteLongText(el, 'x'.repeat(LONG_TEXT_CHARS - 1))).toBe(false);
    expect(el.value).toBe('abc');
    expect(inputs).not.toHaveBeenCalled();
  });
});

describe('a field that holds a limited number of characters', () => {
  it.each([
    // value, selection, max, incoming characters, refused
    ['', [0, 0], 10, 10, false],
    ['', [0, 0], 10, 11, true],
    ['abcdefghij', [10, 10], 10, 1, true],
    ['abcdefghij', [0, 10], 10, 10, false],
    ['abcdefghij', [2, 4], 10, 3, true],
    ['abcdefghij', [2, 4], 10, 2, false],
    // A stored text already longer than the field holds: nothing more goes in, nothing is cut.
    ['x'.repeat(20), [5, 5], 10, 1, true],
    ['x'.repeat(20), [5, 5], 10, 0, false],
  ] as const)('%j, selection %j, at most %i, %i more: refused %s', (value, [start, end], max, incoming, refused) => {
    const { el } = field('textarea', value, start, end);
    expect(lengthRefusal(el, max, incoming, false) !== null).toBe(refused);
  });

  it('a paste it cannot hold is refused whole, with the sizes named; the field keeps its text and hears no input', () => {
    const { el, inputs } = field('textarea', 'kept', 4);
    const refusals: string[] = [];
    const prevented = vi.fn();
    pasteHandler(100, (m) => refusals.push(m))({ currentTarget: el, preventDefault: prevented, clipboardData: clipboard('y'.repeat(97)) });
    expect(el.value).toBe('kept');
    expect(prevented).toHaveBeenCalled();
    expect(inputs).not.toHaveBeenCalled();
    expect(refusals).toEqual(['The paste is not taken: this field holds at most 100 characters, and the text would have 101. The field keeps its text.']);
  });

  it('a paste it can hold goes in: a long one as the field\'s own text, a short one left to the web view', () => {
    const refusals: string[] = [];
    const long = field('textarea', '', 0);
    const prevented = vi.fn();
    pasteHandler(LONG_TEXT_CHARS, (m) => refusals.push(m))({ currentTarget: long.el, preventDefault: prevented, clipboardData: clipboard('z'.repeat(LONG_TEXT_CHARS)) });
    expect(long.el.value.length).toBe(LONG_TEXT_CHARS);
    expect(prevented).toHaveBeenCalled();
    const short = field('textarea', '', 0);
    const left = vi.fn();
    pasteHandler(10, (m) => refusals.push(m))({ currentTarget: short.el, preventDefault: left, clipboardData: clipboard('abc') });
    expect(left).not.toHaveBeenCalled();
    expect(refusals).toEqual([]);
  });
});

describe('a paste of lines into a one-line field', () => {
  it.each([
    ['101', { line: '101' }],
    // A spreadsheet cell copied with its line end, blank lines around it.
    ['205\r\n', { line: '205' }],
    ['\n  \n1.101\n', { line: '1.101' }],
    ['\r\n', { line: '' }],
  ] as const)('%j is taken as %j', (text, taken) => expect(oneLinePaste(text)).toEqual(taken));

  it.each(['101\r\n102\r\n103', '101\n102', 'FOH 1\rFOH 2\r\n'])('%j is refused, saying how many lines it holds', (text) => {
    const taken = oneLinePaste(text);
    expect('refusal' in taken && taken.refusal).toMatch(/^The paste is not taken: it holds [23] lines, and this field takes one\./);
  });

  it('a refused one leaves the field as it was and unheard; one line goes in at the selection', () => {
    const refusals: string[] = [];
    const { el, inputs } = field('input', '0001', 0, 4);
    const prevented = vi.fn();
    pasteHandler(100, (m) => refusals.push(m))({ currentTarget: el, preventDefault: prevented, clipboardData: clipboard('101\r\n102\r\n103') });
    expect([el.value, prevented.mock.calls.length, inputs.mock.calls.length, refusals.length]).toEqual(['0001', 1, 0, 1]);
    pasteHandler(100, (m) => refusals.push(m))({ currentTarget: el, preventDefault: prevented, clipboardData: clipboard('205\r\n') });
    expect([el.value, el.selectionStart, prevented.mock.calls.length, inputs.mock.calls, refusals.length]).toEqual(['205', 3, 2, [['insertFromPaste']], 1]);
  });

  it('a text area takes the lines as they are, left to the web view', () => {
    const { el } = field('textarea', '', 0);
    const prevented = vi.fn();
    pasteHandler(100, () => {})({ currentTarget: el, preventDefault: prevented, clipboardData: clipboard('101\r\n102') });
    expect(prevented).not.toHaveBeenCalled();
  });
});

function clipboard(text: string): DataTransfer {
  return { getData: (type: string) => (type === 'text/plain' ? text : '') } as DataTransfer;
}
