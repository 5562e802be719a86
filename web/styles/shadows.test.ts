// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { borderImage, shadowClass, SHADOWS, shadowClassName, shadowSlices, wholeShadowKind } from './shadows';

describe('shadow slices', () => {
  it.each([
    // A key: the blur ends 3 sigma out, one pixel lower below than above.
    ['key on radius 6', SHADOWS.key, { radius: 6 }, [4, 5, 6, 5], [11, 10, 9, 10]],
    // A glow pulled in by its negative spread reaches only 8 px above its bar.
    ['bar glow down', SHADOWS.barDown, { radius: 7, border: 0 }, [8, 20, 32, 20], [47, 35, 23, 35]],
    ['bar glow up', SHADOWS.barUp, { radius: 7, border: 0 }, [32, 20, 8, 20], [23, 35, 47, 35]],
    // The corner pieces never stop short of the element's own corner.
    ['key on radius 16', SHADOWS.key, { radius: 16 }, [4, 5, 6, 5], [21, 20, 19, 20]],
  ] as const)('%s', (_, spec, box, outset, inset) => {
    const s = shadowSlices(spec, box);
    expect(s.outset).toEqual(outset);
    expect(s.inset).toEqual(inset);
    expect(s.width).toBe(inset[1] + inset[3] + 2);
  });

  it('fits a bar too low for its corner pieces to its exact height', () => {
    const s = shadowSlices(SHADOWS.barDown, { radius: 7, border: 0, height: 40 });
    expect(s.inset[0] + s.inset[2]).toBe(40);
    expect(s.height).toBe(40);
  });

  it('follows a zoom: lengths scale, the blur ends as far out in proportion', () => {
    const one = shadowSlices(SHADOWS.popup, { radius: 10, border: 0 });
    const two = shadowSlices(SHADOWS.popup, { radius: 10, border: 0, zoom: 2 });
    expect(one.outset).toEqual([60, 72, 84, 72]);
    expect(two.outset).toEqual([120, 144, 168, 144]);
  });

  it('slices the picture in device pixels and lays it out in CSS pixels', () => {
    const s = shadowSlices(SHADOWS.key, { radius: 6 });
    expect(borderImage('data:x', s, 2)).toBe('url(data:x) 30 30 30 30 / 15px 15px 15px 15px / 4px 5px 6px 5px');
  });

  it('names one class per shadow and box', () => {
    expect(shadowClassName('key', { radius: 4, border: [1, 1, 2, 1] })).toBe('qvn-shadow-key-r4-b1-1-2-1');
    expect(shadowClassName('popup', { radius: 10, border: 0, zoom: 1.1 })).toBe('qvn-shadow-popup-r10-b0-0-0-0-z110');
    expect(shadowClassName('barDown', { radius: 7, border: 0, height: 40 })).toBe('qvn-shadow-barDown-r7-b0-0-0-0-h40');
  });
});

describe('which shadows are drawn whole', () => {
  const element = (tag: string, classes: string, disabled = false) => {
    const el = document.createElement(tag);
    el.className = classes;
    if (disabled) el.setAttribute('disabled', '');
    return el;
  };
  // Pieces scaled by a zoom or fitted to one height would not look as a picture of the element's own size.
  it.each([
    ['a key', element('button', 'qvn-key'), { kind: 'qvn-key', border: [1, 1, 1, 1] }],
    ['a disabled key', element('button', 'qvn-key', true), null],
    ['a key without a shadow', element('button', 'qvn-key qvn-no-shadow'), null],
    ['a bar key', element('button', `qvn-key ${shadowClass('key', { radius: 4, border: [1, 1, 2, 1] })}`), { kind: 'qvn-shadow-key-r4-b1-1-2-1', border: [1, 1, 2, 1] }],
    ['a bar one key high', element('div', shadowClass('barDown', { radius: 7, border: 0, height: 40 })), null],
    ['a zoomed card', element('div', shadowClass('popup', { radius: 10, border: 0, zoom: 1.5 })), null],
    ['no shadow', element('div', 'qvn-cell'), null],
  ] as const)('%s', (_, el, kind) => {
    expect(wholeShadowKind(el)).toEqual(kind);
  });
});
