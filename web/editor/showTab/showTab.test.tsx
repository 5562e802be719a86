// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import type { PackageMeta } from '../../document';
import { commitOpenEdits } from '../../frame/store/openEdit';
import { documentStore } from '../../frame/store/documentStore';
import { jpeg, makeShow, marks } from '../../frame/testing/fixtures';
import { freshPage } from '../../frame/testing/setup';
import { LINE_MAX_CHARS, splitLongText, TEXT_MAX_CHARS, type EditorChrome } from '../../grid';
import { InlineField } from './InlineField';
import { formatDateTime, recordFacts } from './showFacts';
import { ShowTab } from './ShowTab';

afterEach(cleanup);

describe('formatDateTime', () => {
  // The suite runs in Europe/Moscow, three hours ahead of UTC all year.
  it.each([
    ['2026-09-12T17:05:00.000Z', '12.09.26 · 20:05'],
    ['2026-01-01T00:00:00Z', '01.01.26 · 03:00'],
    ['1999-12-31T20:59:00Z', '31.12.99 · 23:59'],
    ['not a date', '—'],
    ['', '—'],
    [undefined, '—'],
  ])('%s reads %s', (stamp, text) => {
    expect(formatDateTime(stamp)).toBe(text);
  });
});

describe('record facts', () => {
  const meta = (m: Partial<PackageMeta>) => ({ revision: 0, revisionAt: '2026-01-10T09:00:00Z', created: '2026-01-10T09:00:00Z', modified: '2026-02-01T10:30:00Z', ...m }) as PackageMeta;
  const values = (m: Partial<PackageMeta>, chrome: { savedAt: string | null; dirty: boolean }) => Object.fromEntries(recordFacts(meta(m), chrome).map((f) => [f.label, f.value]));

  it.each([
    ['never released, fresh', {}, { savedAt: null, dirty: false }, { UPDATE: 'not released', SAVED: '—', BY: '—', ON: '—' }],
    ['after an edit', {}, { savedAt: null, dirty: true }, { SAVED: 'unsaved' }],
    ['saved, then edited', {}, { savedAt: '2026-03-01T08:00:00Z', dirty: true }, { SAVED: '01.03.26 · 11:00' }],
    ['second release', { revision: 2, revisionAt: '2026-04-02T09:15:00Z' }, { savedAt: null, dirty: false }, { UPDATE: '2 · 02.04.26 · 12:15' }],
    ['an author', { modifiedBy: { user: 'Ada', device: 'desk-2' } }, { savedAt: null, dirty: false }, { BY: 'Ada', ON: 'desk-2', EDITED: '01.02.26 · 13:30', CREATED: '10.01.26 · 12:00' }],
    ['an empty user', { modifiedBy: { user: '', device: 'desk-2' } }, { savedAt: null, dirty: false }, { BY: '—' }],
  ])('%s', (_n, m, chrome, expected) => {
    expect(values(m, chrome)).toMatchObject(expected);
  });

  it('keeps the order of the sheet', () => {
    expect(recordFacts(meta({}), { savedAt: null, dirty: false }).map((f) => f.label)).toEqual(['UPDATE', 'SAVED', 'EDITED', 'BY', 'ON', 'CREATED']);
  });
});

describe('InlineField', () => {
  function Stored({ initial, onCommit }: { initial: string; onCommit: (t: string) => void }) {
    const [value, setValue] = useState(initial);
    return (
      <>
        <InlineField
          value={value}
          variant="title"
          placeholder="SHOW TITLE"
          onCommit={(t) => {
            onCommit(t);
            setValue(t);
          }}
        />
        <button type="button" onClick={() => setValue('from elsewhere')}>
          elsewhere
        </button>
      </>
    );
  }
  const field = () => screen.getByPlaceholderText('SHOW TITLE') as HTMLInputElement;

  it.each([
    ['leaving without typing', 'Hamlet', null, []],
    ['typing and restoring before leaving', 'Hamlet', ['Hamle', 'Hamlet'], []],
    ['blanks into an empty field', '', ['  '], ['  ']],
    ['small letters stay small', '', ['macbeth'], ['macbeth']],
  ])('%s', (_n, initial, typed, commits) => {
    const onCommit = vi.fn();
    render(<Stored initial={initial} onCommit={onCommit} />);
    fireEvent.focus(field());
    for (const text of typed ?? []) fireEvent.change(field(), { target: { value: text } });
    fireEvent.blur(field());
    expect(onCommit.mock.calls.map((c) => c[0])).toEqual(commits);
  });

  it('follows its value without the focus, and keeps its draft with it', () => {
    render(<Stored initial="Hamlet" onCommit={() => undefined} />);
    fireEvent.focus(field());
    fireEvent.change(field(), { target: { value: 'Lear' } });
    fireEvent.click(screen.getByText('elsewhere'));
    expect(field().value).toBe('Lear');
    fireEvent.blur(field());
    fireEvent.click(screen.getByText('elsewhere'));
    expect(field().value).toBe('from elsewhere');
  });

  it('text still being typed is stored when a document command asks, and only once', () => {
    const onCommit = vi.fn();
    render(<Stored initial="Hamlet" onCommit={onCommit} />);
    fireEvent.focus(field());
    fireEvent.change(field(), { target: { value: 'Othello' } });
    act(() => commitOpenEdits());
    expect(onCommit.mock.calls).toEqual([['Othello']]);
    fireEvent.blur(field());
    expect(onCommit).toHaveBeenCalledTimes(1);
    // Without the focus there is nothing to store.
    act(() => commitOpenEdits());
    expect(onCommit).toHaveBeenCalledTimes(1);
  });
});

