// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { normalizePackage, type Cue, type Fixture } from '../document';
import { documentStore } from '../frame/store';
import { freshPage } from '../frame/testing/setup';
import { ChannelColumnPicker, DmxColumnPicker } from './ChannelAddressPicker';
import { CueTimeColumnPicker } from './CueTimePicker';
import { GelPicker } from './GelPicker';
import { LocationPicker } from './LocationPicker';
import { openPicker, undoDepth } from './testing/harness';
import { fixtureDup, testColumns } from './testing/columns';

beforeEach(() => {
  freshPage();
});
afterEach(cleanup);

function show(fixtures: Partial<Fixture>[], cues: Partial<Cue>[] = [], favorites?: object) {
  const pkg = normalizePackage({
    meta: { showId: 's' },
    show: { title: 'T' },
    fixtures,
    cues,
    ...(favorites ? { favorites } : {}),
  } as never);
  documentStore.getState().setDocument(pkg, null);
}
const st = () => documentStore.getState();
const key = (value: string) => {
  const el = document.querySelector(`[data-qvn-key="${value}"]`);
  if (!el) throw new Error(`no key ${value}`);
  fireEvent.click(el);
};
const field = (label: string) => document.querySelector(`[data-qvn-field="${label}"]`) as HTMLElement;
const apply = () => fireEvent.click(screen.getByText('APPLY'));
const applyButton = () => screen.getByText('APPLY') as HTMLButtonElement;

describe('channel and DMX picker', () => {
  it('applies channel 5 at 1.005 from 0005 / 1.005 as one edit, even unchanged', () => {
    show([{ id: 'a', channel: '0005', dmx: '1.005' }]);
    const h = openPicker({ list: 'fixtures', index: 0, column: testColumns.channel, picker: ChannelColumnPicker, dup: fixtureDup });
    expect(field('CHANNEL').textContent).toBe('CHANNEL0005');
    expect(field('UNIVERSE').textContent).toBe('UNIVERSE1');
    expect(field('DMX ADDRESS').textContent).toBe('DMX ADDRESS005');
    apply();
    expect(h.row()).toMatchObject({ channel: '5', dmx: '1.005' });
    expect(undoDepth()).toBe(1);
    expect(h.log.open).toBe(false);
    expect(h.log.previews.at(-1)).toBeNull();
  });

  it('opened from DMX, the first digit replaces the universe; an empty DMX previews and keeps no address', () => {
    show([{ id: 'a', channel: '3', dmx: '' }]);
    const h = openPicker({ list: 'fixtures', index: 0, column: testColumns.channel, picker: DmxColumnPicker });
    expect(h.log.previews[0]).toMatchObject({ channel: '3', dmx: '' });
    key('2');
    apply();
    expect(h.row()).toMatchObject({ channel: '3', dmx: '2.001' });
  });

  it('a channel given to a fixture without an address leaves it without one', () => {
    show([{ id: 'a', channel: '', dmx: '' }]);
    const h = openPicker({ list: 'fixtures', index: 0, column: testColumns.channel, picker: ChannelColumnPicker, dup: fixtureDup });
    key('7');
    expect(h.log.previews.at(-1)).toMatchObject({ channel: '7', dmx: '' });
    apply();
    expect(h.row()).toMatchObject({ channel: '7', dmx: '' });
  });

  it('leaves APPLY disabled without a channel and a whole address', () => {
    show([{ id: 'a', channel: '', dmx: '' }]);
    openPicker({ list: 'fixtures', index: 0, column: testColumns.channel, picker: DmxColumnPicker });
    key('2');
    expect(applyButton().disabled).toBe(true);
    fireEvent.click(field('DMX ADDRESS'));
    key('5');
    expect(applyButton().disabled).toBe(false);
  });

  it('a clash asks the question; EDIT NUMBER reopens on the stored row', () => {
    show([{ id: 'a', channel: '1', dmx: '1.001' }, { id: 'b', channel: '2', dmx: '1.001' }]);
    const h = openPicker({ list: 'fixtures', index: 1, column: testColumns.channel, picker: ChannelColumnPicker, dup: fixtureDup });
    key('1');
    apply();
    expect(h.log.question?.row).toMatchObject({ channel: '1', dmx: '1.001' });
    expect(undoDepth()).toBe(0);
    act(() => h.editNumber());
    expect(field('CHANNEL').textContent).toBe('CHANNEL2');
    expect(h.log.open).toBe(true);
  });

  it('Escape-like cancel writes nothing', () => {
    show([{ id: 'a', channel: '1', dmx: '1.001' }]);
    const h = openPicker({ list: 'fixtures', index: 0, column: testColumns.channel, picker: ChannelColumnPicker });
    key('9');
    fireEvent.click(screen.getByText('CANCEL'));
    expect(h.row().channel).toBe('1');
    expect(undoDepth()).toBe(0);
  });
});

