// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { fieldHistoryKey, installShortcuts, runShortcutKey, runShortcutWheel, shortcutForKey, type ShortcutHandlers } from './shortcuts';

function handlers(busy = false) {
  const h = {
    open: vi.fn(),
    save: vi.fn(),
    undo: vi.fn(),
    redo: vi.fn(),
    zoom: vi.fn(),
    fileOperationRunning: () => busy,
  } satisfies ShortcutHandlers;
  return h;
}

const press = (key: string, mods: { ctrl?: boolean; meta?: boolean; shift?: boolean } = { ctrl: true }, target: EventTarget | null = null) => ({
  key,
  ctrlKey: mods.ctrl ?? false,
  metaKey: mods.meta ?? false,
  shiftKey: mods.shift ?? false,
  target,
});

describe('key shortcuts', () => {
  it.each([
    ['o', {}, { kind: 'open' }],
    ['O', { shift: true }, { kind: 'open' }],
    ['s', {}, { kind: 'save', saveAs: false }],
    ['S', { shift: true }, { kind: 'save', saveAs: true }],
    ['z', {}, { kind: 'undo' }],
    ['Z', { shift: true }, { kind: 'redo' }],
    ['y', {}, { kind: 'redo' }],
    ['Y', { shift: true }, { kind: 'redo' }],
    ['=', {}, { kind: 'zoom', direction: 1 }],
    ['+', { shift: true }, { kind: 'zoom', direction: 1 }],
    ['-', {}, { kind: 'zoom', direction: -1 }],
    ['_', { shift: true }, { kind: 'zoom', direction: -1 }],
    ['0', {}, { kind: 'zoom', direction: 0 }],
  ])('Ctrl+%s %o', (key, mods, action) => {
    expect(shortcutForKey(press(key, { ctrl: true, ...mods }))).toEqual(action);
    expect(shortcutForKey(press(key, { meta: true, ...mods }))).toEqual(action);
  });

  it('keys without Ctrl or Command, other letters and non-Latin letters pass untouched', () => {
    for (const e of [press('s', {}), press('s', { shift: true }), press('x'), press('ы'), press('Control')]) {
      const h = handlers();
      expect(runShortcutKey(e, h)).toBe(false);
      expect([h.open, h.save, h.undo, h.redo, h.zoom].every((f) => f.mock.calls.length === 0)).toBe(true);
    }
  });

  it('Z and Y in a text field are left to the field; zoom and save still act there', () => {
    const input = document.createElement('input');
    const area = document.createElement('textarea');
    const box = document.createElement('input');
    box.type = 'checkbox';
    for (const field of [input, area]) {
      expect(shortcutForKey(press('z', { ctrl: true }, field))).toBeNull();
      expect(shortcutForKey(press('z', { ctrl: true, shift: true }, field))).toBeNull();
      expect(shortcutForKey(press('y', { ctrl: true }, field))).toBeNull();
      expect(shortcutForKey(press('=', { ctrl: true }, field))).toEqual({ kind: 'zoom', direction: 1 });
      expect(shortcutForKey(press('s', { ctrl: true }, field))).toEqual({ kind: 'save', saveAs: false });
    }
    expect(shortcutForKey(press('z', { ctrl: true }, box))).toEqual({ kind: 'undo' });
  });

  it('while a file operation runs, open, save, undo and redo are taken but do nothing; zoom still acts', () => {
    const h = handlers(true);
    for (const e of [press('o'), press('s'), press('S', { ctrl: true, shift: true }), press('z'), press('y')]) {
      expect(runShortcutKey(e, h)).toBe(true);
    }
    expect([h.open, h.save, h.undo, h.redo].every((f) => f.mock.calls.length === 0)).toBe(true);
    expect(runShortcutKey(press('-'), h)).toBe(true);
    expect(h.zoom).toHaveBeenCalledWith(-1);
  });

  it('installed on the window: acted keys are consumed, others are not', () => {
    const h = handlers();
    const remove = installShortcuts(window, h);
    const save = new KeyboardEvent('keydown', { key: 's', ctrlKey: true, cancelable: true });
    const plain = new KeyboardEvent('keydown', { key: 'q', ctrlKey: true, cancelable: true });
    window.dispatchEvent(save);
    window.dispatchEvent(plain);
    expect(save.defaultPrevented).toBe(true);
    expect(plain.defaultPrevented).toBe(false);
    expect(h.save).toHaveBeenCalledWith(false);
    remove();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true }));
    expect(h.save).toHaveBeenCalledTimes(1);
  });
});

