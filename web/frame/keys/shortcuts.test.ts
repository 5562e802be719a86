// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { installShortcuts, runShortcutKey, runShortcutWheel, shortcutForKey, type ShortcutHandlers } from './shortcuts';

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
