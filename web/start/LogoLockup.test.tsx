// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/react';
import { LOGO_RAY_WIDTH, LogoLockup } from './LogoLockup';
import { SLOGAN_OUTLINE } from './sloganOutline';

let naturalWidth = 420;
let observers: ResizeObserverCallback[] = [];
beforeEach(() => {
  naturalWidth = 420;
  observers = [];
  vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockImplementation(function (this: HTMLElement) {
    return this.classList.contains('qvn-logo') ? naturalWidth : 0;
  });
  vi.stubGlobal(
    'ResizeObserver',
    class {
      constructor(cb: ResizeObserverCallback) {
        observers.push(cb);
      }
      observe() {}
      disconnect() {}
    },
  );
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  Reflect.deleteProperty(document, 'fonts');
});

const row = (c: HTMLElement) => c.querySelector<HTMLElement>('.qvn-logo')!;

describe('LogoLockup', () => {
  it('fits to the width from one measurement at 40 px, before it is seen', () => {
    const { container } = render(<LogoLockup animate={false} width={294} />);
    expect(row(container).style.fontSize).toBe(`${(40 * 294) / 420}px`);
    expect(row(container).style.width).toBe('294px');
    expect(row(container).style.visibility).toBe('visible');
    expect(row(container).className).not.toContain('vq-play');
  });

  it('plays only with animate, once measured; one box per letter carries its index', () => {
    const { container } = render(<LogoLockup animate width={294} />);
    expect(row(container).className).toContain('vq-play');
    const letters = container.querySelectorAll<HTMLElement>('.vq-name > span');
    expect([...letters].map((l) => l.textContent).join('')).toBe('QUORVANE');
    expect(letters[4].style.getPropertyValue('--i')).toBe('4');
    expect(row(container).getAttribute('aria-label')).toBe('QUORVANE');
    expect(container.querySelector('.vq-slogan path')!.getAttribute('d')).toBe(SLOGAN_OUTLINE);
    expect(LOGO_RAY_WIDTH).toBe(1.7959);
  });

  it('laid out nowhere (zero width) stays hidden and still, then fits on its first width', () => {
    naturalWidth = 0;
    const { container } = render(<LogoLockup animate width={294} />);
    expect(row(container).style.visibility).toBe('hidden');
    expect(row(container).className).not.toContain('vq-play');
    naturalWidth = 300;
    act(() => observers.forEach((cb) => cb([], {} as ResizeObserver)));
    expect(row(container).style.fontSize).toBe(`${(40 * 294) / 300}px`);
    expect(row(container).className).toContain('vq-play');
  });

  it('waits for its lettering face: never fitted in a fallback', async () => {
    let loaded!: () => void;
    const load = vi.fn(() => new Promise<void>((ok) => (loaded = ok)));
    Object.defineProperty(document, 'fonts', { configurable: true, value: { check: () => false, load } });
    const { container } = render(<LogoLockup animate={false} width={294} />);
    expect(load).toHaveBeenCalledWith('500 40px "Saira Condensed"');
    expect(row(container).style.visibility).toBe('hidden');
    naturalWidth = 350;
    await act(async () => loaded());
    expect(row(container).style.fontSize).toBe(`${(40 * 294) / 350}px`);
  });
});