describe('cue time picker', () => {
  const openTime = (time: string) => {
    show([], [{ id: 'c1', number: '1', time }, { id: 'c2', number: '2', time: '' }]);
    return openPicker({ list: 'cues', index: 0, column: testColumns.time, picker: CueTimeColumnPicker });
  };
  const type = (...keys: string[]) => keys.forEach((k) => fireEvent.keyDown(window, { key: k }));

  it('opens 3/5 d2 Follow 10 in its four fields', () => {
    openTime('3/5 d2 Follow 10');
    expect(field('TIME UP').textContent).toBe('TIME UP3');
    expect(field('TIME DOWN').textContent).toBe('TIME DOWN5');
    expect(field('DELAY').textContent).toBe('DELAY2');
    expect(field('FOLLOW').textContent).toBe('FOLLOW10');
    expect(field('TIME UP').getAttribute('aria-pressed')).toBe('true');
  });

  it('types 1 : 3 0 on the keyboard and Enter stores 1:30 once', () => {
    const h = openTime('');
    type('1', ':', '3', '0');
    expect(field('TIME UP').textContent).toBe('TIME UP1:30');
    type('Enter', 'Enter');
    expect(h.row().time).toBe('1:30');
    expect(undoDepth()).toBe(1);
    expect(h.log.open).toBe(false);
  });

  it('keyboard keys: u, d, f, comma, Backspace; modifiers are not taken', () => {
    const h = openTime('5');
    type('d', '2', ',', '5', 'f', '3', 'Backspace', '4', 'u', '7');
    fireEvent.keyDown(window, { key: '9', ctrlKey: true });
    fireEvent.keyDown(window, { key: '9', altKey: true });
    apply();
    expect(h.row().time).toBe('7 d2.5 Follow 4');
  });

  it('a digit key on the keyboard is kept from the cell editor', () => {
    openTime('');
    const ev = new KeyboardEvent('keydown', { key: '5', cancelable: true });
    window.dispatchEvent(ev);
    expect(ev.defaultPrevented).toBe(true);
    const other = new KeyboardEvent('keydown', { key: 'Escape', cancelable: true });
    window.dispatchEvent(other);
    expect(other.defaultPrevented).toBe(false);
  });

  it('unchanged canonical time writes nothing; an empty form clears', () => {
    const h = openTime('5 d2');
    apply();
    expect(undoDepth()).toBe(0);
    act(() => h.reopen());
    type('Backspace', 'd', 'Backspace');
    apply();
    expect(h.row().time).toBe('');
  });

  it('shows HANG and the lit bare FOLLOW', () => {
    openTime('5 Hang 4');
    expect(field('HANG').textContent).toBe('HANG4');
    cleanup();
    openTime('5');
    key('follow');
    expect(field('FOLLOW').textContent).toBe('FOLLOWFOLLOW');
  });

  it.each([
    // The help's examples, typed as written; a trigger word typed out in full.
    [['5', 'Enter'], '5'],
    [['5', '/', '1', '0', 'Tab'], '5/10'],
    [[...'4 d1 Follow', 'Tab'], '4 d1 Follow'],
    [[...'4 d1 FOLLOW', 'Enter'], '4 d1 Follow'],
    [[...'3 Hang 2', 'Tab'], '3 Hang 2'],
    [['0', ':', '3', '0', 'Tab'], '0:30'],
  ])('keys %j store %j; none of them reaches the cell editor', (keys, want) => {
    const h = openTime('');
    const passed: string[] = [];
    for (const k of keys) {
      const ev = new KeyboardEvent('keydown', { key: k, cancelable: true });
      act(() => void window.dispatchEvent(ev));
      if (!ev.defaultPrevented) passed.push(k);
    }
    expect(passed).toEqual([]);
    expect(h.row().time).toBe(want);
    expect(h.log.open).toBe(false);
  });

  // WebKitGTK names Tab "Unidentified" while Shift is held; its code says Tab.
  it.each(['Tab', 'Unidentified'])('Shift+Tab (key %j) stores the time as Enter does', (name) => {
    const h = openTime('');
    type('7');
    fireEvent.keyDown(window, { key: name, code: 'Tab', shiftKey: true });
    expect(h.row().time).toBe('7');
    expect(h.log.open).toBe(false);
  });

  it('only the letters that go on with the trigger word are taken', () => {
    openTime('');
    const pressed = (k: string) => {
      const ev = new KeyboardEvent('keydown', { key: k, cancelable: true });
      act(() => void window.dispatchEvent(ev));
      return ev.defaultPrevented;
    };
    expect(['f', 'o', 'l', 'x', 'l'].map(pressed)).toEqual([true, true, true, false, false]);
    expect(['o', 'a'].map(pressed)).toEqual([false, false]);
    expect(field('FOLLOW').textContent).toBe('FOLLOWFOLLOW');
  });

  it('APPLY with "2." writes 2', () => {
    const h = openTime('');
    key('2');
    key('.');
    expect(field('TIME UP').textContent).toBe('TIME UP2.');
    apply();
    expect(h.row().time).toBe('2');
  });
});

