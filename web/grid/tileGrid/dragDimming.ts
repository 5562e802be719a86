import { useLayoutEffect, type CSSProperties, type RefObject } from 'react';
import { tileColors, TILE_GAP, TILE_PADDING } from '../../styles/tokens';
import { ROW_NUMBER_WIDTH } from '../layout/tileLayout';
import { SELECTED_TILE_BG } from './TileRow';
import { TILE_ATTR } from './useRowWindow';
import { OWN_LOOK_CLASS, OWN_SHADOW_CLASS, pictureWithout } from './tilePictures';

/** Set on the veil layer while a drag dims the grid; its value is the dragged cell's key. */
export const DRAG_DIM_ATTR = 'data-qvn-dim';
/** The row indices the veil layer covers, space-separated. */
export const VEIL_ROW_ATTR = 'data-qvn-veils';
export const VEIL_LAYER_CLASS = 'qvn-drag-veils';
const DRAG_DIM_OPACITY = 0.28;
const DRAG_SOURCE_OPACITY = '0.4';
/** The veil's clear band reaches halfway into the gaps beside the column, so the dragged cells' shadows stay clear too. */
const BAND_PAD = TILE_GAP / 2;

/**
 * The layer over the grid's tiles (under the bars held over the list) that
 * paints a veil per tile on screen while a drag runs, each one layer of its
 * background. It stays in the page and is shown and hidden: ending a drag
 * restyles this one element, with no layout and no layer made or taken away.
 */
export const veilLayerStyle: CSSProperties = { position: 'absolute', inset: 0, zIndex: 1, pointerEvents: 'none', visibility: 'hidden', backgroundRepeat: 'no-repeat' };

const veilColour = (colour: string) => `color-mix(in srgb, ${colour} ${Math.round((1 - DRAG_DIM_OPACITY) * 100)}%, transparent)`;
const VEIL_COLOURS = { plain: veilColour(tileColors.bg), selected: veilColour(SELECTED_TILE_BG) };

/**
 * A cell at 28 % over its tile is drawn as the tile's own colour at 72 % over
 * the cell: the same pixels, without a transparency layer per cell, which this
 * web view paints slowly. The veil leaves a clear band `from`–`to` px from its
 * left edge, over the dragged column.
 */
export function veilImage(colour: string, from: number, to: number): string {
  const a = `${Math.round(from * 100) / 100}px`;
  const b = `${Math.round(to * 100) / 100}px`;
  return `linear-gradient(to right, ${colour} ${a}, transparent ${a} ${b}, ${colour} ${b})`;
}

/** The product of the CSS zooms from `el` up: rectangles inside are measured in units that small. */
function zoomOf(el: Element): number {
  let zoom = 1;
  for (let e: Element | null = el; e; e = e.parentElement) zoom *= Number(getComputedStyle(e).zoom) || 1;
  return zoom;
}

/** The tiles of `grid` on screen, give or take half a screen: tiles run down in document order. */
function tilesOnScreen(grid: HTMLElement): HTMLElement[] {
  const tiles = grid.querySelectorAll<HTMLElement>(':scope > .qvn-tile');
  const height = window.innerHeight / zoomOf(grid);
  const top = -height / 2;
  const bottom = height * 1.5;
  let lo = 0;
  let hi = tiles.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (tiles[mid].getBoundingClientRect().bottom < top) lo = mid + 1;
    else hi = mid;
  }
  const out: HTMLElement[] = [];
  for (let i = lo; i < tiles.length && tiles[i].getBoundingClientRect().top <= bottom; i++) out.push(tiles[i]);
  return out;
}

const cellOf = (tile: Element, cellKey: string): HTMLElement | null => {
  for (const el of tile.children) if (el.classList.contains('qvn-cell') && el.getAttribute('data-qvn-key') === cellKey) return el as HTMLElement;
  return null;
};

/** A veil over `tile`'s cells, clear of the row number and the rounded corners, and of the dragged column: one background layer. */
interface Veil {
  image: string;
  position: string;
  size: string;
}