describe("a text field's own undo and redo", () => {
  const input = () => document.createElement('input');
  const keyIn = (key: string, code: string, mods: { ctrl?: boolean; meta?: boolean; shift?: boolean }, target: EventTarget | null) => ({ ...press(key, mods, target), code });

  it.each([
    // key, code, Shift, asks for
    ['z', 'KeyZ', false, 'undo'],
    ['Z', 'KeyZ', true, 'redo'],
    ['y', 'KeyY', false, 'redo'],
    // The Russian layout: Ctrl+Я, Ctrl+Shift+Я and Ctrl+Н are the same keys.
    ['я', 'KeyZ', false, 'undo'],
    ['Я', 'KeyZ', true, 'redo'],
    ['н', 'KeyY', false, 'redo'],
    // A Latin layout decides by the letter typed, wherever its key lies (German Z, French W).
    ['z', 'KeyY', false, 'undo'],
    ['w', 'KeyZ', false, null],
    ['ч', 'KeyX', false, null],
    ['.', 'KeyZ', false, null],
  ] as const)('Ctrl+%s (%s, Shift %s) in a field: %s', (key, code, shift, asks) => {
    for (const mod of [{ ctrl: true }, { meta: true }]) expect(fieldHistoryKey(keyIn(key, code, { ...mod, shift }, input()))).toBe(asks);
  });

  it('only with Ctrl or Command, and only in a text field; the document keys stay as they were', () => {
    expect(fieldHistoryKey(keyIn('z', 'KeyZ', {}, input()))).toBeNull();
    const box = document.createElement('input');
    box.type = 'checkbox';
    for (const target of [box, document.createElement('div'), null]) expect(fieldHistoryKey(keyIn('z', 'KeyZ', { ctrl: true }, target))).toBeNull();
    // Outside fields a layout whose letters are not Latin leaves the document's undo alone.
    expect(shortcutForKey(keyIn('я', 'KeyZ', { ctrl: true }, null))).toBeNull();
  });

  it("installed with a field history: Z and Y in a field go to it and are taken; the document's undo is not called", () => {
    const h = handlers();
    const calls: string[] = [];
    const remove = installShortcuts(window, h, {
      undo: (f) => (calls.push(`undo ${(f as Element).tagName}`), true),
      redo: (f) => (calls.push(`redo ${(f as Element).tagName}`), true),
    });
    const area = document.body.appendChild(document.createElement('textarea'));
    const keys = [
      new KeyboardEvent('keydown', { key: 'я', code: 'KeyZ', ctrlKey: true, bubbles: true, cancelable: true }),
      new KeyboardEvent('keydown', { key: 'Z', code: 'KeyZ', ctrlKey: true, shiftKey: true, bubbles: true, cancelable: true }),
    ];
    for (const k of keys) area.dispatchEvent(k);
    expect(keys.map((k) => k.defaultPrevented)).toEqual([true, true]);
    expect(calls).toEqual(['undo TEXTAREA', 'redo TEXTAREA']);
    expect([h.undo, h.redo].every((f) => f.mock.calls.length === 0)).toBe(true);
    // Outside a field Ctrl+Z is the document's undo.
    document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'z', code: 'KeyZ', ctrlKey: true, bubbles: true, cancelable: true }));
    expect(h.undo).toHaveBeenCalledTimes(1);
    remove();
    area.remove();
  });
});

describe('wheel shortcuts', () => {
  it.each([
    [-120, true, [1]],
    [3, true, [-1]],
    [0, true, null],
  ])('Ctrl+wheel %d', (deltaY, taken, zoomArg) => {
    const zoom = vi.fn();
    expect(runShortcutWheel({ ctrlKey: true, metaKey: false, deltaY }, zoom)).toBe(taken);
    expect(zoom.mock.calls).toEqual(zoomArg ? [zoomArg] : []);
  });

  it('a wheel without Ctrl or Command scrolls as usual', () => {
    const zoom = vi.fn();
    expect(runShortcutWheel({ ctrlKey: false, metaKey: false, deltaY: -100 }, zoom)).toBe(false);
    expect(zoom).not.toHaveBeenCalled();
  });

  it('each event is one step, with nothing accumulated', () => {
    const h = handlers();
    const remove = installShortcuts(window, h);
    for (let i = 0; i < 3; i++) {
      const e = new WheelEvent('wheel', { deltaY: -1, metaKey: true, cancelable: true });
      window.dispatchEvent(e);
      expect(e.defaultPrevented).toBe(true);
    }
    expect(h.zoom.mock.calls).toEqual([[1], [1], [1]]);
    remove();
  });
});