describe('gel picker', () => {
  it('empty draft: placeholder 000, the note, APPLY disabled', () => {
    show([{ id: 'a', channel: '1', gel: '' }]);
    openPicker({ list: 'fixtures', index: 0, column: testColumns.gel, picker: GelPicker });
    expect(screen.getByLabelText('Filter number').getAttribute('placeholder')).toBe('000');
    expect(screen.getByText('enter a filter number')).toBeTruthy();
    expect(applyButton().disabled).toBe(true);
  });

  it('27, R27, +, 201, L201 gives R27+L201 and stores it', () => {
    show([{ id: 'a', channel: '1', gel: '' }]);
    const h = openPicker({ list: 'fixtures', index: 0, column: testColumns.gel, picker: GelPicker });
    const input = screen.getByLabelText('Filter number');
    fireEvent.change(input, { target: { value: '27' } });
    const rows = [...document.querySelectorAll('[data-qvn-gel]')].map((e) => e.getAttribute('data-qvn-gel'));
    expect(rows[0]).toBe('R27');
    expect(applyButton().disabled).toBe(true);
    fireEvent.click(document.querySelector('[data-qvn-gel="R27"]')!);
    expect(h.log.previews.at(-1)).toMatchObject({ gel: 'R27' });
    fireEvent.keyDown(input, { key: '+' });
    expect(document.querySelector('label')!.textContent).toBe('R27\u00a0\u00a0+\u00a0\u00a0#');
    fireEvent.change(input, { target: { value: '201' } });
    fireEvent.click(document.querySelector('[data-qvn-gel="L201"]')!);
    apply();
    expect(h.row().gel).toBe('R27+L201');
  });

  it('opens R27+L201 with L201 marked; plus then del leaves R27', () => {
    show([{ id: 'a', channel: '1', gel: 'R27+L201' }]);
    const h = openPicker({ list: 'fixtures', index: 0, column: testColumns.gel, picker: GelPicker });
    expect((document.querySelector('[data-qvn-gel="L201"]') as HTMLElement).style.borderColor).toBe('var(--acc-tx)');
    key('plus');
    key('del');
    apply();
    expect(h.row().gel).toBe('R27');
  });

  it('a fifth digit is not taken; Backspace on an empty buffer drops the last code', () => {
    show([{ id: 'a', channel: '1', gel: 'R27+L201' }]);
    openPicker({ list: 'fixtures', index: 0, column: testColumns.gel, picker: GelPicker });
    const input = screen.getByLabelText('Filter number') as HTMLInputElement;
    fireEvent.change(input, { target: { value: '12345' } });
    expect(input.value).toBe('1234');
    key('5');
    expect(input.value).toBe('1234');
    fireEvent.change(input, { target: { value: '' } });
    fireEvent.keyDown(input, { key: 'Backspace' });
    expect(document.querySelector('label')!.textContent).toBe('#');
  });

  it('unchanged small letters write nothing; a change is stored in capitals', () => {
    show([{ id: 'a', channel: '1', gel: 'r27+l201' }]);
    const h = openPicker({ list: 'fixtures', index: 0, column: testColumns.gel, picker: GelPicker });
    apply();
    expect(undoDepth()).toBe(0);
    show([{ id: 'a', channel: '1', gel: 'r27 + l201' }]);
    act(() => h.reopen());
    apply();
    expect(h.row().gel).toBe('R27+L201');
  });

  it('favourites: add once (case aside), stays after CANCEL, undo removes it, a pick replaces the chain', () => {
    show([{ id: 'a', channel: '1', gel: 'R27+L201' }], [], { types: [], gel: [{ id: 'g1', code: 'l201' }], gobo: [], loc: [] });
    const h = openPicker({ list: 'fixtures', index: 0, column: testColumns.gel, picker: GelPicker });
    fireEvent.click(screen.getByText('ADD FAVORITE'));
    expect(h.favorites().gel).toHaveLength(1);
    const input = screen.getByLabelText('Filter number');
    fireEvent.change(input, { target: { value: '27' } });
    fireEvent.click(document.querySelector('[data-qvn-gel="R27"]')!);
    fireEvent.click(screen.getByText('ADD FAVORITE'));
    expect(h.favorites().gel.map((g) => [g.code, g.name])).toEqual([['l201', undefined], ['R27', 'Medium Red']]);
    expect(undoDepth()).toBe(1);
    fireEvent.click(screen.getByText('GEL FAV'));
    expect(screen.queryByText('ADD FAVORITE')).toBeNull();
    fireEvent.click(screen.getByText('l201'));
    apply();
    expect(h.row().gel).toBe('L201');
    act(() => h.reopen());
    fireEvent.click(screen.getByText('CANCEL'));
    expect(h.favorites().gel).toHaveLength(2);
    act(() => st().undo());
    act(() => st().undo());
    expect(h.favorites().gel).toHaveLength(1);
  });
});

