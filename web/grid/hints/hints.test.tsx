// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { DragDemo } from './DragDemo';
import { HintBar, splitHint } from './HintBar';

afterEach(cleanup);

describe('HintBar', () => {
  const text = 'HOLD A TILE — OR PRESS {kbd} — AND DRAG IT ONTO ANOTHER ROW TO COPY THE VALUE';
  it.each([
    [text, 'ALT', { before: 'HOLD A TILE — OR PRESS ', kbd: 'ALT', after: ' — AND DRAG IT ONTO ANOTHER ROW TO COPY THE VALUE' }],
    ['NO CAP HERE', 'ALT', { before: 'NO CAP HERE', kbd: null, after: '' }],
    [text, undefined, { before: text, kbd: null, after: '' }],
  ])('splits %j with %j', (t, k, parts) => {
    expect(splitHint(t, k)).toEqual(parts);
  });

  it('shows the key cap between the dashes; without onShowMe only GOT IT', () => {
    const onClose = vi.fn();
    const { container } = render(<HintBar accent="var(--edit-tx)" text={text} kbd="ALT" onClose={onClose} />);
    expect(container.querySelector('kbd')!.textContent).toBe('ALT');
    expect(screen.queryByText('SHOW ME')).toBeNull();
    fireEvent.click(screen.getByTitle('Hide this for good'));
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('shows SHOW ME when given', () => {
    const onShowMe = vi.fn();
    render(<HintBar accent="var(--edit-tx)" text="X" onShowMe={onShowMe} onClose={() => {}} />);
    fireEvent.click(screen.getByText('SHOW ME'));
    expect(onShowMe).toHaveBeenCalledOnce();
  });
});

describe('DragDemo', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    document.body.innerHTML =
      '<div id="a" data-qvn-row="0" data-qvn-cell="type"><span data-qvn-row="0">Spot</span></div><div data-qvn-row="1" data-qvn-cell="type">Wash</div>';
  });
  afterEach(() => vi.useRealTimers());

  it('flies a copy without ids and marks, then reports true at 1900 ms', () => {
    const onDone = vi.fn();
    render(<DragDemo from='[data-qvn-row="0"][data-qvn-cell]' to={(el) => `[data-qvn-row="1"][data-qvn-cell="${el.getAttribute('data-qvn-cell')}"]`} onDone={onDone} />);
    const host = document.querySelector<HTMLElement>('.qvn-drag-demo')!;
    expect(host.style.zIndex).toBe('390');
    expect(host.querySelector('[id], [data-qvn-row], [data-qvn-cell]')).toBeNull();
    expect(host.textContent).toBe('Spot');
    // The page's own look-ups still find only the real rows.
    expect(document.querySelectorAll('[data-qvn-cell]')).toHaveLength(2);
    act(() => vi.advanceTimersByTime(280));
    expect(host.style.transition).toContain('900ms');
    act(() => vi.advanceTimersByTime(1240));
    expect(host.style.opacity).toBe('0');
    expect(onDone).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(380));
    expect(onDone).toHaveBeenCalledWith(true);
  });

  it('reports false after 12 look-ups without a target', () => {
    const onDone = vi.fn();
    const query = vi.spyOn(document, 'querySelector');
    render(<DragDemo from='[data-qvn-row="0"][data-qvn-cell]' to='[data-qvn-row="1"][data-qvn-cell="gel"]' onDone={onDone} />);
    act(() => vi.advanceTimersByTime(90 * 10));
    expect(onDone).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(90));
    expect(onDone).toHaveBeenCalledWith(false);
    // Each look-up asks for the source and then the target.
    expect(query.mock.calls.filter((c) => String(c[0]).includes('gel'))).toHaveLength(12);
    query.mockRestore();
  });

  it('removed mid-flight leaves nothing on screen and calls nothing', () => {
    const onDone = vi.fn();
    const view = render(<DragDemo from="#a" to='[data-qvn-row="1"]' onDone={onDone} />);
    act(() => vi.advanceTimersByTime(600));
    view.unmount();
    expect(document.querySelector('.qvn-drag-demo')).toBeNull();
    act(() => vi.advanceTimersByTime(3000));
    expect(onDone).not.toHaveBeenCalled();
  });
});
