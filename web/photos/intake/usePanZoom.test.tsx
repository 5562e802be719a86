// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, renderHook } from '@testing-library/react';
import { clampTransform, fitTransform, usePanZoom, type BoxSize, type PanZoomOptions } from './usePanZoom';
import { CropDialog } from './CropDialog';

afterEach(cleanup);

function box(w: number, h: number, left = 0, top = 0) {
  const el = document.createElement('div');
  el.getBoundingClientRect = () => ({ width: w, height: h, left, top, x: left, y: top, right: left + w, bottom: top + h, toJSON: () => ({}) });
  return el;
}

const photo = { w: 4000, h: 3000 };
const cover: PanZoomOptions = { image: photo, min: 'cover' };

describe('pan and zoom sums', () => {
  it('covers 840 × 472.5 at 0.21, centred', () => {
    expect(fitTransform({ w: 840, h: 472.5 }, cover)).toEqual({ s: 0.21, ox: 0, oy: (472.5 - 630) / 2 });
  });

  it.each<[string, BoxSize, PanZoomOptions, { s: number; ox: number; oy: number }, { s: number; ox: number; oy: number }]>([
    ['scale above the largest', { w: 840, h: 472.5 }, cover, { s: 5, ox: 0, oy: 0 }, { s: 1.68, ox: 0, oy: 0 }],
    ['scale below the smallest', { w: 840, h: 472.5 }, cover, { s: 0.1, ox: 0, oy: 0 }, { s: 0.21, ox: 0, oy: 0 }],
    ['cover: pan stops at the left edge', { w: 840, h: 472.5 }, cover, { s: 0.42, ox: 50, oy: -100 }, { s: 0.42, ox: 0, oy: -100 }],
    ['cover: pan stops at the bottom edge', { w: 840, h: 472.5 }, cover, { s: 0.42, ox: -900, oy: -2000 }, { s: 0.42, ox: -840, oy: 472.5 - 1260 }],
    ['contain at the fit stays centred', { w: 800, h: 450 }, { image: photo, min: 'contain' }, { s: 0.15, ox: 90, oy: 30 }, { s: 0.15, ox: 100, oy: 0 }],
  ])('%s', (_n, view, opts, t, out) => {
    const r = clampTransform(view, t, opts);
    expect(r.s).toBeCloseTo(out.s, 9);
    expect(r.ox).toBeCloseTo(out.ox, 9);
    expect(r.oy).toBeCloseTo(out.oy, 9);
  });
});

describe('usePanZoom', () => {
  function mount(opts: PanZoomOptions, el: HTMLElement | null) {
    const ref = { current: el };
    return renderHook(() => usePanZoom(ref, opts));
  }

  it('nothing is known before a box exists', () => {
    const { result } = mount(cover, null);
    expect(result.current.t).toBeNull();
    expect(result.current.isAtMin).toBe(false);
    act(() => result.current.zoomBy(2));
    expect(result.current.t).toBeNull();
  });

  it('the wheel zooms about the pointer and stops at the limits', () => {
    const { result } = mount(cover, box(840, 472.5, 100, 50));
    expect(result.current.t?.s).toBeCloseTo(0.21, 9);
    expect(result.current.isAtMin).toBe(true);
    const wheel = (deltaY: number) => act(() => result.current.onWheel({ clientX: 100, clientY: 50, deltaY, preventDefault: vi.fn() }));
    wheel(100);
    expect(result.current.t?.s).toBeCloseTo(0.21, 9);
    wheel(-100);
    expect(result.current.t?.s).toBeCloseTo(0.21 * Math.exp(0.15), 9);
    // The corner under the pointer stays put.
    expect(result.current.t?.ox).toBeCloseTo(0, 9);
    for (let i = 0; i < 40; i++) wheel(-100);
    const top = result.current.t!;
    expect(top.s).toBeCloseTo(1.68, 9);
    wheel(-100);
    expect(result.current.t).toEqual(top);
    act(() => result.current.reset());
    expect(result.current.isAtMin).toBe(true);
  });

  it('a drag pans within the edges', () => {
    const { result } = mount(cover, box(840, 472.5));
    act(() => result.current.zoomBy(2));
    const before = result.current.t!;
    act(() => result.current.onPointerDown({ clientX: 10, clientY: 10 }));
    expect(result.current.dragging).toBe(true);
    act(() => result.current.onPointerMove({ clientX: 30, clientY: 0 }));
    expect(result.current.t!.ox).toBeCloseTo(before.ox + 20, 9);
    expect(result.current.t!.oy).toBeCloseTo(before.oy - 10, 9);
    act(() => result.current.onPointerMove({ clientX: 5000, clientY: 5000 }));
    expect(result.current.t).toMatchObject({ ox: 0, oy: 0 });
    act(() => result.current.onPointerUp());
    expect(result.current.dragging).toBe(false);
    act(() => result.current.onPointerMove({ clientX: 0, clientY: 0 }));
    expect(result.current.t).toMatchObject({ ox: 0, oy: 0 });
  });

  it('remeasure keeps the zoom over the fit and centres again', () => {
    const el = box(800, 450);
    const { result } = mount({ image: photo, min: 'contain' }, el);
    act(() => result.current.zoomBy(2));
    const s1 = result.current.t!.s;
    el.getBoundingClientRect = box(400, 225).getBoundingClientRect;
    act(() => result.current.remeasure());
    expect(result.current.view).toEqual({ w: 400, h: 225 });
    expect(result.current.t!.s).toBeCloseTo(s1 / 2, 9);
    expect(result.current.t!.ox).toBeCloseTo((400 - 4000 * (s1 / 2)) / 2, 9);
  });
});

describe('CropDialog', () => {
  const image = { bitmap: document.createElement('canvas'), width: 4000, height: 3000 };
  it('Enter applies the frame window in picture pixels; Escape cancels', () => {
    const onApply = vi.fn();
    const onCancel = vi.fn();
    const proto = HTMLElement.prototype.getBoundingClientRect;
    HTMLElement.prototype.getBoundingClientRect = box(840, 472.5).getBoundingClientRect;
    try {
      render(<CropDialog image={image} onApply={onApply} onCancel={onCancel} />);
    } finally {
      HTMLElement.prototype.getBoundingClientRect = proto;
    }
    fireEvent.keyDown(window, { key: 'Enter' });
    expect(onApply).toHaveBeenCalledTimes(1);
    const r = onApply.mock.calls[0][0];
    expect(r.x).toBeCloseTo(0, 9);
    expect(r.y).toBeCloseTo(375, 9);
    expect(r.width).toBeCloseTo(4000, 9);
    expect(r.height).toBeCloseTo(2250, 9);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it('Enter before the frame is measured does nothing', () => {
    const onApply = vi.fn();
    render(<CropDialog image={image} onApply={onApply} onCancel={() => undefined} />);
    // jsdom lays out nothing: every box is 0 × 0, which is no measurement.
    fireEvent.keyDown(window, { key: 'Enter' });
    expect(onApply).not.toHaveBeenCalled();
  });
});
