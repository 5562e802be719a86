// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { useState } from 'react';
import { EMPTY_FAVORITES } from '../../document';
import { commitOpenEdits } from '../../frame/store';
import { TILE_GAP, TILE_PADDING } from '../../styles/tokens';
import { ROW_NUMBER_WIDTH } from '../layout/tileLayout';
import type { ColumnDef, TileCell } from '../types';
import { TileGrid } from '../tileGrid/TileGrid';
import { copyCell, gridDropTarget, isCellBlank, isCellDraggable } from '../tileGrid/gridLogic';
import { usePressDrag, type PressDrag } from './usePressDrag';

let under: Element | null = null;
beforeEach(() => {
  vi.useFakeTimers();
  under = null;
  document.elementFromPoint = () => under;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('usePressDrag', () => {
  let api: PressDrag<string, string>;
  const drops: string[] = [];
  function Probe({ canStart }: { canStart?: (s: string) => boolean }) {
    api = usePressDrag<string, string>({
      canStart,
      resolveTarget: (el) => el?.getAttribute('data-target') ?? null,
      onDrop: (s, t) => drops.push(`${s}→${t}`),
    });
    return <div data-testid="src">{api.drag ? 'dragging' : 'idle'}</div>;
  }
  const press = (init: Partial<PointerEventInit> = {}) => {
    const el = document.querySelector('[data-testid="src"]')!;
    act(() => api.beginPress({ button: 0, clientX: 100, clientY: 100, altKey: false, ...init } as never, 'S', el));
  };
  const target = Object.assign(document.createElement('div'), {});
  target.setAttribute('data-target', 'T');

  beforeEach(() => {
    drops.length = 0;
  });

  it.each([
    [200, false],
    [259, false],
    [260, true],
  ])('a press held %i ms still starts a drag: %s', (ms, starts) => {
    render(<Probe />);
    press();
    act(() => vi.advanceTimersByTime(ms));
    expect(!!api.drag).toBe(starts);
    expect(document.body.classList.contains('qvn-dragging')).toBe(starts);
    act(() => api.cancel());
  });

  it('a press released before the hold is an ordinary click', () => {
    render(<Probe />);
    press();
    act(() => vi.advanceTimersByTime(200));
    fireEvent.pointerUp(window);
    act(() => vi.advanceTimersByTime(500));
    expect(api.drag).toBeNull();
    expect(api.eatClick()).toBe(false);
  });

  it.each([
    [12, 0, true],
    [13, 0, false],
    [0, -13, false],
    [12, 12, true],
  ])('moving (%i, %i) px during the hold keeps the press: %s', (dx, dy, starts) => {
    render(<Probe />);
    press();
    fireEvent.pointerMove(window, { clientX: 100 + dx, clientY: 100 + dy });
    act(() => vi.advanceTimersByTime(300));
    expect(!!api.drag).toBe(starts);
    act(() => api.cancel());
  });

  it('Alt starts at once; only the primary button; canStart may refuse', () => {
    render(<Probe />);
    press({ button: 2 });
    act(() => vi.advanceTimersByTime(300));
    expect(api.drag).toBeNull();
    press({ altKey: true });
    expect(api.drag).toMatchObject({ source: 'S', x: 100, y: 100, scale: 1, over: null });
    act(() => api.cancel());
    cleanup();
    render(<Probe canStart={() => false} />);
    press({ altKey: true });
    expect(api.drag).toBeNull();
  });

  it('a release over a target drops and eats clicks for 250 ms; over nothing it still eats them', () => {
    render(<Probe />);
    press({ altKey: true });
    under = target;
    fireEvent.pointerMove(window, { clientX: 150, clientY: 160 });
    expect(api.drag).toMatchObject({ x: 150, y: 160, over: 'T' });
    fireEvent.pointerUp(window);
    expect(drops).toEqual(['S→T']);
    expect(document.body.classList.contains('qvn-dragging')).toBe(false);
    expect(api.eatClick()).toBe(true);
    act(() => vi.advanceTimersByTime(249));
    expect(api.eatClick()).toBe(true);
    act(() => vi.advanceTimersByTime(2));
    expect(api.eatClick()).toBe(false);
    press({ altKey: true });
    under = null;
    fireEvent.pointerMove(window, { clientX: 1, clientY: 1 });
    fireEvent.pointerUp(window);
    expect(drops).toEqual(['S→T']);
    expect(api.eatClick()).toBe(true);
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(window, { key: 'Escape' })],
    ['window blur', () => fireEvent.blur(window)],
    ['pointer cancel', () => fireEvent.pointerCancel(window)],
  ])('%s ends the drag with no drop and eats no click', (_n, end) => {
    render(<Probe />);
    press({ altKey: true });
    under = target;
    fireEvent.pointerMove(window, { clientX: 150, clientY: 160 });
    act(end);
    expect(api.drag).toBeNull();
    fireEvent.pointerUp(window);
    expect(drops).toEqual([]);
    expect(api.eatClick()).toBe(false);
    expect(document.body.classList.contains('qvn-dragging')).toBe(false);
  });

  it('unmounting during a drag leaves no body class', () => {
    const view = render(<Probe />);
    press({ altKey: true });
    view.unmount();
    expect(document.body.classList.contains('qvn-dragging')).toBe(false);
  });
});

interface Row {
  type: string;
  brand: string;
  gel: string;
}
const cols: ColumnDef<Row>[] = [
  { key: 'type', label: 'TYPE', get: (r) => r.type, set: (r, v) => ({ ...r, type: v }) },
  { key: 'brand', label: 'BRAND', get: (r) => r.brand, set: (r, v) => ({ ...r, brand: v }) },
  { key: 'gel', label: 'GEL', get: (r) => r.gel, set: (r, v) => ({ ...r, gel: v }) },
  { key: 'shown', label: 'SHOWN', get: (r) => r.type },
];
const cells: TileCell<Row>[] = [
  { key: 'kind', fields: [{ col: 'type' }, { col: 'brand' }, { col: 'shown' }] },
  { key: 'gel', label: 'GEL', fields: [{ col: 'gel' }], clear: (r) => ({ ...r, gel: 'cleared' }) },
  { key: 'own', fields: [{ col: 'gel' }], copy: (s, t) => ({ ...t, gel: `${s.gel}!` }) },
  { key: 'photo', render: () => 'photo' },
  { key: 'num', noDrag: true, fields: [{ col: 'type' }] },
];

describe('drag copy rules', () => {
  const rows: Row[] = [
    { type: ' Spot ', brand: '', gel: '' },
    { type: 'Wash', brand: 'Acme', gel: 'L201' },
  ];

  it('knows which cells drag and which are blank', () => {
    expect(cells.map(isCellDraggable)).toEqual([true, true, true, false, false]);
    expect(isCellBlank(cells[1], cols, rows[0])).toBe(true);
    expect(isCellBlank(cells[0], cols, rows[0])).toBe(false);
    expect(isCellBlank({ key: 'x', fields: [{ col: 'missing' }] }, cols, rows[0])).toBe(true);
  });

  it('a half-empty source copies its filled, trimmed fields and leaves the rest', () => {
    expect(copyCell(rows, cells, cols, 0, 1, 'kind')![1]).toEqual({ type: 'Spot', brand: 'Acme', gel: 'L201' });
  });

  it('a blank source clears the target: by clear, else every settable field', () => {
    expect(copyCell(rows, cells, cols, 0, 1, 'gel')![1].gel).toBe('cleared');
    const noClear = [{ key: 'g', fields: [{ col: 'gel' }, { col: 'brand' }, { col: 'missing' }] }];
    expect(copyCell(rows, noClear, cols, 0, 1, 'g')![1]).toEqual({ type: 'Wash', brand: '', gel: '' });
  });

  it('uses copy when the cell has one; an unknown cell copies nothing', () => {
    expect(copyCell(rows, cells, cols, 1, 0, 'own')![0].gel).toBe('L201!');
    expect(copyCell(rows, cells, cols, 1, 0, 'none')).toBeNull();
  });

  it('stores a copy of an equal value when set builds a new row, nothing for an untouched row', () => {
    const same: Row[] = [rows[1], { ...rows[1] }];
    expect(copyCell(same, cells, cols, 0, 1, 'gel')).not.toBeNull();
    const untouched = [{ key: 'v', fields: [{ col: 'shown' }] }];
    expect(copyCell(rows, untouched, cols, 1, 0, 'v')).toBeNull();
  });

  it('a target is the same cell key in another row', () => {
    const el = document.createElement('div');
    el.innerHTML = '<div data-qvn-cell="gel" data-qvn-row="3"><span>x</span></div><div data-qvn-cell="kind" data-qvn-row="4"></div>';
    const span = el.querySelector('span')!;
    expect(gridDropTarget(span, { row: 1, cellKey: 'gel' })).toBe(3);
    expect(gridDropTarget(span, { row: 3, cellKey: 'gel' })).toBeNull();
    expect(gridDropTarget(el.children[1], { row: 1, cellKey: 'gel' })).toBeNull();
    expect(gridDropTarget(null, { row: 1, cellKey: 'gel' })).toBeNull();
  });
});

describe('drag in the grid', () => {
  let changes: Row[][];
  let setRowsOutside: (rows: Row[]) => void = () => {};
  function Grid({ initial, selected = new Set() }: { initial: Row[]; selected?: ReadonlySet<number> }) {
    const [rows, setRows] = useState(initial);
    setRowsOutside = setRows;
    return (
      <TileGrid<Row>
        rows={rows}
        columns={cols}
        layout={cells.slice(0, 2)}
        visibleIndices={rows.map((_, i) => i)}
        onRowsChange={(next) => {
          changes.push(next);
          setRows(next);
        }}
        selected={selected}
        onSelectedChange={() => {}}
        accent="var(--edit-tx)"
        favorites={EMPTY_FAVORITES}
        updateFavorites={() => {}}
      />
    );
  }
  const cell = (row: number, key: string) => document.querySelector<HTMLElement>(`.qvn-cell[data-qvn-row="${row}"][data-qvn-cell="${key}"]`)!;
  /** The frame after a drop is painted: the drop reaches the list then. */
  const paint = () => act(() => vi.advanceTimersByTime(40));
  const layer = () => document.querySelector<HTMLElement>('.qvn-tile-grid > .qvn-drag-veils')!;
  const veiled = (row: number) => (layer().getAttribute('data-qvn-veils') ?? '').split(' ').includes(String(row));
  const dimmedBy = (row: number) => (layer().style.visibility === 'visible' && veiled(row) ? layer().getAttribute('data-qvn-dim') : null);
  /** The layer's background layers, one per veil: image, position and size. */
  const veils = () => {
    // Commas outside parentheses part the layers.
    const split = (v: string) => {
      const out = [''];
      let depth = 0;
      for (const ch of v) {
        depth += ch === '(' ? 1 : ch === ')' ? -1 : 0;
        if (ch === ',' && depth === 0) out.push('');
        else out[out.length - 1] += ch;
      }
      return out.map((x) => x.trim());
    };
    const st = layer().style;
    const images = split(st.backgroundImage);
    const positions = split(st.backgroundPosition);
    const sizes = split(st.backgroundSize);
    return images.map((image, i) => ({ image, position: positions[i], size: sizes[i] }));
  };
  const place = (el: HTMLElement, left: number, width: number) => {
    Object.defineProperty(el, 'offsetLeft', { configurable: true, value: left });
    Object.defineProperty(el, 'offsetWidth', { configurable: true, value: width });
  };
  const initial: Row[] = [
    { type: 'Spot', brand: 'Acme', gel: '' },
    { type: 'Wash', brand: '', gel: 'L201' },
    { type: 'Par', brand: '', gel: 'L106' },
  ];
  beforeEach(() => {
    changes = [];
  });

  function dragTo(from: HTMLElement, to: HTMLElement) {
    fireEvent.pointerDown(from, { button: 0, clientX: 5, clientY: 5 });
    act(() => vi.advanceTimersByTime(300));
    under = to;
    fireEvent.pointerMove(window, { clientX: 50, clientY: 90 });
  }

  it('holding and dropping copies in one change; the click after it is eaten', () => {
    render(<Grid initial={initial} />);
    dragTo(cell(0, 'kind'), cell(2, 'kind'));
    expect(document.querySelector('.qvn-drag-label')!.textContent).toBe('→ 3');
    expect(cell(0, 'kind').style.opacity).toBe('0.4');
    // The other columns are dimmed by the tiles' veils, not by drawing every row again.
    expect(dimmedBy(0)).toBe('kind');
    expect(dimmedBy(1)).toBe('kind');
    expect(veils()).toHaveLength(3);
    expect(veils()[1].image).toContain('var(--tile-bg)');
    fireEvent.pointerUp(window);
    expect(dimmedBy(1)).toBeNull();
    expect(cell(0, 'kind').style.opacity).toBe('');
    // Drawn at once; handed to the list once that frame is painted.
    expect(cell(2, 'kind').textContent).toContain('Spot');
    expect(changes).toHaveLength(0);
    paint();
    expect(changes).toHaveLength(1);
    expect(changes[0][2]).toEqual({ type: 'Spot', brand: 'Acme', gel: 'L106' });
    expect(document.querySelector('.qvn-drag-ghost')).toBeNull();
    fireEvent.click(cell(2, 'kind').querySelector('.qvn-field')!);
    expect(document.querySelector('.qvn-cell-editor')).toBeNull();
  });

  it('a drag lays one cover over the window and dims only the tiles on screen, then takes both away', () => {
    render(<Grid initial={initial} />);
    const tiles = [...document.querySelectorAll<HTMLElement>('.qvn-tile')];
    let thirdTop = 5000;
    tiles.forEach((tile, i) => {
      tile.getBoundingClientRect = () => {
        const top = i === 2 ? thirdTop : i * 60;
        return { top, bottom: top + 50, left: 0, right: 800, width: 800, height: 50, x: 0, y: top, toJSON: () => ({}) };
      };
    });
    dragTo(cell(0, 'kind'), cell(1, 'kind'));
    expect(document.querySelectorAll('.qvn-drag-cover')).toHaveLength(1);
    expect(getComputedStyle(document.querySelector('.qvn-drag-cover')!).cursor).toBe('grabbing');
    expect(dimmedBy(1)).toBe('kind');
    expect(dimmedBy(2)).toBeNull();
    // Scrolled into view during the drag: dimmed like the rest.
    thirdTop = 120;
    fireEvent.scroll(window);
    expect(dimmedBy(2)).toBe('kind');
    expect(veils()).toHaveLength(3);
    expect(veils()[2].image).toBe(veils()[1].image);
    fireEvent.pointerUp(window);
    paint();
    expect(changes).toHaveLength(1);
    // The cover stays for the next drag but lets every press through.
    expect(document.querySelectorAll('.qvn-drag-cover')).toHaveLength(1);
    expect(getComputedStyle(document.querySelector('.qvn-drag-cover')!).pointerEvents).toBe('none');
    expect(getComputedStyle(document.querySelector('.qvn-drag-cover')!).cursor).not.toBe('grabbing');
    expect(document.querySelectorAll('[data-qvn-dim]')).toHaveLength(0);
  });

  it("the veil leaves the dragged column clear, half a gap into each side", () => {
    render(<Grid initial={initial} />);
    for (const row of [0, 1, 2]) {
      const tile = document.querySelector<HTMLElement>(`.qvn-tile[data-qvn-tile="${row}"]`)!;
      place(tile, 12, 800);
      Object.defineProperty(tile, 'offsetTop', { configurable: true, value: 74 * row });
      Object.defineProperty(tile, 'offsetHeight', { configurable: true, value: 72 });
      place(cell(row, 'gel'), 231, 160);
    }
    dragTo(cell(0, 'gel'), cell(2, 'gel'));
    // Over the cells only: past the row number, inside the padding and the rounded corners.
    const v = veils()[2];
    expect(v.position).toBe(`${12 + TILE_PADDING + ROW_NUMBER_WIDTH}px ${148 + 3}px`);
    expect(v.size).toBe(`${800 - 2 * TILE_PADDING - ROW_NUMBER_WIDTH}px 68px`);
    // The tile's colour at 72 %, so the cells under it show as at 28 %; clear over the column.
    const colour = 'color-mix(in srgb, var(--tile-bg) 72%, transparent)';
    const band = `${231 - TILE_PADDING - ROW_NUMBER_WIDTH - TILE_GAP / 2}px`;
    const end = `${231 - TILE_PADDING - ROW_NUMBER_WIDTH + 160 + TILE_GAP / 2}px`;
    expect(v.image).toBe(`linear-gradient(to right, ${colour} ${band}, transparent ${band} ${end}, ${colour} ${end})`);
    expect(cell(0, 'gel').style.opacity).toBe('0.4');
    fireEvent.pointerUp(window);
  });

  it("a selected row's veil takes the selected colour", () => {
    render(<Grid initial={initial} selected={new Set([1])} />);
    dragTo(cell(0, 'gel'), cell(2, 'gel'));
    expect(veils()[1].image).toContain('color-mix(in srgb, var(--row-sel) 72%, transparent)');
    expect(veils()[2].image).toContain('color-mix(in srgb, var(--tile-bg) 72%, transparent)');
    fireEvent.pointerUp(window);
    expect(layer().style.visibility).toBe('hidden');
    // A second drag lays its own veils, one per tile.
    dragTo(cell(1, 'kind'), cell(2, 'kind'));
    expect(veils()).toHaveLength(3);
    fireEvent.pointerUp(window);
  });

  it('a blank source shows CLEAR n in the cancel tint and clears', () => {
    render(<Grid initial={initial} />);
    dragTo(cell(0, 'gel'), cell(1, 'gel'));
    const label = document.querySelector<HTMLElement>('.qvn-drag-label')!;
    expect(label.textContent).toBe('CLEAR 2');
    expect(label.style.color).toBe('var(--cancel-tx)');
    fireEvent.pointerUp(window);
    paint();
    expect(changes[0][1].gel).toBe('cleared');
  });

  it.each([
    ['a key', () => fireEvent.keyDown(window, { key: 'z', ctrlKey: true })],
    ['a press', () => fireEvent.pointerDown(document.body, { button: 0 })],
    ['the window losing the focus', () => fireEvent.blur(window)],
    ['a document command', () => commitOpenEdits()],
    ['leaving the grid', () => cleanup()],
  ])('%s before the frame hands the drop on first, once', (_, before) => {
    render(<Grid initial={initial} />);
    dragTo(cell(0, 'kind'), cell(2, 'kind'));
    fireEvent.pointerUp(window);
    expect(changes).toHaveLength(0);
    act(() => before());
    expect(changes).toHaveLength(1);
    expect(changes[0][2]).toEqual({ type: 'Spot', brand: 'Acme', gel: 'L106' });
    paint();
    expect(changes).toHaveLength(1);
  });

  it('a list changed before the frame gets the drop made again on it', () => {
    render(<Grid initial={initial} />);
    dragTo(cell(0, 'kind'), cell(2, 'kind'));
    fireEvent.pointerUp(window);
    act(() => setRowsOutside([initial[0], { ...initial[1], gel: 'L999' }, initial[2]]));
    paint();
    expect(changes).toHaveLength(1);
    expect(changes[0][1].gel).toBe('L999');
    expect(changes[0][2]).toEqual({ type: 'Spot', brand: 'Acme', gel: 'L106' });
  });

  it('Escape copies nothing and the next click opens the field', () => {
    render(<Grid initial={initial} />);
    dragTo(cell(0, 'kind'), cell(2, 'kind'));
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.pointerUp(window);
    expect(changes).toEqual([]);
    fireEvent.click(cell(2, 'kind').querySelector('.qvn-field')!);
    expect(document.querySelector('.qvn-cell-editor')).not.toBeNull();
  });

  it('no drag starts while a field is edited', () => {
    render(<Grid initial={initial} />);
    fireEvent.click(cell(1, 'kind').querySelector('.qvn-field')!);
    fireEvent.pointerDown(cell(0, 'gel'), { button: 0, altKey: true });
    expect(document.querySelector('.qvn-drag-ghost')).toBeNull();
  });
});
