import { useLayoutEffect, type RefObject } from 'react';
import { TILE_GAP } from '../../styles/tokens';
import { DRAG_DIM_ATTR, veilImage, VEIL_CLASS } from './TileRow';

/** The product of the CSS zooms from `el` up: rectangles inside are measured in units that small. */
function zoomOf(el: Element): number {
  let zoom = 1;
  for (let e: Element | null = el; e; e = e.parentElement) zoom *= Number(getComputedStyle(e).zoom) || 1;
  return zoom;
}

/** The tiles of `grid` on screen, give or take half a screen: tiles run down in document order. */
function tilesOnScreen(grid: HTMLElement): Element[] {
  const tiles = grid.querySelectorAll(':scope > .qvn-tile');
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
  const out: Element[] = [];
  for (let i = lo; i < tiles.length && tiles[i].getBoundingClientRect().top <= bottom; i++) out.push(tiles[i]);
  return out;
}

/** The veil's clear band reaches halfway into the gaps beside the column, so the dragged cells' shadows stay clear too. */
const BAND_PAD = TILE_GAP / 2;

function childWith(parent: Element, test: (el: Element) => boolean): HTMLElement | null {
  for (const el of parent.children) if (test(el)) return el as HTMLElement;
  return null;
}

/** The veil's paint for `tile`, clear over the column of `cellKey` (the tiles of a grid share their columns). */
function imageFor(tile: Element, veil: HTMLElement, cellKey: string): string {
  const cell = childWith(tile, (el) => el.classList.contains('qvn-cell') && el.getAttribute('data-qvn-key') === cellKey);
  if (!cell) return veilImage(0, 0);
  const from = cell.offsetLeft - veil.offsetLeft;
  return veilImage(from - BAND_PAD, from + cell.offsetWidth + BAND_PAD);
}

/**
 * While a drag of `cellKey` runs, every cell of the grid but that column's is
 * dimmed by the tiles' veils (see `veilImage`). Only the tiles on screen are
 * veiled (again as the list scrolls and rows are drawn), and the veils are
 * cleared when the drag ends: starting and ending a drag then repaint a
 * screenful of veils, not every tile of a long list.
 */
export function useDragDimming(grid: RefObject<HTMLElement | null>, cellKey: string | null): void {
  useLayoutEffect(() => {
    const root = grid.current;
    if (cellKey === null || !root) return;
    const dimmed = new Set<HTMLElement>();
    let image: string | null = null;
    const dimTiles = () => {
      for (const tile of tilesOnScreen(root)) {
        const veil = childWith(tile, (el) => el.classList.contains(VEIL_CLASS));
        if (!veil || dimmed.has(veil)) continue;
        image ??= imageFor(tile, veil, cellKey);
        veil.style.backgroundImage = image;
        veil.setAttribute(DRAG_DIM_ATTR, cellKey);
        dimmed.add(veil);
      }
    };
    dimTiles();
    window.addEventListener('scroll', dimTiles, { capture: true, passive: true });
    window.addEventListener('resize', dimTiles);
    // Rows drawn as the list scrolls are dimmed before they are painted.
    const drawn = new MutationObserver(dimTiles);
    drawn.observe(root, { childList: true });
    return () => {
      drawn.disconnect();
      window.removeEventListener('scroll', dimTiles, { capture: true });
      window.removeEventListener('resize', dimTiles);
      for (const veil of dimmed) {
        veil.style.backgroundImage = '';
        veil.removeAttribute(DRAG_DIM_ATTR);
      }
    };
  }, [grid, cellKey]);
}