function veilFor(tile: HTMLElement, cellKey: string): Veil {
  const left = tile.offsetLeft + TILE_PADDING + ROW_NUMBER_WIDTH;
  const width = Math.max(0, tile.offsetWidth - 2 * TILE_PADDING - ROW_NUMBER_WIDTH);
  const cell = cellOf(tile, cellKey);
  const from = cell ? tile.offsetLeft + cell.offsetLeft - left - BAND_PAD : 0;
  const to = cell ? from + cell.offsetWidth + 2 * BAND_PAD : 0;
  return {
    image: veilImage(tile.hasAttribute('data-selected') ? VEIL_COLOURS.selected : VEIL_COLOURS.plain, from, to),
    position: `${left}px ${tile.offsetTop + 3}px`,
    size: `${width}px ${Math.max(0, tile.offsetHeight - 4)}px`,
  };
}

/**
 * While a drag of the cell `cellKey` of row `sourceRow` runs, the source cell
 * is drawn at 40 % and every cell of the grid but that column's is dimmed by a
 * veil per tile on screen (again as the list scrolls and rows are drawn), in
 * the grid's veil layer. The drag's end hides the layer and gives the source
 * its opacity back: no row is drawn again, and the next drag lays its own veils.
 */
export function useDragDimming(
  grid: RefObject<HTMLElement | null>,
  layer: RefObject<HTMLElement | null>,
  sourceRow: number | null,
  cellKey: string | null,
): void {
  useLayoutEffect(() => {
    const root = grid.current;
    const veils = layer.current;
    if (cellKey === null || sourceRow === null || !root || !veils) return;
    // Veiled tiles by row index: a row drawn again after scrolling away keeps its one veil.
    const veiled = new Map<string, { tile: Element; veil: Veil }>();
    const dimTiles = () => {
      let changed = false;
      for (const [row, v] of veiled) {
        if (v.tile.parentElement === root) continue;
        veiled.delete(row);
        changed = true;
      }
      for (const tile of tilesOnScreen(root)) {
        const row = tile.getAttribute(TILE_ATTR) ?? '';
        if (veiled.has(row)) continue;
        veiled.set(row, { tile, veil: veilFor(tile, cellKey) });
        changed = true;
      }
      if (!changed) return;
      const all = [...veiled.values()].map((v) => v.veil);
      Object.assign(veils.style, {
        backgroundImage: all.map((v) => v.image).join(', '),
        backgroundPosition: all.map((v) => v.position).join(', '),
        backgroundSize: all.map((v) => v.size).join(', '),
      });
      veils.setAttribute(VEIL_ROW_ATTR, [...veiled.keys()].join(' '));
    };
    const source = root.querySelector<HTMLElement>(`:scope > [${TILE_ATTR}="${sourceRow}"]`);
    const sourceCell = source ? cellOf(source, cellKey) : null;
    // The source's shadow dims with it: it draws its own, and its tile's picture leaves it out.
    const withoutSource = source && sourceCell ? pictureWithout(root, cellKey) : null;
    // The source tile draws its own look: its dragged cell's box dims with the cell.
    source?.classList.add(OWN_LOOK_CLASS);
    if (sourceCell) sourceCell.style.opacity = DRAG_SOURCE_OPACITY;
    if (source && sourceCell && withoutSource) {
      sourceCell.classList.add(OWN_SHADOW_CLASS);
      source.style.backgroundImage = withoutSource;
    }
    dimTiles();
    veils.setAttribute(DRAG_DIM_ATTR, cellKey);
    veils.style.visibility = 'visible';
    window.addEventListener('scroll', dimTiles, { capture: true, passive: true });
    window.addEventListener('resize', dimTiles);
    // Rows drawn as the list scrolls are dimmed before they are painted.
    const drawn = new MutationObserver(dimTiles);
    drawn.observe(root, { childList: true });
    return () => {
      drawn.disconnect();
      window.removeEventListener('scroll', dimTiles, { capture: true });
      window.removeEventListener('resize', dimTiles);
      veils.style.visibility = 'hidden';
      veils.removeAttribute(DRAG_DIM_ATTR);
      source?.classList.remove(OWN_LOOK_CLASS);
      if (sourceCell) sourceCell.style.opacity = '';
      if (source && sourceCell && withoutSource) {
        sourceCell.classList.remove(OWN_SHADOW_CLASS);
        source.style.backgroundImage = '';
      }
    };
  }, [grid, layer, sourceRow, cellKey]);
}
