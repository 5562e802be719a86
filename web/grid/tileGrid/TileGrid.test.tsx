// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { createRef, useEffect, useState, type RefObject } from 'react';
import { EMPTY_FAVORITES } from '../../document';
import { uiPrefsStore } from '../../frame/prefs';
import { useStore } from 'zustand';
import { commitOpenEdits, documentStore } from '../../frame/store';
import type { ShowPackage } from '../../document';
import type { ColumnDef, DuplicateRule, PickerProps, TileCell, TileGridHandle } from '../types';
import { TileGrid } from './TileGrid';
import { DRAWN_TEXT_MAX, hoverTitle, HOVER_TITLE_MAX_CHARS, LINE_MAX_CHARS, TEXT_MAX_CHARS } from '../texts';
import { LayerHostContext } from '../popup/TopLayer';

interface Row {
  id: string;
  num: string;
  name: string;
  note: string;
}

const row = (id: string, num: string, name = '', note = ''): Row => ({ id, num, name, note });

// Numbers are stored with four digits; names in capitals.
const pad = (s: string) => (s.trim() === '' ? '' : s.trim().padStart(4, '0'));

function TextPicker({ draft, commitValue, applyRow, cancel, preview, rowWith }: PickerProps<Row>) {
  const [own, setOwn] = useState('');
  useEffect(() => () => preview(null), [preview]);
  return (
    <div>
      <span data-testid="picker-draft">{draft}</span>
      <input aria-label="picker field" value={own} onChange={(e) => setOwn(e.target.value)} />
      <button onClick={() => preview(rowWith('ZZ'))}>PREVIEW ZZ</button>
      <button onClick={() => commitValue(own)}>APPLY</button>
      <button onClick={() => applyRow((r) => ({ ...r }))}>APPLY SAME ROW</button>
      <button onClick={() => applyRow((r) => ({ ...r, num: '0001' }))}>APPLY ONE</button>
      <button onClick={cancel}>CANCEL</button>
    </div>
  );
}

const columns: ColumnDef<Row>[] = [
  { key: 'num', label: 'NUMBER', get: (r) => r.num, set: (r, v) => ({ ...r, num: v }), normalize: pad },
  { key: 'name', label: 'NAME', get: (r) => r.name, set: (r, v) => ({ ...r, name: v.toUpperCase() }) },
  { key: 'note', label: 'NOTE', get: (r) => r.note, set: (r, v) => ({ ...r, note: v }), multiline: true, picker: TextPicker },
  { key: 'view', label: 'VIEW', get: (r) => r.id },
];

const layout: TileCell<Row>[] = [
  { key: 'numCell', fields: [{ col: 'num', variant: 'ch' }], noDrag: true, width: 84 },
  { key: 'text', label: 'TEXT', fields: [{ col: 'name', variant: 'big' }, { col: 'note', variant: 'sub' }], grow: [170, 1] },
  { key: 'viewCell', fields: [{ col: 'view' }] },
];

const dupRule: DuplicateRule<Row> = {
  find: (others, r) => others.find((o) => o.num !== '' && o.num === r.num) ?? null,
  title: 'NUMBER TAKEN',
  rule: 'Two rows may not share a number.',
  label: (r) => `${r.num} ${r.name}`,
};

interface HarnessProps {
  initial: Row[];
  visible?: number[];
  dup?: DuplicateRule<Row>;
  focusRow?: number | null;
  focusCol?: string;
  handle?: RefObject<TileGridHandle | null>;
}

let changes: Row[][];
let selections: number[][];
let editEnds: string[];
let refusals: string[];
let setRowsOutside: (rows: Row[]) => void;

function Harness({ initial, visible, dup, focusRow: initialFocus = null, focusCol, handle }: HarnessProps) {
  const [rows, setRows] = useState(initial);
  const [selected, setSelected] = useState<Set<number>>(new Set());
  const [focusRow, setFocusRow] = useState<number | null>(initialFocus);
  setRowsOutside = setRows;
  return (
    <TileGrid<Row>
      rows={rows}
      columns={columns}
      layout={layout}
      visibleIndices={visible ?? rows.map((_, i) => i)}
      onRowsChange={(next) => {
        changes.push(next);
        setRows(next);
      }}
      selected={selected}
      onSelectedChange={(s) => {
        selections.push([...s]);
        setSelected(s);
      }}
      accent="var(--edit-tx)"
      favorites={EMPTY_FAVORITES}
      updateFavorites={() => {}}
      dup={dup}
      focusRow={focusRow}
      focusCol={focusCol}
      onFocusRowHandled={() => setFocusRow(null)}
      onEditEnd={(i, c) => editEnds.push(`${i}:${c}`)}
      onRefuse={(m) => refusals.push(m)}
      handle={handle}
    />
  );
}

const editor = () => document.querySelector<HTMLInputElement & HTMLTextAreaElement>('.qvn-cell-editor');
const field = (rowIndex: number, col: string) =>
  document.querySelector<HTMLElement>(`.qvn-tile[data-qvn-tile="${rowIndex}"] .qvn-field[data-qvn-col="${col}"]`)!;
const numberOf = (rowIndex: number) => document.querySelector<HTMLElement>(`.qvn-row-number[data-qvn-row="${rowIndex}"]`)!;

function openField(rowIndex: number, col: string) {
  fireEvent.click(field(rowIndex, col));
}
function type(text: string) {
  fireEvent.change(editor()!, { target: { value: text } });
}
function key(k: string, init: Partial<KeyboardEventInit> = {}) {
  fireEvent.keyDown(editor()!, { key: k, ...init });
}
const flush = () => act(() => vi.runOnlyPendingTimers());
const editing = () => {
  const e = editor();
  if (!e) return null;
  const tile = e.closest('.qvn-tile')!;
  return `${tile.getAttribute('data-qvn-tile')}:${e.getAttribute('data-qvn-col')}`;
};

