// A tile's look drawn once into pictures that every tile of the grid paints as
// its background (the tiles lay their cells out alike). Drawn in software, a
// frame of a scrolled list repaints every tile on screen, and each rounded
// box, border and shadow picture of a tile is a draw of its own, which this
// web view paints slowly; one picture is one copy.
//
// Two pictures: the cells' shadows alone (`SHADOWS.key`, drawn as the cells'
// own would be), painted behind the tile's colour and its cells' own boxes by
// every tile; and, where a tile is drawn a pixel to a pixel (no zoom), the
// whole look of a plain tile in each theme: the page's colour at its rounded
// corners, the tile, the shadows and the cells' bordered boxes, on the same
// device pixels the painter puts them. A tile that looks otherwise (selected,
// the source of a drag) and a cell that does (a drag held over it) draw
// themselves over the shadows as before. Both are drawn again when the tiles'
// width changes.
import { useLayoutEffect, type RefObject } from 'react';
import { boxShadowsCanvas, canDraw, drawBoxShadows, picturePixels, SHADOWS, themeColours, type PictureBox } from '../../styles/shadows';
import { styleTokens as t, tileColors } from '../../styles/tokens';
import { CELL_RADIUS, TILE_RADIUS } from '../layout/tileLayout';

/** Set on the grid while its tiles paint the shadows' picture; the cells' own shadows are off then (effects.css). */
export const TILE_SHADOWS_ATTR = 'data-qvn-tile-shadows';
/** Set on the grid while its plain tiles paint their whole look as one picture; their cells draw no box then. */
export const TILE_LOOK_ATTR = 'data-qvn-tile-look';
/** A cell that draws its own shadow even so: the dimmed source of a drag, whose shadow dims with it. */
export const OWN_SHADOW_CLASS = 'qvn-own-shadow';
/** A tile that draws its own look even so: the source of a drag, whose dragged cell is dimmed. */
export const OWN_LOOK_CLASS = 'qvn-own-look';
/** On a cell whose box looks otherwise for a moment (a drag held over it): it draws its own. */
export const OWN_BOX_ATTR = 'data-qvn-own-box';
const PICTURE_VAR = '--qvn-tile-shadows';
const LOOK_VAR = '--qvn-tile-look';
const LOOK_LIGHT_VAR = '--qvn-tile-look-light';
const SIZE_VAR = '--qvn-tile-shadows-size';

interface CellBox extends PictureBox {
  key: string;
}

interface Geometry {
  /** The tile's size, CSS px. */
  w: number;
  h: number;
  cells: CellBox[];
  /**
   * Drawn a CSS px to a CSS px, every box where it lands on device pixels:
   * the tile's whole look can then be its picture.
   */
  exact: boolean;
}

const round = (v: number) => Math.round(v * 100) / 100;

const dpr = () => Math.max(1, window.devicePixelRatio || 1);

/**
 * Where a tile's shadowed cells lie in it, in its own CSS px (any zoom above
 * taken out). A tile under no zoom gives its boxes as the painter draws them:
 * each edge on the device pixel nearest to it.
 */
export function tileGeometry(tile: HTMLElement): Geometry | null {
  const w = tile.offsetWidth;
  const h = tile.offsetHeight;
  const t = tile.getBoundingClientRect();
  if (!w || !h || !t.width || !t.height) return null;
  const scale = w / t.width;
  const exact = Math.abs(scale - 1) < 1e-6 && Math.abs(h / t.height - 1) < 1e-6;
  const d = dpr();
  const snap = (v: number) => (exact ? Math.round(v * d) / d : v);
  const left = snap(t.left);
  const top = snap(t.top);
  const cells = Array.from(tile.querySelectorAll<HTMLElement>(':scope > .qvn-cell.qvn-shadow')).map((cell) => {
    const b = cell.getBoundingClientRect();
    const x = snap(b.left);
    const y = snap(b.top);
    return { key: cell.getAttribute('data-qvn-key') ?? '', x: round((x - left) * scale), y: round((y - top) * scale), w: round((snap(b.right) - x) * scale), h: round((snap(b.bottom) - y) * scale), r: CELL_RADIUS };
  });
  return { w: round((snap(t.right) - left) * scale), h: round((snap(t.bottom) - top) * scale), cells, exact };
}

/** The pictures of the geometries last drawn, by what they draw: a window being resized makes new ones at every width. */
const pictures = new Map<string, string>();
const KEPT_PICTURES = 24;
function kept(key: string, draw: () => string): string {
  let url = pictures.get(key);
  if (url === undefined) {
    url = `url(${draw()})`;
    pictures.set(key, url);
    if (pictures.size > KEPT_PICTURES) pictures.delete(pictures.keys().next().value!);
  }
  return url;
}

/** The cells' shadows alone, without the cell `except` when given. */
function shadowsPicture(g: Geometry, except?: string): string {
  return kept(`${JSON.stringify(g)} ${except ?? ''} ${dpr()}`, () =>
    drawBoxShadows(
      SHADOWS.key,
      g.cells.filter((c) => c.key !== except),
      g.w,
      g.h,
      SHADOWS.key.color,
      dpr(),
    ),
  );
}

