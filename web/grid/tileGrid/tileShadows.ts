// The cells' shadows of a tile, drawn once into one picture that every tile of
// the grid paints as its background (the tiles lay their cells out alike). A
// frame of a scrolled list then paints one picture per tile, where each cell's
// own shadow is a positioned layer of its own, which this web view paints
// slowly. The picture is the cells' own shadow (`SHADOWS.key`), drawn the same
// way; it is drawn again when the tiles' width changes.
import { useLayoutEffect, type RefObject } from 'react';
import { canDraw, drawBoxShadows, picturePixels, SHADOWS, type PictureBox } from '../../styles/shadows';
import { CELL_RADIUS } from '../layout/tileLayout';

/** Set on the grid while its tiles paint the picture; the cells' own shadows are off then (effects.css). */
export const TILE_SHADOWS_ATTR = 'data-qvn-tile-shadows';
/** A cell that draws its own shadow even so: the dimmed source of a drag, whose shadow dims with it. */
export const OWN_SHADOW_CLASS = 'qvn-own-shadow';
const PICTURE_VAR = '--qvn-tile-shadows';
const SIZE_VAR = '--qvn-tile-shadows-size';

interface CellBox extends PictureBox {
  key: string;
}

interface Geometry {
  /** The tile's size, CSS px. */
  w: number;
  h: number;
  cells: CellBox[];
}

const round = (v: number) => Math.round(v * 100) / 100;

/** Where a tile's shadowed cells lie in it, in its own CSS px (any zoom above taken out). */
export function tileGeometry(tile: HTMLElement): Geometry | null {
  const w = tile.offsetWidth;
  const h = tile.offsetHeight;
  const t = tile.getBoundingClientRect();
  if (!w || !h || !t.width) return null;
  const scale = w / t.width;
  const cells = Array.from(tile.querySelectorAll<HTMLElement>(':scope > .qvn-cell.qvn-shadow')).map((cell) => {
    const b = cell.getBoundingClientRect();
    return { key: cell.getAttribute('data-qvn-key') ?? '', x: round((b.left - t.left) * scale), y: round((b.top - t.top) * scale), w: round(b.width * scale), h: round(b.height * scale), r: CELL_RADIUS };
  });
  return { w: round(t.width * scale), h: round(t.height * scale), cells };
}

const dpr = () => Math.max(1, window.devicePixelRatio || 1);

/** The pictures of the geometries last drawn, without the cell `except` when given: a window being resized makes a new one at every width. */
const pictures = new Map<string, string>();
const KEPT_PICTURES = 16;
function picture(g: Geometry, except?: string): string {
  const key = `${JSON.stringify(g)} ${except ?? ''} ${dpr()}`;
  let url = pictures.get(key);
  if (url === undefined) {
    const boxes = g.cells.filter((c) => c.key !== except);
    url = `url(${drawBoxShadows(SHADOWS.key, boxes, g.w, g.h, SHADOWS.key.color, dpr())})`;
    pictures.set(key, url);
    if (pictures.size > KEPT_PICTURES) pictures.delete(pictures.keys().next().value!);
  }
  return url;
}

const geometries = new WeakMap<HTMLElement, Geometry>();

/** Geometries measured ahead, by the tiles' column template, with their pictures drawn. */
const ahead = new Map<string, Geometry>();

/** Measures `tile`, laid out ahead as a grid's tiles with the columns `template` will be, and draws their picture. */
export function tileShadowsAhead(template: string, tile: HTMLElement): void {
  if (!canDraw()) return;
  const g = tileGeometry(tile);
  if (!g || g.cells.length === 0) return;
  ahead.set(template, g);
  picture(g);
}

function show(root: HTMLElement, g: Geometry): void {
  geometries.set(root, g);
  root.style.setProperty(PICTURE_VAR, picture(g));
  // Painted at its own size, a device pixel to a pixel: stretched by the fraction
  // of a pixel that the tile's width leaves over, it would be resampled on every
  // repaint, which costs this web view several times a plain copy.
  const d = dpr();
  root.style.setProperty(SIZE_VAR, `${picturePixels(g.w, d) / d}px ${picturePixels(g.h, d) / d}px`);
  root.setAttribute(TILE_SHADOWS_ATTR, '');
}

/**
 * The picture for the source tile of a drag: every cell's shadow but the
 * dragged one's, which that cell then draws itself. Null when the grid paints
 * no picture.
 */
export function pictureWithout(grid: HTMLElement, cellKey: string): string | null {
  const g = geometries.get(grid);
  return g && grid.hasAttribute(TILE_SHADOWS_ATTR) ? picture(g, cellKey) : null;
}

/**
 * Keeps the grid's tiles painting their cells' shadows as one picture, measured
 * whenever the grid's size changes. A picture made ahead for the tiles'
 * `template` is set before the first tiles are styled; the first measure
 * (before the first paint) replaces it should the tiles come out otherwise.
 */
export function useTileShadows(grid: RefObject<HTMLElement | null>, template: string): void {
  useLayoutEffect(() => {
    const root = grid.current;
    if (!root || !canDraw() || typeof ResizeObserver !== 'function') return;
    let shown = '';
    const made = ahead.get(template);
    if (made) {
      shown = JSON.stringify(made);
      show(root, made);
    }
    const update = () => {
      const tile = root.querySelector<HTMLElement>(':scope > .qvn-tile');
      const g = tile ? tileGeometry(tile) : null;
      if (!g || g.cells.length === 0) return;
      const key = JSON.stringify(g);
      if (key === shown) return;
      shown = key;
      ahead.set(template, g);
      show(root, g);
    };
    // Told after layout and before paint: the first tiles, a new width, a new zoom.
    const ro = new ResizeObserver(update);
    ro.observe(root);
    return () => {
      ro.disconnect();
      root.removeAttribute(TILE_SHADOWS_ATTR);
      root.style.removeProperty(PICTURE_VAR);
      root.style.removeProperty(SIZE_VAR);
    };
    // The template is read once: the tiles are measured from then on.
  }, [grid]);
}
