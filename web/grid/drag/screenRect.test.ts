// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { screenRect } from './screenRect';

function zoomed(zoom: number, rect: { left: number; top: number; width: number; height: number }, layout: [number, number]) {
  const outer = document.createElement('div');
  outer.style.setProperty('zoom', String(zoom));
  const el = document.createElement('div');
  outer.appendChild(el);
  document.body.appendChild(outer);
  el.getBoundingClientRect = () => ({ ...rect, right: 0, bottom: 0, x: rect.left, y: rect.top, toJSON: () => ({}) }) as DOMRect;
  Object.defineProperty(el, 'offsetWidth', { value: layout[0] });
  Object.defineProperty(el, 'offsetHeight', { value: layout[1] });
  return el;
}

describe('screenRect', () => {
  it('scales a rectangle given in the zoom’s own coordinates (WebKit)', () => {
    const el = zoomed(1.5, { left: 100, top: 40, width: 160, height: 62 }, [160, 62]);
    expect(screenRect(el)).toEqual({ left: 150, top: 60, width: 240, height: 93, layoutWidth: 160, layoutHeight: 62 });
  });

  it('takes a rectangle already in window pixels as it is', () => {
    const el = zoomed(1.5, { left: 150, top: 60, width: 240, height: 93 }, [160, 62]);
    expect(screenRect(el)).toMatchObject({ left: 150, width: 240 });
  });

  it('leaves an unzoomed element alone', () => {
    const el = zoomed(1, { left: 10, top: 20, width: 30, height: 40 }, [30, 40]);
    expect(screenRect(el)).toMatchObject({ left: 10, top: 20, width: 30, height: 40 });
  });
});
