// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { ChipGroup, chipStyle } from './ChipGroup';
import { FavoriteTiles } from './FavoriteTiles';
import { GoboImageContext, GoboThumb } from './GoboThumb';
import { PickerFrame } from './PickerFrame';
import { pickerStyles } from './styles';
import { useLivePreview } from './useLivePreview';

afterEach(cleanup);

function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe('GoboThumb', () => {
  it('shows only the answer to the latest code and keeps the old picture meanwhile', async () => {
    const asks = new Map<string, ReturnType<typeof deferred<string | null>>>();
    const source = (code: string) => {
      const d = deferred<string | null>();
      asks.set(code, d);
      return d.promise;
    };
    const view = render(
      <GoboImageContext.Provider value={source}>
        <GoboThumb code="A" />
      </GoboImageContext.Provider>,
    );
    const img = () => view.container.querySelector('img');
    expect(view.container.querySelector('[data-qvn-gobo-placeholder]')).not.toBeNull();
    await act(async () => asks.get('A')!.resolve('blob:a'));
    expect(img()!.getAttribute('src')).toBe('blob:a');
    expect(img()!.getAttribute('alt')).toBe('');

    view.rerender(
      <GoboImageContext.Provider value={source}>
        <GoboThumb code="B" />
      </GoboImageContext.Provider>,
    );
    view.rerender(
      <GoboImageContext.Provider value={source}>
        <GoboThumb code="C" />
      </GoboImageContext.Provider>,
    );
    expect(img()!.getAttribute('src')).toBe('blob:a');
    await act(async () => asks.get('C')!.resolve('blob:c'));
    await act(async () => asks.get('B')!.resolve('blob:b'));
    expect(img()!.getAttribute('src')).toBe('blob:c');
  });

  it('shows the placeholder for a code without a picture and after a failed load', async () => {
    const view = render(
      <GoboImageContext.Provider value={() => Promise.reject(new Error('gone'))}>
        <GoboThumb code="X" size={40} />
      </GoboImageContext.Provider>,
    );
    await act(async () => undefined);
    const ph = view.container.querySelector('[data-qvn-gobo-placeholder]') as HTMLElement;
    expect(ph.style.width).toBe('40px');
    expect(view.container.querySelector('img')).toBeNull();
  });

  it('finds the built-in catalogue picture of an empty code as none', async () => {
    const view = render(<GoboThumb code="" />);
    await act(async () => undefined);
    expect(view.container.querySelector('[data-qvn-gobo-placeholder]')).not.toBeNull();
  });
});

describe('useLivePreview', () => {
  it('pushes on mount, null before each later push, and null on close', () => {
    const calls: (string | null)[] = [];
    let bump = () => undefined as void;
    function Probe() {
      const [n, setN] = useState(0);
      bump = () => setN((x) => x + 1);
      useLivePreview((r: string | null) => calls.push(r), () => `row${n}`, [n]);
      return null;
    }
    const view = render(<Probe />);
    act(() => bump());
    view.unmount();
    expect(calls).toEqual(['row0', null, 'row1', null]);
  });
});

describe('PickerFrame', () => {
  it('offers ADD FAVORITE only when given, and APPLY only while valid', () => {
    const onApply = vi.fn();
    const view = render(<PickerFrame valid={false} onApply={onApply} onCancel={() => undefined} />);
    expect(screen.queryByText('ADD FAVORITE')).toBeNull();
    const apply = screen.getByText('APPLY') as HTMLButtonElement;
    expect(apply.disabled).toBe(true);
    expect(apply.title).toBe('Apply to the cell');
    view.rerender(<PickerFrame valid onApply={onApply} onCancel={() => undefined} onAddFav={() => undefined} />);
    fireEvent.click(screen.getByText('APPLY'));
    expect(onApply).toHaveBeenCalledTimes(1);
    expect(screen.getByText('ADD FAVORITE').title).toBe('Add the current selection to favorites');
  });
});

describe('ChipGroup and chipStyle', () => {
  it('counts only the chips present', () => {
    const show = false;
    const view = render(
      <ChipGroup one>
        <button>A</button>
        {show && <button>B</button>}
        <button>C</button>
      </ChipGroup>,
    );
    expect((view.container.firstChild as HTMLElement).style.gridTemplateColumns).toBe('repeat(2, minmax(0, 1fr))');
  });

  it('selected, dimmed, plain', () => {
    expect(chipStyle(true, true)).toMatchObject(pickerStyles.chipSel);
    expect(chipStyle(false, true).opacity).toBe(0.4);
    expect(chipStyle(false, false)).toBe(pickerStyles.chip);
  });
});

describe('FavoriteTiles', () => {
  it('says so when empty; a ✕ removes without picking', () => {
    const onPick = vi.fn();
    const onRemove = vi.fn();
    const view = render(<FavoriteTiles items={[]} getTile={() => ({ title: '' })} onPick={onPick} onRemove={onRemove} />);
    expect(screen.getByText('NO FAVORITES YET')).toBeTruthy();
    view.rerender(
      <FavoriteTiles
        items={[{ id: 'a', t: 'R27' }, { id: 'b', t: 'L201' }]}
        getTile={(e) => ({ title: e.t, sub: e.id === 'a' ? 'Medium Red' : '' })}
        onPick={onPick}
        onRemove={onRemove}
      />,
    );
    expect(screen.getByText('Medium Red')).toBeTruthy();
    fireEvent.click(screen.getAllByTitle('Remove from favorites')[1]);
    expect(onRemove).toHaveBeenCalledWith({ id: 'b', t: 'L201' });
    expect(onPick).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('R27'));
    expect(onPick).toHaveBeenCalledWith({ id: 'a', t: 'R27' });
  });
});