describe('InlineField fitted to one line', () => {
  it.each([
    ['empty', ''],
    ['short', 'Hamlet'],
  ])('an %s title keeps the field\'s own type size', (_what, value) => {
    render(<InlineField value={value} variant="title" fit placeholder="SHOW TITLE" onCommit={() => undefined} />);
    const input = screen.getByPlaceholderText('SHOW TITLE') as HTMLInputElement;
    expect(input.style.fontSize).toBe('26px');
    fireEvent.focus(input);
    fireEvent.input(input, { target: { value: `${value}!` } });
    fireEvent.blur(input);
    expect(input.style.fontSize).toBe('26px');
  });
});

describe('InlineField with a long text', () => {
  it('lays a long text out on the plain path and keeps typed text through redraws until it commits', () => {
    const onCommit = vi.fn();
    const long = 'Фокус на центр. '.repeat(6000);
    render(<InlineField value={long} variant="notes" multiline placeholder="NOTES" onCommit={onCommit} />);
    const area = screen.getByPlaceholderText('NOTES') as HTMLTextAreaElement;
    expect(area.value === long).toBe(true);
    expect(area.style.textRendering.toLowerCase()).toBe('optimizespeed');
    fireEvent.focus(area);
    fireEvent.input(area, { target: { value: `${long}!` } });
    // A hover redraws the field; the element keeps its own text.
    fireEvent.mouseEnter(area);
    fireEvent.mouseLeave(area);
    expect(area.value.endsWith('!')).toBe(true);
    fireEvent.blur(area);
    expect(onCommit).toHaveBeenCalledTimes(1);
    expect(onCommit.mock.calls[0][0] === `${long}!`).toBe(true);
  });

  it('a short text keeps the normal rendering', () => {
    render(<InlineField value="Warm wash" variant="notes" multiline placeholder="NOTES" onCommit={() => undefined} />);
    expect((screen.getByPlaceholderText('NOTES') as HTMLTextAreaElement).style.textRendering).toBe('');
  });

  it('a text longer than the field holds, from a file, shows its head and keeps the rest: an edit of the head stores it with the rest', () => {
    const onCommit = vi.fn();
    const head = 'Н'.repeat(TEXT_MAX_CHARS);
    const rest = 'rest of it. '.repeat(10000);
    render(<InlineField value={head + rest} variant="notes" multiline placeholder="NOTES" onCommit={onCommit} />);
    const area = screen.getByPlaceholderText('NOTES') as HTMLTextAreaElement;
    expect(area.value === head).toBe(true);
    expect(screen.getByText('+ 120,000 MORE CHARACTERS KEPT AS THEY ARE · THE FIELD SHOWS ITS FIRST 100,000')).toBeTruthy();
    // Leaving it untouched stores nothing; taking it up says what it edits.
    fireEvent.focus(area);
    expect(documentStore.getState().notice?.text).toBe('This field edits the first 100,000 of its 220,000 characters; the other 120,000 are kept as they are, behind them.');
    fireEvent.blur(area);
    expect(onCommit).not.toHaveBeenCalled();
    fireEvent.focus(area);
    fireEvent.input(area, { target: { value: `!${head.slice(1)}` } });
    fireEvent.blur(area);
    expect(onCommit).toHaveBeenCalledTimes(1);
    expect(onCommit.mock.calls[0][0] === `!${head.slice(1)}${rest}`).toBe(true);
  });

  it.each([
    ['', 10, '', ''],
    ['abc', 3, 'abc', ''],
    ['abcd', 3, 'abc', 'd'],
    // A character of two UTF-16 units stays whole, in the rest.
    ['ab😀c', 3, 'ab', '😀c'],
  ])('%j cut at %i: %j and %j', (text, max, head, tail) => {
    expect(splitLongText(text, max)).toEqual({ head, tail });
  });

  it.each([
    ['notes', true, TEXT_MAX_CHARS],
    ['title', false, LINE_MAX_CHARS],
  ] as const)('the %s field refuses a paste and a key it cannot hold on the error line, keeping its text', (variant, multiline, max) => {
    documentStore.getState().setError(null);
    const onCommit = vi.fn();
    render(<InlineField value={'k'.repeat(max - 1)} variant={variant} multiline={multiline} placeholder="FIELD" onCommit={onCommit} />);
    const el = screen.getByPlaceholderText('FIELD') as HTMLTextAreaElement;
    fireEvent.focus(el);
    el.setSelectionRange(max - 1, max - 1);
    fireEvent.paste(el, { clipboardData: { getData: (kind: string) => (kind === 'text/plain' ? 'pp' : '') } });
    expect(el.value.length).toBe(max - 1);
    expect(documentStore.getState().error).toBe(
      `The paste is not taken: this field holds at most ${max.toLocaleString('en-US')} characters, and the text would have ${(max + 1).toLocaleString('en-US')}. The field keeps its text.`,
    );
    // One character more fits; the next is refused.
    const key = (data: string) => {
      const e = new InputEvent('beforeinput', { inputType: 'insertText', data, cancelable: true, bubbles: true });
      el.dispatchEvent(e);
      return e.defaultPrevented;
    };
    expect(key('a')).toBe(false);
    fireEvent.input(el, { target: { value: `${el.value}a` } });
    el.setSelectionRange(max, max);
    expect(key('b')).toBe(true);
    expect(documentStore.getState().error).toMatch(/^Not taken: this field holds at most/);
    fireEvent.blur(el);
    expect(onCommit.mock.calls).toEqual([[`${'k'.repeat(max - 1)}a`]]);
  });
});