describe('location picker', () => {
  const openLoc = (position: string, favorites?: object) => {
    show([{ id: 'a', channel: '1', position }], [], favorites);
    return openPicker({ list: 'fixtures', index: 0, column: testColumns.position, picker: LocationPicker });
  };
  const chip = (label: string) => fireEvent.click(screen.getByText(label, { selector: 'button' }));

  it('an empty cell applies LX', () => {
    const h = openLoc('');
    apply();
    expect(h.row().position).toBe('LX');
  });

  it('foh box sl 2 high applies FOH BOX SL #2 HIGH', () => {
    const h = openLoc('foh box sl 2 high');
    apply();
    expect(h.row().position).toBe('FOH BOX SL #2 HIGH');
  });

  it.each(['STAGE CENTER', 'SIDE PORTAL SR #1 HIGH', 'LX FRONT 3 LEFT', 'Balcony rail'])(
    '%j opens as CUSTOM and APPLY changes nothing',
    (text) => {
      const h = openLoc(text);
      expect((screen.getByPlaceholderText('CUSTOM LOCATION TEXT…') as HTMLInputElement).value).toBe(text);
      apply();
      expect(h.row().position).toBe(text);
      expect(undoDepth()).toBe(0);
    },
  );

  it('keypad: six digits leave five, first digit replaces; a sub-type clears the number', () => {
    const h = openLoc('LX #12');
    fireEvent.click(screen.getByTitle('Enter the number'));
    ['3', '4', '5', '6', '7', '8'].forEach(key);
    expect(screen.getByTitle('Enter the number').textContent).toBe('#34567');
    chip('PIPE');
    expect(screen.getByTitle('Enter the number').textContent).toBe('#');
    chip('PIPE');
    expect(applyButton().disabled).toBe(true);
    chip('TRUSS');
    apply();
    expect(h.row().position).toBe('TRUSS');
  });

  it('SIDE PORTAL hides the heights; the current type chip resets', () => {
    openLoc('SIDE BOOM SL #2 HIGH');
    expect(screen.getByText('SHIN')).toBeTruthy();
    chip('PORTAL');
    expect(screen.queryByText('SHIN')).toBeNull();
    chip('SIDE');
    expect(screen.getByTitle('Enter the number').textContent).toBe('#');
  });

  it('CUSTOM keeps its text across type changes; empty CUSTOM is not usable', () => {
    const h = openLoc('');
    chip('CUSTOM');
    expect(applyButton().disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText('CUSTOM LOCATION TEXT…'), { target: { value: ' Rail ' } });
    chip('FOH');
    chip('CUSTOM');
    apply();
    expect(h.row().position).toBe('Rail');
  });

  it('favourites: a text held in other letters is not added again; a pick is re-parsed', () => {
    const h = openLoc('FOH BOX', { types: [], gel: [], gobo: [], loc: [{ id: 'l1', position: 'foh box' }, { id: 'l2', position: 'stage sl' }] });
    fireEvent.click(screen.getByText('ADD FAVORITE'));
    expect(h.favorites().loc).toHaveLength(2);
    chip('FAVORITE');
    fireEvent.click(screen.getByText('stage sl'));
    apply();
    expect(h.row().position).toBe('STAGE SL');
  });
});
