// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createElement, useState } from 'react';
import { act, cleanup, render } from '@testing-library/react';
import { FIELD_HISTORY_STEPS, installFieldHistory, type FieldHistory } from './fieldHistory';

let history: FieldHistory;
beforeEach(() => {
  history = installFieldHistory(window);
});
afterEach(() => {
  history.stop();
  cleanup();
  document.body.innerHTML = '';
});

function field(tag: 'input' | 'textarea' = 'input', value = ''): HTMLInputElement | HTMLTextAreaElement {
  const el = document.createElement(tag);
  el.value = value;
  document.body.appendChild(el);
  el.focus();
  el.setSelectionRange(value.length, value.length);
  return el;
}

/** One edit as the web view makes it: beforeinput, the text changed at the selection, input. */
function edit(el: HTMLInputElement | HTMLTextAreaElement, inputType: string, text = '') {
  el.dispatchEvent(new InputEvent('beforeinput', { bubbles: true, cancelable: true, inputType, data: text }));
  const start = el.selectionStart ?? 0;
  const end = el.selectionEnd ?? start;
  if (inputType === 'deleteContentBackward') el.setRangeText('', start === end ? start - 1 : start, end, 'end');
  else el.setRangeText(text, start, end, 'end');
  el.dispatchEvent(new InputEvent('input', { bubbles: true, inputType, data: text }));
}
const type = (el: HTMLInputElement | HTMLTextAreaElement, text: string) => [...text].forEach((c) => edit(el, 'insertText', c));

describe('the history of the field being edited', () => {
  it('takes a typed run back in one step, to the text and caret before it, and makes it again', () => {
    const el = field('input', 'Hamlet');
    type(el, 'qq');
    expect(history.undo(el)).toBe(true);
    expect([el.value, el.selectionStart]).toEqual(['Hamlet', 6]);
    expect(history.undo(el)).toBe(false);
    expect(history.redo(el)).toBe(true);
    expect(el.value).toBe('Hamletqq');
    expect(history.redo(el)).toBe(false);
  });

  it('keeps typing, deleting, typing elsewhere and pasting apart, newest first', () => {
    const el = field('textarea', 'ab');
    type(el, 'cd');
    edit(el, 'deleteContentBackward');
    el.setSelectionRange(0, 0);
    type(el, 'x');
    edit(el, 'insertFromPaste', 'PASTE');
    const seen: string[] = [el.value];
    while (history.undo(el)) seen.push(el.value);
    expect(seen).toEqual(['xPASTEabc', 'xabc', 'abc', 'abcd', 'ab']);
  });

  it('a new edit after an undo drops what could be made again', () => {
    const el = field('input', '');
    type(el, 'one');
    history.undo(el);
    type(el, 'two');
    expect(history.redo(el)).toBe(false);
    history.undo(el);
    expect(el.value).toBe('');
  });

  it('tells the page of each step with an input event, as an edit of the history', () => {
    const el = field('input', '');
    type(el, 'qq');
    const heard: string[] = [];
    el.addEventListener('input', (e) => heard.push(`${(e as InputEvent).inputType}:${el.value}`));
    history.undo(el);
    history.redo(el);
    expect(heard).toEqual(['historyUndo:', 'historyRedo:qq']);
  });

  it('is the focused field\'s alone: another field\'s undo leaves it, and it is gone once the focus moved', () => {
    const a = field('input', 'A');
    type(a, 'aa');
    const b = field('input', 'B');
    expect(history.undo(b)).toBe(false);
    expect([a.value, b.value, document.activeElement]).toEqual(['Aaa', 'B', b]);
    a.focus();
    expect(history.undo(a)).toBe(false);
    expect(a.value).toBe('Aaa');
  });

  it('a text set from outside since (a redraw, the document\'s undo) ends the history: nothing is set back over it', () => {
    const el = field('input', 'Hamlet');
    type(el, 'qq');
    el.value = 'Macbeth';
    expect(history.undo(el)).toBe(false);
    expect(el.value).toBe('Macbeth');
    // Typing then starts a history of its own.
    type(el, '!');
    history.undo(el);
    expect(el.value).toBe('Macbeth');
  });

  it('keeps at most its number of steps, the oldest let go', () => {
    const el = field('input', '');
    for (let i = 0; i < FIELD_HISTORY_STEPS + 5; i++) {
      el.setSelectionRange(0, 0);
      type(el, 'x');
    }
    let steps = 0;
    while (history.undo(el)) steps++;
    expect(steps).toBe(FIELD_HISTORY_STEPS);
    expect(el.value).toBe('xxxxx');
  });

  it('a field drawn by React takes the step as the user\'s change', () => {
    function Search() {
      const [query, setQuery] = useState('gobo');
      return createElement('div', null, createElement('input', { 'aria-label': 'search', value: query, onChange: (e: { target: { value: string } }) => setQuery(e.target.value) }), createElement('output', null, query));
    }
    const { getByLabelText, container } = render(createElement(Search));
    const el = getByLabelText('search') as HTMLInputElement;
    act(() => {
      el.focus();
      el.setSelectionRange(4, 4);
      type(el, 'qq');
    });
    expect(container.querySelector('output')!.textContent).toBe('goboqq');
    act(() => void history.undo(el));
    expect(el.value).toBe('gobo');
    expect(container.querySelector('output')!.textContent).toBe('gobo');
    act(() => void history.redo(el));
    expect(container.querySelector('output')!.textContent).toBe('goboqq');
  });
});