describe('ShowTab', () => {
  beforeEach(() => {
    freshPage();
    URL.createObjectURL = () => 'blob:poster';
  });
  const noop = () => undefined;
  const chrome = (): EditorChrome =>
    ({
      title: 'Hamlet',
      dirty: false,
      savedAt: null,
      meta: documentStore.getState().pkg!.meta,
      tabs: [],
      tab: 'show',
      canUndo: false,
      canRedo: false,
      theme: 'dark',
      signature: 'ada',
      ...Object.fromEntries(
        ['onTab', 'onNew', 'onOpen', 'onMerge', 'onImport', 'onHtml', 'onPrint', 'onSave', 'onSaveAs', 'onUndo', 'onRedo', 'onToggleTheme', 'onHelp', 'onWho', 'onHistory', 'onFeedback', 'onClose'].map((k) => [k, noop]),
      ),
    }) as unknown as EditorChrome;

  function Tab() {
    const pkg = documentStore((s) => s.pkg!);
    return <ShowTab pkg={pkg} updatePackage={documentStore.getState().updatePackage} chrome={chrome()} />;
  }

  it('a field stores its text in one edit on the focus loss; the same text is no edit', () => {
    documentStore.getState().setDocument(makeShow(), null);
    render(<Tab />);
    const director = screen.getAllByPlaceholderText('NAME SURNAME')[0];
    fireEvent.focus(director);
    fireEvent.change(director, { target: { value: 'Peter Brook' } });
    fireEvent.blur(director);
    expect(documentStore.getState().pkg!.show.director).toBe('Peter Brook');
    expect(documentStore.getState().undoStack).toHaveLength(1);
    act(() => documentStore.getState().undo());
    expect((screen.getAllByPlaceholderText('NAME SURNAME')[0] as HTMLInputElement).value).toBe('');
  });

  it('the poster opens the panel on the show slots; with an empty title it reads POSTERS', () => {
    const pkg = makeShow();
    pkg.show = { ...pkg.show, title: '', photos: [null, jpeg(3), null, null, null, null] };
    documentStore.getState().setDocument(pkg, null);
    render(<Tab />);
    expect(screen.getByText('+ ADD POSTER')).toBeTruthy();
    fireEvent.click(screen.getByTitle('Click — edit posters'));
    expect(screen.getByText('POSTERS · FRAMES')).toBeTruthy();
  });

  it('the poster shows slot 1 with its marks', () => {
    const pkg = makeShow();
    pkg.show = { ...pkg.show, photos: [jpeg(3), null, null, null, null, null], photoMarks: [marks(0.2), null, null, null, null, null] };
    documentStore.getState().setDocument(pkg, null);
    render(<Tab />);
    const poster = screen.getByTitle('Click — edit posters');
    expect(poster.querySelector('img')?.getAttribute('src')).toBe('blob:poster');
    expect(poster.querySelectorAll('path')).toHaveLength(1);
  });
});
