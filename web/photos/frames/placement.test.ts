import { describe, expect, it } from 'vitest';
import { clampFramesPanelRect, defaultFramesPanelRect, dockedRect, heightFollowingWidth, marksBoxInView, widestFittingPanel } from './placement';

describe('frames panel placement', () => {
  it.each([
    [{ w: 1280, h: 800 }, { x: 210, y: 64, w: 860 }],
    [{ w: 900, h: 600 }, { x: 99, y: 48, w: 702 }],
    [{ w: 300, h: 100 }, { x: 12, y: 12, w: 360 }],
  ])('default in %j', (win, rect) => {
    const r = defaultFramesPanelRect(win);
    expect(r.x).toBeCloseTo(rect.x, 9);
    expect(r.y).toBeCloseTo(rect.y, 9);
    expect(r.w).toBeCloseTo(rect.w, 9);
  });

  const win = { w: 1280, h: 800 };
  it.each([
    ['narrower than 360', { x: 100, y: 100, w: 200 }, { x: 100, y: 100, w: 360 }],
    ['wider than the window', { x: 0, y: 100, w: 5000 }, { x: 12, y: 100, w: 1256 }],
    ['above the top', { x: 100, y: -50, w: 400 }, { x: 100, y: 12, w: 400 }],
    ['below the bottom', { x: 100, y: 900, w: 400 }, { x: 100, y: 680, w: 400 }],
    ['past the right edge', { x: 1200, y: 100, w: 400 }, { x: 868, y: 100, w: 400 }],
  ])('clamps a rectangle %s', (_n, rect, out) => {
    expect(clampFramesPanelRect(rect, win)).toEqual(out);
  });

  // The panel's height is `fixed` plus what follows its width; its bottom must stay inside the window.
  it.each([
    ['a 1280 × 800 window, from the default top', { w: 1280, h: 800 }, 160, null, 800 - 12 - 64],
    ['a 1280 × 800 window, the panel lower down', { w: 1280, h: 800 }, 160, 200, 800 - 12 - 200],
    ['a panel above the default top still counts from there', { w: 1280, h: 800 }, 160, 12, 800 - 12 - 64],
    ['the smallest window, with the hint bar', { w: 900, h: 600 }, 200, null, 600 - 12 - 48],
  ])('the widest panel in %s is the widest that fits', (_n, win, fixed, top, room) => {
    const w = widestFittingPanel(fixed, top, win);
    expect(fixed + heightFollowingWidth(w)).toBeLessThanOrEqual(room);
    expect(fixed + heightFollowingWidth(w + 1)).toBeGreaterThan(room);
  });

  it('the widest panel is never narrower than the least width', () => {
    expect(widestFittingPanel(500, null, { w: 900, h: 600 })).toBe(360);
  });

  it('docks', () => {
    expect(dockedRect({ x: 210, y: 64, w: 860 }, 'right', win)).toEqual({ x: 408, y: 64, w: 860 });
    expect(dockedRect({ x: 210, y: 64, w: 860 }, 'left', win)).toEqual({ x: 12, y: 64, w: 860 });
  });

  it.each([
    ['16:9', { w: 1920, h: 1080 }, { left: 0, top: 0, width: 1, height: 1 }],
    ['unknown', null, { left: 0, top: 0, width: 1, height: 1 }],
    // 4:3 contained in 16:9 is 0.75 of the width; its 16:9 band is 0.75 × 0.75 of the height.
    ['4:3', { w: 4000, h: 3000 }, { left: 0.125, top: 0.125, width: 0.75, height: 0.75 }],
    // 32:9 contained is half the height; its 16:9 middle is half the width.
    ['32:9', { w: 3200, h: 900 }, { left: 0.25, top: 0.25, width: 0.5, height: 0.5 }],
  ])('marks of a %s picture lie over its centred 16:9 part', (_n, natural, box) => {
    const r = marksBoxInView(natural);
    expect(r.left).toBeCloseTo(box.left, 9);
    expect(r.top).toBeCloseTo(box.top, 9);
    expect(r.width).toBeCloseTo(box.width, 9);
    expect(r.height).toBeCloseTo(box.height, 9);
  });
});