beforeEach(() => {
  vi.useFakeTimers();
  changes = [];
  selections = [];
  editEnds = [];
  refusals = [];
  uiPrefsStore.setState({ popupOpen: false, popupCount: 0 });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('rows on screen', () => {
  it('shows EMPTY, or NO MATCHES when every row is filtered out, and no tile', () => {
    const { unmount } = render(<Harness initial={[]} />);
    expect(screen.getByText('EMPTY')).toBeTruthy();
    unmount();
    render(<Harness initial={[row('a', '0001')]} visible={[]} />);
    expect(screen.getByText('NO MATCHES')).toBeTruthy();
    expect(document.querySelector('.qvn-tile')).toBeNull();
  });

  it('numbers rows by their index in display order and marks cells', () => {
    render(<Harness initial={[row('a', '0001'), row('b', '0002'), row('c', '0003')]} visible={[2, 0]} />);
    const numbers = [...document.querySelectorAll('.qvn-row-number')].map((n) => n.textContent);
    expect(numbers).toEqual(['3', '1']);
    const cells = [...document.querySelectorAll('.qvn-tile[data-qvn-tile="2"] .qvn-cell')];
    expect(cells.map((c) => c.getAttribute('data-qvn-row'))).toEqual(['2', '2', '2']);
    // The number cell is noDrag: no cell key.
    expect(cells.map((c) => c.getAttribute('data-qvn-cell'))).toEqual([null, 'text', 'viewCell']);
  });

  it('draws the ghost word for an empty value and spaces as they are', () => {
    render(<Harness initial={[row('a', '0001', '  ')]} />);
    expect(field(0, 'note').textContent).toBe('NOTE');
    expect(field(0, 'name').textContent).toBe('  ');
  });

  it('of a megabyte it draws the head, a short hover title and the whole text in the editor', () => {
    const long = 'Фокус на центр. Shutter cut. '.repeat(40000);
    render(<Harness initial={[row('a', '0001', '', long)]} />);
    const note = field(0, 'note');
    expect(note.textContent).toBe(long.slice(0, DRAWN_TEXT_MAX));
    // The text runs past its lines: pointing at it gives as much as a tooltip holds.
    vi.spyOn(note, 'scrollHeight', 'get').mockReturnValue(500);
    fireEvent.mouseEnter(note);
    expect(note.title).toBe(hoverTitle(long));
    expect(note.title.length).toBeLessThanOrEqual(HOVER_TITLE_MAX_CHARS + 1);
    expect(note.title.endsWith('…')).toBe(true);
    openField(0, 'note');
    expect(editor()!.value === long).toBe(true);
    expect(editor()!.style.textRendering.toLowerCase()).toBe('optimizespeed');
  });

  it('a long paste into the editor becomes its draft and is stored', () => {
    render(<Harness initial={[row('a', '0001', '', 'x')]} />);
    openField(0, 'note');
    const long = 'Shutter cut on the pros. '.repeat(3000);
    const el = editor()!;
    el.setSelectionRange(1, 1);
    fireEvent.paste(el, { clipboardData: { getData: (kind: string) => (kind === 'text/plain' ? long : '') } });
    expect(el.value === `x${long}`).toBe(true);
    expect(screen.getByTestId('picker-draft').textContent === `x${long}`).toBe(true);
    act(() => commitOpenEdits());
    expect(changes.at(-1)![0].note === `x${long}`).toBe(true);
  });

  it('a text longer than the editor holds, from a file, is edited by its head: the rest is kept behind it and named', () => {
    const head = 'N'.repeat(LINE_MAX_CHARS);
    const rest = 'the rest';
    render(<Harness initial={[row('a', '0001', head + rest, 'x')]} />);
    openField(0, 'name');
    const el = editor()!;
    expect(el.value).toBe(head);
    expect(documentStore.getState().notice).toEqual({
      title: 'TOO LONG TO EDIT WHOLE',
      text: 'This field edits the first 2,000 of its 2,008 characters; the other 8 are kept as they are, behind them.',
    });
    // Unchanged, nothing is stored.
    act(() => commitOpenEdits());
    expect(changes).toEqual([]);
    openField(0, 'name');
    fireEvent.change(editor()!, { target: { value: `n${head.slice(1)}` } });
    act(() => commitOpenEdits());
    expect(changes.at(-1)![0].name).toBe(`N${head.slice(1)}${rest}`.toUpperCase());
  });

  it('a paste or a key the editor cannot hold is refused on the error line; the draft and the stored text stay', () => {
    render(<Harness initial={[row('a', '0001', 'KEY', 'x')]} />);
    openField(0, 'note');
    const el = editor()!;
    fireEvent.paste(el, { clipboardData: { getData: (kind: string) => (kind === 'text/plain' ? 'y'.repeat(TEXT_MAX_CHARS) : '') } });
    expect(el.value).toBe('x');
    expect(refusals).toEqual(['The paste is not taken: this field holds at most 100,000 characters, and the text would have 100,001. The field keeps its text.']);
    act(() => commitOpenEdits());
    expect(changes).toEqual([]);
    // A one-line field holds fewer; a key past its end is refused too.
    openField(0, 'name');
    const line = editor()!;
    fireEvent.change(line, { target: { value: 'n'.repeat(LINE_MAX_CHARS) } });
    line.setSelectionRange(LINE_MAX_CHARS, LINE_MAX_CHARS);
    const typed = new InputEvent('beforeinput', { inputType: 'insertText', data: 'z', cancelable: true, bubbles: true });
    line.dispatchEvent(typed);
    expect(typed.defaultPrevented).toBe(true);
    expect(refusals.at(-1)).toBe('Not taken: this field holds at most 2,000 characters, and the text would have 2,001. The field keeps its text.');
  });
});

describe('selection by the row number', () => {
  const rows = ['a', 'b', 'c', 'd', 'e'].map((id, i) => row(id, String(i + 1).padStart(4, '0')));

  it('plain, Ctrl toggle and Shift range over rows on screen, in display order', () => {
    render(<Harness initial={rows} visible={[4, 0, 2, 3]} />);
    fireEvent.click(numberOf(0));
    fireEvent.click(numberOf(3), { shiftKey: true });
    expect(selections.at(-1)!.sort()).toEqual([0, 2, 3]);
    fireEvent.click(numberOf(2), { ctrlKey: true });
    expect(selections.at(-1)!.sort()).toEqual([0, 3]);
    // The anchor is now row 2: Shift to row 4 adds 4, 0 and 2, removes nothing.
    fireEvent.click(numberOf(4), { shiftKey: true });
    expect(selections.at(-1)!.sort()).toEqual([0, 2, 3, 4]);
    fireEvent.click(numberOf(3), { metaKey: true });
    expect(selections.at(-1)!.sort()).toEqual([0, 2, 4]);
  });

  it('adds nothing with Shift when the anchor is filtered out', () => {
    const { rerender } = render(<Harness initial={rows} visible={[0, 1, 2, 3, 4]} />);
    fireEvent.click(numberOf(1));
    rerender(<Harness initial={rows} visible={[0, 2, 3, 4]} />);
    fireEvent.click(numberOf(4), { shiftKey: true });
    expect(selections.at(-1)).toEqual([1]);
  });

  it('clicking a cell does not select its row', () => {
    render(<Harness initial={rows} />);
    fireEvent.click(field(1, 'view'));
    expect(selections).toEqual([]);
  });
});

describe('in-cell editing', () => {
  it('"5" over "0005" stores nothing and Enter still moves', () => {
    render(<Harness initial={[row('a', '0005'), row('b', '0006')]} />);
    openField(0, 'num');
    expect(editor()!.value).toBe('0005');
    type('5');
    key('Enter');
    expect(changes).toEqual([]);
    expect(editing()).toBe('1:num');
    expect(editor()!.value).toBe('0006');
    expect(editEnds).toEqual(['0:num']);
  });

  it('walking through a value stored outside the canonical form ("5" in a column that writes "0005") stores nothing', () => {
    render(<Harness initial={[row('a', '5'), row('b', '0006')]} />);
    openField(0, 'num');
    key('Enter');
    flush();
    expect(changes).toEqual([]);
    expect(editing()).toBe('1:num');
    // A real change is still stored.
    type('7');
    key('Enter');
    expect(changes.at(-1)![1].num).toBe('0007');
  });

  it('a refused text stores nothing: Enter keeps the field open with the text selected, a focus loss closes it; the stored text is never refused', () => {
    columns[0].refuse = (text) => (/x/.test(text) ? `no ${text}` : null);
    try {
      render(<Harness initial={[row('a', '0001'), row('b', 'x')]} />);
      openField(0, 'num');
      type('1x');
      key('Enter');
      flush();
      expect(changes).toEqual([]);
      expect(refusals).toEqual(['no 1x']);
      expect(editing()).toBe('0:num');
      expect([editor()!.selectionStart, editor()!.selectionEnd]).toEqual([0, 2]);
      type('2');
      key('Enter');
      flush();
      expect(changes.at(-1)!.map((r) => r.num)).toEqual(['0002', 'x']);
      // Row b holds a text the column refuses: walking through it says nothing and stores nothing.
      expect(editing()).toBe('1:num');
      key('Enter');
      expect(refusals).toHaveLength(1);
      openField(0, 'num');
      type('3x');
      fireEvent.blur(editor()!, { relatedTarget: null });
      expect(refusals).toEqual(['no 1x', 'no 3x']);
      expect(editing()).toBeNull();
      expect(changes).toHaveLength(1);
    } finally {
      delete columns[0].refuse;
    }
  });

  it('compares before set: "abc" over "ABC" is stored (upper-cased by set)', () => {
    render(<Harness initial={[row('a', '0001', 'ABC')]} />);
    openField(0, 'name');
    type('abc');
    key('Enter');
    expect(changes).toHaveLength(1);
    expect(changes[0][0].name).toBe('ABC');
    expect(changes[0][0]).not.toBe(row('a', '0001', 'ABC'));
  });

  it('Enter follows the screen order and closes after the last row on screen', () => {
    render(<Harness initial={[row('a', '0001'), row('b', '0002'), row('c', '0003')]} visible={[2, 0, 1]} />);
    openField(2, 'name');
    key('Enter');
    flush();
    expect(editing()).toBe('0:name');
    key('Enter');
    flush();
    expect(editing()).toBe('1:name');
    key('Enter');
    flush();
    expect(editing()).toBeNull();
  });

  it('Shift+Tab as WebKitGTK reports it ("Unidentified", code Tab) commits and moves left', () => {
    render(<Harness initial={[row('a', '0001', 'A')]} />);
    openField(0, 'name');
    type('b');
    const ev = new KeyboardEvent('keydown', { key: 'Unidentified', code: 'Tab', shiftKey: true, bubbles: true, cancelable: true });
    act(() => void editor()!.dispatchEvent(ev));
    expect(ev.defaultPrevented).toBe(true);
    expect(editing()).toBe('0:num');
    expect(changes.at(-1)![0].name).toBe('B');
    // Another unnamed key is ordinary typing.
    const other = new KeyboardEvent('keydown', { key: 'Unidentified', code: 'KeyQ', bubbles: true, cancelable: true });
    act(() => void editor()!.dispatchEvent(other));
    expect([other.defaultPrevented, editing()]).toEqual([false, '0:num']);
  });

  it('Shift+Enter commits and moves in a one-line field', () => {
    render(<Harness initial={[row('a', '0001'), row('b', '0002')]} />);
    openField(0, 'name');
    type('x');
    key('Enter', { shiftKey: true });
    flush();
    expect(changes[0][0].name).toBe('X');
    expect(editing()).toBe('1:name');
  });

  it('Tab and Shift+Tab move through settable fields and end at the row ends; nothing wraps', () => {
    render(<Harness initial={[row('a', '0001'), row('b', '0002')]} />);
    openField(0, 'num');
    key('Tab');
    flush();
    expect(editing()).toBe('0:name');
    key('Tab');
    flush();
    expect(editing()).toBe('0:note');
    key('Tab');
    flush();
    expect(editing()).toBeNull();
    openField(0, 'num');
    key('Tab', { shiftKey: true });
    flush();
    expect(editing()).toBeNull();
  });

  it('takes the focus: an input with its text selected, a text area with the caret at the end', () => {
    render(<Harness initial={[row('a', '0001', 'ABC', 'two words')]} />);
    openField(0, 'name');
    expect(document.activeElement).toBe(editor());
    expect([editor()!.selectionStart, editor()!.selectionEnd]).toEqual([0, 3]);
    fireEvent.keyDown(editor()!, { key: 'Escape' });
    openField(0, 'note');
    expect(editor()!.tagName).toBe('TEXTAREA');
    expect(document.activeElement).toBe(editor());
    expect([editor()!.selectionStart, editor()!.selectionEnd]).toEqual([9, 9]);
  });

  it('Escape drops the draft', () => {
    render(<Harness initial={[row('a', '0001', 'A')]} />);
    openField(0, 'name');
    type('changed');
    key('Escape');
    expect(editing()).toBeNull();
    expect(changes).toEqual([]);
    expect(editEnds).toEqual(['0:name']);
  });

  it('a blur outside commits, as does an open-edit commit from the document commands', () => {
    render(<Harness initial={[row('a', '0001', 'A')]} />);
    openField(0, 'name');
    type('b');
    fireEvent.blur(editor()!, { relatedTarget: null });
    expect(changes.at(-1)![0].name).toBe('B');
    expect(editing()).toBeNull();
    openField(0, 'name');
    type('c');
    act(() => commitOpenEdits());
    expect(changes.at(-1)![0].name).toBe('C');
    expect(editing()).toBeNull();
  });

  it('the window losing focus commits the typed text, but not while a picker field has the focus', () => {
    render(<Harness initial={[row('a', '0001', 'A')]} />);
    openField(0, 'name');
    type('typed');
    fireEvent.blur(window);
    expect(changes.at(-1)![0].name).toBe('TYPED');
    expect(editing()).toBeNull();
    openField(0, 'note');
    type('draft');
    const own = screen.getByLabelText('picker field');
    own.focus();
    fireEvent.blur(window);
    expect(editing()).toBe('0:note');
    expect(changes).toHaveLength(1);
  });

  it('a list that shrinks under the edit closes it unstored', () => {
    render(<Harness initial={[row('a', '0001'), row('b', '0002')]} />);
    openField(1, 'name');
    type('lost');
    act(() => setRowsOutside([row('a', '0001')]));
    expect(editing()).toBeNull();
    expect(changes).toEqual([]);
    expect(editEnds).toEqual(['1:name']);
  });

  it('the next field has the keyboard as soon as Enter or Tab is handled, so the keys typed next land in it', () => {
    render(<Harness initial={[row('a', '0001', 'A'), row('b', '0002', 'B'), row('c', '0003', 'C')]} />);
    openField(0, 'name');
    flush();
    type('x');
    key('Enter');
    // No timer has run: the key after Enter already reaches the next row's field.
    expect(document.activeElement).toBe(editor());
    expect(editing()).toBe('1:name');
    expect(editor()!.value).toBe('B');
    type('y');
    key('Tab');
    expect(document.activeElement).toBe(editor());
    expect(editing()).toBe('1:note');
    type('z');
    key('Escape');
    expect(changes.at(-1)!.map((r) => [r.name, r.note])).toEqual([
      ['X', ''],
      ['Y', ''],
      ['C', ''],
    ]);
  });

  it('a move opens on the latest rows after the caller applied the change', () => {
    render(<Harness initial={[row('a', '0001', 'A'), row('b', '0002', 'B')]} />);
    openField(0, 'name');
    type('x');
    key('Enter');
    act(() => setRowsOutside([changes[0][0], row('b', '0002', 'NEWER')]));
    flush();
    expect(editor()!.value).toBe('NEWER');
  });

  it('focusRow opens the first settable field, or focusCol, and reports it handled', () => {
    const { unmount } = render(<Harness initial={[row('a', '0001')]} focusRow={0} />);
    expect(editing()).toBe('0:num');
    unmount();
    render(<Harness initial={[row('a', '0001')]} focusRow={0} focusCol="name" />);
    expect(editing()).toBe('0:name');
  });

  it('ignores a focusRow beyond the rows', () => {
    render(<Harness initial={[row('a', '0001')]} focusRow={3} />);
    expect(editing()).toBeNull();
  });
});

describe('duplicate question', () => {
  const rows = () => [row('a', '0001', 'A'), row('b', '0002', 'B'), row('c', '0003', 'C')];

  it('EDIT NUMBER reopens with the refused text; closing the dialog does the same', () => {
    render(<Harness initial={rows()} dup={dupRule} />);
    openField(2, 'num');
    type('1');
    key('Enter');
    flush();
    expect(changes).toEqual([]);
    expect(editing()).toBeNull();
    expect(screen.getByText('NUMBER TAKEN')).toBeTruthy();
    expect(screen.getByText(/MINE: 0001 C/)).toBeTruthy();
    expect(screen.getByText(/IN THE SHOW: 0001 A/)).toBeTruthy();
    expect(screen.getByText(/Two rows may not share a number\. KEEP MINE puts your row/)).toBeTruthy();
    fireEvent.click(screen.getByText('EDIT NUMBER'));
    expect(editing()).toBe('2:num');
    expect(editor()!.value).toBe('0001');
    key('Enter');
    fireEvent.mouseDown(document.querySelector('.qvn-popup-backdrop')!);
    expect(editing()).toBe('2:num');
  });

  it('KEEP IN SHOW selects the row in the show and stores nothing', () => {
    render(<Harness initial={rows()} dup={dupRule} />);
    openField(2, 'num');
    type('2');
    key('Enter');
    fireEvent.click(screen.getByText('KEEP IN SHOW'));
    expect(selections).toEqual([[1]]);
    expect(changes).toEqual([]);
    expect(editing()).toBeNull();
  });

  it('KEEP MINE with the other row above: one row shorter, order kept', () => {
    render(<Harness initial={rows()} dup={dupRule} />);
    openField(2, 'num');
    type('1');
    key('Enter');
    fireEvent.click(screen.getByText('KEEP MINE'));
    expect(changes).toHaveLength(1);
    expect(changes[0].map((r) => `${r.id}${r.num}`)).toEqual(['b0002', 'c0001']);
  });

  it('KEEP MINE goes through keepMine when the rule has one', () => {
    const keepMine = vi.fn();
    render(<Harness initial={rows()} dup={{ ...dupRule, keepMine }} />);
    openField(0, 'num');
    type('3');
    key('Enter');
    fireEvent.click(screen.getByText('KEEP MINE'));
    expect(changes).toEqual([]);
    const [list, removed, kept] = keepMine.mock.calls[0];
    expect(list.map((r: Row) => r.id)).toEqual(['a', 'b']);
    expect(removed.id).toBe('c');
    expect(kept).toMatchObject({ id: 'a', num: '0003' });
  });

  it('asks a rule with an index of its keys with the whole list and the place stored over', () => {
    const find = vi.fn(() => null);
    const findAt = vi.fn((list: readonly Row[], at: number, r: Row) => list.find((o, i) => i !== at && o.num === r.num) ?? null);
    render(<Harness initial={rows()} dup={{ ...dupRule, find, findAt }} />);
    openField(2, 'num');
    type('4');
    key('Enter');
    expect(findAt.mock.calls[0][0].map((r: Row) => r.id)).toEqual(['a', 'b', 'c']);
    expect(findAt.mock.calls[0].slice(1)).toEqual([2, { id: 'c', num: '0004', name: 'C', note: '' }]);
    expect(changes.map((list) => list[2].num)).toEqual(['0004']);
    openField(2, 'num');
    type('1');
    key('Enter');
    expect(screen.getByText(/IN THE SHOW: 0001 A/)).toBeTruthy();
    expect(find).not.toHaveBeenCalled();
  });

  it('draws the picker and the duplicate question in the layer host, outside the zoomed box the grid stands in', () => {
    const host = document.createElement('div');
    document.body.appendChild(host);
    const { container } = render(
      <LayerHostContext.Provider value={host}>
        <div style={{ zoom: 1.5 }}>
          <Harness initial={rows()} dup={dupRule} />
        </div>
      </LayerHostContext.Provider>,
    );
    openField(2, 'note');
    expect(host.querySelector('.qvn-picker-card')).not.toBeNull();
    expect(container.querySelector('.qvn-picker-card')).toBeNull();
    fireEvent.click(screen.getByText('APPLY ONE'));
    expect(host.querySelector('.qvn-popup-card')).not.toBeNull();
    expect(container.querySelector('.qvn-popup-card')).toBeNull();
    host.remove();
  });

  it('a duplicate found through a picker reopens the picker with the refused text', () => {
    render(<Harness initial={rows()} dup={dupRule} />);
    openField(2, 'note');
    fireEvent.click(screen.getByText('APPLY ONE'));
    expect(document.querySelector('.qvn-picker-card')).toBeNull();
    fireEvent.click(screen.getByText('EDIT NUMBER'));
    expect(document.querySelector('.qvn-picker-card')).not.toBeNull();
    expect(editing()).toBe('2:note');
  });
});

describe('picker popup', () => {
  it('applyRow stores an equal row, commitValue an unchanged value does not', () => {
    render(<Harness initial={[row('a', '0001', 'A', 'n')]} />);
    openField(0, 'note');
    fireEvent.change(screen.getByLabelText('picker field'), { target: { value: 'n' } });
    fireEvent.click(screen.getByText('APPLY'));
    expect(changes).toEqual([]);
    expect(editing()).toBeNull();
    openField(0, 'note');
    fireEvent.click(screen.getByText('APPLY SAME ROW'));
    expect(changes).toHaveLength(1);
  });

  it('hands the typed draft to the picker and shows the preview row', () => {
    render(<Harness initial={[row('a', '0001', 'A', 'old')]} />);
    openField(0, 'note');
    type('typed');
    expect(screen.getByTestId('picker-draft').textContent).toBe('typed');
    const strip = document.querySelector('.qvn-picker-preview')!;
    expect(strip.textContent).toBe('old');
    fireEvent.click(screen.getByText('PREVIEW ZZ'));
    expect(strip.textContent).toBe('ZZ');
  });

  it('keeps the popup count paired: close, field to field, and unmount', () => {
    const { unmount } = render(<Harness initial={[row('a', '0001'), row('b', '0002')]} />);
    openField(0, 'note');
    expect(uiPrefsStore.getState().popupCount).toBe(1);
    fireEvent.click(screen.getByTitle('Cancel (Esc)'));
    expect(uiPrefsStore.getState().popupCount).toBe(0);
    openField(0, 'note');
    key('Enter');
    flush();
    flush();
    expect(editing()).toBe('1:note');
    expect(uiPrefsStore.getState().popupCount).toBe(1);
    unmount();
    expect(uiPrefsStore.getState()).toMatchObject({ popupCount: 0, popupOpen: false });
  });

  it('Escape anywhere and a press on the backdrop close it without writing', () => {
    render(<Harness initial={[row('a', '0001')]} />);
    openField(0, 'note');
    type('x');
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(editing()).toBeNull();
    openField(0, 'note');
    type('x');
    fireEvent.mouseDown(document.querySelector('.qvn-picker-backdrop')!);
    expect(editing()).toBeNull();
    expect(changes).toEqual([]);
  });

  it('a blur into the card keeps the edit, a blur elsewhere commits the draft', () => {
    render(<Harness initial={[row('a', '0001')]} />);
    openField(0, 'note');
    type('kept');
    const inCard = screen.getByLabelText('picker field');
    fireEvent.blur(editor()!, { relatedTarget: inCard });
    expect(editing()).toBe('0:note');
    fireEvent.blur(editor()!, { relatedTarget: document.body });
    expect(changes.at(-1)![0].note).toBe('kept');
    expect(document.querySelector('.qvn-picker-card')).toBeNull();
  });

  it('Enter stores the value keyed in a picker that takes window keys, then moves', () => {
    const original = columns[2].picker;
    for (const capture of [false, true]) {
      changes = [];
      cleanup();
      columns[2].picker = function WindowKeyPicker({ commitValue }: PickerProps<Row>) {
        useEffect(() => {
          const onKey = (e: KeyboardEvent) => e.key === 'Enter' && commitValue('from picker');
          window.addEventListener('keydown', onKey, capture);
          return () => window.removeEventListener('keydown', onKey, capture);
        }, [commitValue]);
        return null;
      };
      render(<Harness initial={[row('a', '0001'), row('b', '0002')]} />);
      openField(0, 'note');
      type('typed in cell');
      key('Enter');
      flush();
      flush();
      expect(changes).toHaveLength(1);
      expect(changes[0][0].note).toBe('from picker');
      expect(editing()).toBe('1:note');
    }
    columns[2].picker = original;
  });

  it('with a picker open, Enter and Tab move within the key: the next field has the keys before any timer runs', () => {
    const original = columns[2].picker;
    const takesKeys = (capture: boolean) =>
      function WindowKeyPicker({ commitValue }: PickerProps<Row>) {
        useEffect(() => {
          const onKey = (e: KeyboardEvent) => (e.key === 'Enter' || e.key === 'Tab') && commitValue('from picker');
          window.addEventListener('keydown', onKey, capture);
          return () => window.removeEventListener('keydown', onKey, capture);
        }, [commitValue]);
        return null;
      };
    const pickers = [['no keys', original], ['capture', takesKeys(true)], ['bubbling', takesKeys(false)]] as const;
    try {
      for (const [name, picker] of pickers) {
        changes = [];
        cleanup();
        columns[2].picker = picker;
        render(<Harness initial={[row('a', '0001'), row('b', '0002'), row('c', '0003')]} />);
        openField(0, 'note');
        type('typed in cell');
        key('Enter');
        expect([name, editing(), document.activeElement === editor()]).toEqual([name, '1:note', true]);
        key('Tab', { shiftKey: true });
        expect([name, editing(), document.activeElement === editor()]).toEqual([name, '1:name', true]);
        const want = name === 'no keys' ? 'typed in cell' : 'from picker';
        expect(changes.at(-1)!.map((r) => r.note)).toEqual([want, name === 'no keys' ? '' : want, '']);
      }
    } finally {
      columns[2].picker = original;
    }
  });

  it('a picker still closing acts on nothing: its late write after the move stores nothing in the next field', () => {
    const original = columns[2].picker;
    const writes: ((text: string) => void)[] = [];
    columns[2].picker = function KeepsItsWrite({ commitValue }: PickerProps<Row>) {
      useEffect(() => void writes.push(commitValue), [commitValue]);
      return null;
    };
    try {
      render(<Harness initial={[row('a', '0001'), row('b', '0002')]} />);
      openField(0, 'note');
      key('Enter');
      expect(editing()).toBe('1:note');
      act(() => writes[0]('late'));
      expect(changes).toEqual([]);
      expect(editing()).toBe('1:note');
      act(() => writes.at(-1)!('now'));
      expect(changes.at(-1)!.map((r) => r.note)).toEqual(['', 'now']);
    } finally {
      columns[2].picker = original;
    }
  });

  it('Enter with a picker that takes no keys stores the cell draft and moves', () => {
    render(<Harness initial={[row('a', '0001'), row('b', '0002')]} />);
    openField(0, 'note');
    type('typed in cell');
    key('Enter');
    flush();
    flush();
    expect(changes.at(-1)![0].note).toBe('typed in cell');
    expect(editing()).toBe('1:note');
  });

  it('a moved card shows ⊹ and opens in its place for the next field', () => {
    render(<Harness initial={[row('a', '0001'), row('b', '0002')]} />);
    openField(0, 'note');
    expect(screen.queryByTitle('Recenter')).toBeNull();
    const head = screen.getByTitle('Drag to move');
    fireEvent.pointerDown(head, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(window, { clientX: 40, clientY: 30 });
    fireEvent.pointerUp(window, {});
    expect(screen.getByTitle('Recenter')).toBeTruthy();
    key('Enter');
    flush();
    flush();
    expect(editing()).toBe('1:note');
    expect(screen.queryByTitle('Recenter')).toBeNull();
  });
});

describe('rows near the viewport', () => {
  // A box 740 px high over tiles of 72 px with a 2 px margin (jsdom lays nothing out: the grid's default).
  const PITCH = 74;
  const BOX = 740;
  const many = Array.from({ length: 300 }, (_, i) => row(`r${i}`, String(i + 1).padStart(4, '0')));
  let scrolled = 0;
  const realRect = Element.prototype.getBoundingClientRect;

  beforeEach(() => {
    scrolled = 0;
    Element.prototype.getBoundingClientRect = function (this: Element) {
      const top = this.classList.contains('qvn-tile-grid') ? -scrolled : 0;
      return { top, bottom: top, left: 0, right: 0, width: 0, height: 0, x: 0, y: top, toJSON: () => ({}) } as DOMRect;
    };
  });
  afterEach(() => {
    Element.prototype.getBoundingClientRect = realRect;
  });

  /** The list in its box; `first` leaves it as first drawn, before the frames that draw the rows beyond the view. */
  function list(props: Partial<HarnessProps> = {}, first = false) {
    const view = render(
      <div data-testid="box" style={{ overflow: 'auto' }}>
        <Harness initial={many} {...props} />
      </div>,
    );
    const box = screen.getByTestId('box');
    Object.defineProperty(box, 'clientHeight', { value: BOX, configurable: true });
    act(() => void fireEvent.scroll(box));
    if (!first) act(() => void vi.runAllTimers());
    return { ...view, box };
  }
  const scrollTo = (box: HTMLElement, y: number) => {
    scrolled = y;
    act(() => void fireEvent.scroll(box));
  };
  const drawn = () => [...document.querySelectorAll('.qvn-tile')].map((t) => Number(t.getAttribute('data-qvn-tile')));
  const gaps = () => [...document.querySelectorAll<HTMLElement>('.qvn-tile-gap')].map((g) => parseFloat(g.style.height));

  it('draws the rows in and a screen beyond the viewport; spacers keep the whole height', () => {
    const { box } = list();
    // 0 to 1480 px: rows 0 to 19; the rest is one spacer.
    expect(drawn()).toEqual([...Array(20).keys()]);
    expect(gaps()).toEqual([(300 - 20) * PITCH]);
    expect(document.querySelector('.qvn-tile-grid')!.getAttribute('data-qvn-shown')).toBe('300');
    scrollTo(box, 150 * PITCH);
    const now = drawn();
    expect(now[0]).toBe(140);
    expect(now.at(-1)).toBe(169);
    expect(gaps()).toEqual([140 * PITCH, (300 - 170) * PITCH]);
    expect(numberOf(0)).toBeNull();
  });

  it('first draws the rows a window high, and a screen beyond once frames have shown their pictures', () => {
    const complete = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'complete');
    let loaded = false;
    Object.defineProperty(HTMLImageElement.prototype, 'complete', { configurable: true, get: () => loaded });
    try {
      list({}, true);
      // 768 px, the window's height before any layout: rows 0 to 10.
      expect(drawn()).toEqual([...Array(11).keys()]);
      // A picture loading, then one still being made, hold them back.
      const tile = document.querySelector('.qvn-tile')!;
      const picture = document.createElement('img');
      tile.appendChild(picture);
      act(() => void vi.advanceTimersByTime(500));
      expect(drawn()).toEqual([...Array(11).keys()]);
      loaded = true;
      const coming = document.createElement('span');
      coming.setAttribute('data-qvn-picture', 'pending');
      tile.appendChild(coming);
      act(() => void vi.advanceTimersByTime(500));
      expect(drawn()).toEqual([...Array(11).keys()]);
      coming.remove();
      act(() => void vi.runAllTimers());
      expect(drawn()).toEqual([...Array(20).keys()]);
      // A scroll before that draws at once what it shows.
      cleanup();
      const { box } = list({}, true);
      scrollTo(box, 12 * PITCH);
      expect(drawn()).toContain(21);
    } finally {
      if (complete) Object.defineProperty(HTMLImageElement.prototype, 'complete', complete);
    }
  });

  it('a small scroll draws nothing new; nearing the edge of the drawn rows does', () => {
    const { box } = list();
    scrollTo(box, 3 * PITCH);
    expect(drawn()).toEqual([...Array(20).keys()]);
    scrollTo(box, 10 * PITCH);
    expect(drawn()[0]).toBe(0);
    expect(drawn().at(-1)).toBe(29);
  });

  it('follows the display order of the visible rows', () => {
    const visible = many.map((_, i) => 299 - i);
    list({ visible });
    expect(drawn().slice(0, 3)).toEqual([299, 298, 297]);
    expect(numberOf(299).textContent).toBe('300');
  });

  it('Enter in the last drawn row opens the next one, drawn for it', () => {
    list();
    openField(19, 'name');
    type('x');
    key('Enter');
    flush();
    expect(editing()).toBe('20:name');
    expect(document.activeElement).toBe(editor());
  });

  it('the edited row stays drawn while the list scrolls away from it, so its text is kept', () => {
    const { box } = list();
    openField(2, 'name');
    type('kept');
    scrollTo(box, 200 * PITCH);
    expect(drawn()).toContain(2);
    expect(drawn()).toContain(200);
    key('Enter');
    flush();
    expect(changes.at(-1)![2].name).toBe('KEPT');
  });

  it('focusRow opens a row far below the viewport', () => {
    list({ focusRow: 250 });
    expect(editing()).toBe('250:num');
  });

  it('revealRow draws the row, then scrolls it into view', () => {
    const handle = createRef<TileGridHandle>();
    const scroll = vi.fn();
    const real = Element.prototype.scrollIntoView;
    Element.prototype.scrollIntoView = scroll;
    try {
      list({ handle });
      expect(numberOf(200)).toBeNull();
      act(() => handle.current!.revealRow(200, { block: 'center', behavior: 'smooth' }));
      expect(scroll).toHaveBeenCalledWith({ block: 'center', behavior: 'smooth' });
      expect((scroll.mock.contexts[0] as Element).getAttribute('data-qvn-row')).toBe('200');
      // Rows beyond the list are not asked for.
      act(() => handle.current!.revealRow(300));
      expect(scroll).toHaveBeenCalledTimes(1);
    } finally {
      Element.prototype.scrollIntoView = real;
    }
  });

  it('Shift selects over rows that are not drawn; the row pressed stays drawn', () => {
    const { box } = list();
    fireEvent.pointerDown(numberOf(1), { button: 0 });
    fireEvent.click(numberOf(1));
    scrollTo(box, 120 * PITCH);
    expect(drawn()).toContain(1);
    fireEvent.click(numberOf(120), { shiftKey: true });
    expect(selections.at(-1)!.length).toBe(120);
    expect(Math.min(...selections.at(-1)!)).toBe(1);
    expect(Math.max(...selections.at(-1)!)).toBe(120);
  });
});

describe('on a locked show', () => {
  // The rows live in the document store, as the entity tables keep them: every
  // change is an edit, which the store holds while the show is locked.
  const lockedShow = (fixtures: Row[]): ShowPackage =>
    ({
      version: 11,
      meta: { showId: 's', revision: 1, locked: true, created: '', modified: '', revisionAt: '' },
      history: { entries: [] },
      show: { title: 'T' },
      fixtures,
      presets: [],
      cues: [],
      groups: [],
      favorites: EMPTY_FAVORITES,
    }) as unknown as ShowPackage;
  const stored = () => documentStore.getState().pkg!.fixtures as unknown as Row[];
  const held = () => documentStore.getState().pendingLockedEdit;
  const answer = (choice: 'cancel' | 'unlock' | 'copy') => act(() => documentStore.getState().resolveLockedEdit(choice));

  function StoreHarness({ focusRow: initialFocus = null }: { focusRow?: number | null }) {
    const rows = useStore(documentStore, (st) => st.pkg!.fixtures as unknown as Row[]);
    const [focusRow, setFocusRow] = useState<number | null>(initialFocus);
    return (
      <TileGrid<Row>
        rows={rows}
        columns={columns}
        layout={layout}
        visibleIndices={rows.map((_, i) => i)}
        onRowsChange={(next) => documentStore.getState().updatePackage((p) => ({ ...p, fixtures: next as never }))}
        selected={new Set()}
        onSelectedChange={() => {}}
        accent="var(--edit-tx)"
        favorites={EMPTY_FAVORITES}
        updateFavorites={(change) => documentStore.getState().updatePackage((p) => ({ ...p, favorites: change(p.favorites) }))}
        focusRow={focusRow}
        onFocusRowHandled={() => setFocusRow(null)}
        onEditEnd={(i, c) => editEnds.push(`${i}:${c}`)}
      />
    );
  }

  beforeEach(() => documentStore.getState().setDocument(lockedShow([row('a', '1'), row('b', '2'), row('c', '3')]), null));

  it('Enter: the held change does not move the edit on; UNLOCK AND EDIT stores exactly it and the edit resumes in the field left', () => {
    render(<StoreHarness />);
    openField(0, 'num');
    type('7');
    key('Enter');
    flush();
    // Nothing opened behind the question, so nothing else can be committed.
    expect(editing()).toBeNull();
    expect(held()).not.toBeNull();
    const parked = held();
    act(() => commitOpenEdits());
    fireEvent.click(field(1, 'num'));
    flush();
    expect(editing()).toBeNull();
    expect(held()).toBe(parked);
    answer('unlock');
    expect(stored().map((r) => r.num)).toEqual(['0007', '2', '3']);
    expect(documentStore.getState().pkg!.meta.locked).toBe(false);
    expect(editing()).toBeNull();
    flush();
    expect(editing()).toBe('0:num');
    expect(editor()!.value).toBe('0007');
  });

  it.each(['Tab', 'blur'])('CANCEL after %s drops the change and reopens the field left with the stored value', (way) => {
    render(<StoreHarness />);
    openField(1, 'name');
    type('spot');
    if (way === 'Tab') key('Tab');
    else fireEvent.blur(editor()!, { relatedTarget: null });
    flush();
    expect(editing()).toBeNull();
    answer('cancel');
    flush();
    expect(stored().map((r) => r.name)).toEqual(['', '', '']);
    expect(documentStore.getState().pkg!.meta.locked).toBe(true);
    expect(editing()).toBe('1:name');
    expect(editor()!.value).toBe('');
  });

  it('a picker\'s write is held the same way: APPLY closes the popup; a picker storing on Enter does not move on', () => {
    render(<StoreHarness />);
    openField(0, 'note');
    fireEvent.click(screen.getByText('APPLY ONE'));
    expect(document.querySelector('.qvn-picker-card')).toBeNull();
    answer('unlock');
    flush();
    expect(stored().map((r) => r.num)).toEqual(['0001', '2', '3']);
    expect(editing()).toBe('0:note');
    cleanup();

    documentStore.getState().setDocument(lockedShow([row('a', '1'), row('b', '2')]), null);
    const original = columns[2].picker;
    columns[2].picker = function WindowKeyPicker({ commitValue }: PickerProps<Row>) {
      useEffect(() => {
        const onKey = (e: KeyboardEvent) => e.key === 'Enter' && commitValue('from picker');
        window.addEventListener('keydown', onKey);
        return () => window.removeEventListener('keydown', onKey);
      }, [commitValue]);
      return null;
    };
    try {
      render(<StoreHarness />);
      openField(0, 'note');
      key('Enter');
      flush();
      flush();
      expect(editing()).toBeNull();
      answer('unlock');
      flush();
      expect(stored().map((r) => r.note)).toEqual(['from picker', '']);
      expect(editing()).toBe('0:note');
    } finally {
      columns[2].picker = original;
    }
  });

  it('a field left open under a held favourites edit stores nothing on its focus loss and is focused again after the answer', () => {
    render(<StoreHarness />);
    openField(2, 'note');
    type('typed');
    act(() => documentStore.getState().updatePackage((p) => ({ ...p, favorites: { ...p.favorites, gel: [{ id: 'g', code: 'L201' }] } })));
    const parked = held();
    fireEvent.blur(editor()!, { relatedTarget: null });
    (editor() as HTMLElement).blur();
    expect(held()).toBe(parked);
    expect(editing()).toBe('2:note');
    answer('unlock');
    flush();
    expect(document.activeElement).toBe(editor());
    expect(documentStore.getState().pkg!.favorites.gel).toHaveLength(1);
    expect(stored()[2].note).toBe('');
  });

  it('a focus request waits while an edit is held and is taken once it is answered', () => {
    act(() => documentStore.getState().updatePackage((p) => ({ ...p, show: { ...p.show, title: 'U' } })));
    render(<StoreHarness focusRow={2} />);
    flush();
    expect(editing()).toBeNull();
    answer('cancel');
    flush();
    expect(editing()).toBe('2:num');
  });

  it('an edit the store drops unanswered (another document opened) reopens nothing', () => {
    render(<StoreHarness />);
    openField(0, 'num');
    type('9');
    key('Enter');
    act(() => documentStore.getState().setDocument(lockedShow([row('x', '5')]), null));
    flush();
    expect(editing()).toBeNull();
  });
});

describe("the keypad's decimal key", () => {
  const numbers: ColumnDef<Row>[] = [
    { key: 'num', label: 'NUMBER', get: (r) => r.num, set: (r, v) => ({ ...r, num: v }), decimalPoint: true },
    { key: 'name', label: 'NAME', get: (r) => r.name, set: (r, v) => ({ ...r, name: v }) },
  ];
  const cells: TileCell<Row>[] = [{ key: 'all', fields: [{ col: 'num' }, { col: 'name' }] }];
  function Numbers() {
    const [rows, setRows] = useState([row('a', '')]);
    return (
      <TileGrid<Row>
        rows={rows}
        columns={numbers}
        layout={cells}
        visibleIndices={[0]}
        onRowsChange={(next) => {
          changes.push(next);
          setRows(next);
        }}
        selected={new Set()}
        onSelectedChange={() => {}}
        accent="var(--edit-tx)"
        favorites={EMPTY_FAVORITES}
        updateFavorites={() => {}}
      />
    );
  }

  it('types a point in a column that asks for one, whatever the layout gives it; other keys and columns are left alone', () => {
    render(<Numbers />);
    openField(0, 'num');
    type('1');
    editor()!.setSelectionRange(1, 1);
    const comma = { key: ',', code: 'NumpadDecimal' };
    expect(fireEvent.keyDown(editor()!, comma)).toBe(false);
    // The main comma key, and the keypad's Delete without Num Lock, stay the web view's.
    expect(fireEvent.keyDown(editor()!, { key: ',', code: 'Comma' })).toBe(true);
    expect(fireEvent.keyDown(editor()!, { key: 'Delete', code: 'NumpadDecimal' })).toBe(true);
    expect(editor()!.value).toBe('1.');
    key('Enter');
    expect(changes.at(-1)![0].num).toBe('1.');
    openField(0, 'name');
    expect(fireEvent.keyDown(editor()!, comma)).toBe(true);
  });
});
