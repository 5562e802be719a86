// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { pasteLongText } from './longPaste';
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