/** The colours a plain tile is drawn in, in one theme. */
export interface TileColours {
  page: string;
  tile: string;
  cell: string;
  hair: string;
}

/** Each theme's colours of a plain tile, read from the theme's rules. */
export function tileColours(): { dark: TileColours; light: TileColours } {
  const [page, tile, cell, hair] = [t.bg0, tileColors.bg, tileColors.cell, tileColors.hair].map(themeColours);
  return {
    dark: { page: page.dark, tile: tile.dark, cell: cell.dark, hair: hair.dark },
    light: { page: page.light, tile: tile.light, cell: cell.light, hair: hair.light },
  };
}

/**
 * A plain tile's whole look: the page at its rounded corners, the tile, its
 * cells' shadows, and each cell's border with its box over it (a solid border
 * and an opaque box: the painter draws the border first, the box inside it).
 */
export function drawTileLook(g: Geometry, c: TileColours, d: number): string {
  const canvas = document.createElement('canvas');
  canvas.width = picturePixels(g.w, d);
  canvas.height = picturePixels(g.h, d);
  const x = canvas.getContext('2d')!;
  x.fillStyle = c.page;
  x.fillRect(0, 0, canvas.width, canvas.height);
  x.scale(d, d);
  x.fillStyle = c.tile;
  x.beginPath();
  x.roundRect(0, 0, g.w, g.h, TILE_RADIUS);
  x.fill();
  x.save();
  x.setTransform(1, 0, 0, 1, 0, 0);
  x.drawImage(boxShadowsCanvas(SHADOWS.key, g.cells, g.w, g.h, SHADOWS.key.color, d), 0, 0);
  x.restore();
  for (const b of g.cells) {
    x.fillStyle = c.hair;
    x.beginPath();
    x.roundRect(b.x, b.y, b.w, b.h, b.r);
    x.roundRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, Math.max(0, b.r - 1));
    x.fill('evenodd');
    x.fillStyle = c.cell;
    x.beginPath();
    x.roundRect(b.x + 1, b.y + 1, b.w - 2, b.h - 2, Math.max(0, b.r - 1));
    x.fill();
  }
  return canvas.toDataURL('image/png');
}

let colours: ReturnType<typeof tileColours> | null = null;
function lookPictures(g: Geometry): { dark: string; light: string } {
  colours ??= tileColours();
  const key = `${JSON.stringify(g)} ${dpr()}`;
  const made = colours;
  return { dark: kept(`look dark ${key}`, () => drawTileLook(g, made.dark, dpr())), light: kept(`look light ${key}`, () => drawTileLook(g, made.light, dpr())) };
}

const geometries = new WeakMap<HTMLElement, Geometry>();

/** Geometries measured ahead, by the tiles' column template, with their pictures drawn. */
const ahead = new Map<string, Geometry>();

/** Measures `tile`, laid out ahead as a grid's tiles with the columns `template` will be, and draws their pictures. */
export function tileShadowsAhead(template: string, tile: HTMLElement): void {
  if (!canDraw()) return;
  const g = tileGeometry(tile);
  if (!g || g.cells.length === 0) return;
  ahead.set(template, g);
  shadowsPicture(g);
  if (g.exact) lookPictures(g);
}

function show(root: HTMLElement, g: Geometry): void {
  geometries.set(root, g);
  root.style.setProperty(PICTURE_VAR, shadowsPicture(g));
  // Painted at its own size, a device pixel to a pixel: stretched by the fraction
  // of a pixel that the tile's width leaves over, it would be resampled on every
  // repaint, which costs this web view several times a plain copy.
  const d = dpr();
  root.style.setProperty(SIZE_VAR, `${picturePixels(g.w, d) / d}px ${picturePixels(g.h, d) / d}px`);
  root.setAttribute(TILE_SHADOWS_ATTR, '');
  if (g.exact) {
    const look = lookPictures(g);
    root.style.setProperty(LOOK_VAR, look.dark);
    root.style.setProperty(LOOK_LIGHT_VAR, look.light);
    root.setAttribute(TILE_LOOK_ATTR, '');
  } else {
    root.removeAttribute(TILE_LOOK_ATTR);
    root.style.removeProperty(LOOK_VAR);
    root.style.removeProperty(LOOK_LIGHT_VAR);
  }
}

/**
 * The picture for the source tile of a drag: every cell's shadow but the
 * dragged one's, which that cell then draws itself. Null when the grid paints
 * no picture.
 */
export function pictureWithout(grid: HTMLElement, cellKey: string): string | null {
  const g = geometries.get(grid);
  return g && grid.hasAttribute(TILE_SHADOWS_ATTR) ? shadowsPicture(g, cellKey) : null;
}

/**
 * Keeps the grid's tiles painting their pictures, measured whenever the
 * grid's size changes. Pictures made ahead for the tiles' `template` are set
 * before the first tiles are styled; the first measure (before the first
 * paint) replaces them should the tiles come out otherwise.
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
      root.removeAttribute(TILE_LOOK_ATTR);
      for (const v of [PICTURE_VAR, SIZE_VAR, LOOK_VAR, LOOK_LIGHT_VAR]) root.style.removeProperty(v);
    };
    // The template is read once: the tiles are measured from then on.
  }, [grid]);
}
