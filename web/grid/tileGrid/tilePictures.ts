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
//
// The plain tile's picture holds its cells' corner labels too, once their
// fonts are in: they are the same in every row, and each was a small clipped
// layer of spaced letters painted again on every scrolled frame (together
// about half a millisecond of it). A label whose cell is edited or draws its
// own box paints itself as before.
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
/** A cell's corner label; the plain tile's picture may hold it (effects.css). */
export const CELL_LABEL_CLASS = 'qvn-cell-label';
/** Set on the grid while its plain tiles' picture holds their cells' labels. */
export const TILE_LABELS_ATTR = 'data-qvn-tile-labels';
/** On a cell whose label paints itself even so: one being edited, whose editor the label lies over. */
export const OWN_LABEL_ATTR = 'data-qvn-own-label';
const PICTURE_VAR = '--qvn-tile-shadows';
const LOOK_VAR = '--qvn-tile-look';
const LOOK_LIGHT_VAR = '--qvn-tile-look-light';
const SIZE_VAR = '--qvn-tile-shadows-size';

interface CellBox extends PictureBox {
  key: string;
}

/** A cell's label as the web view lays it out, in the tile's CSS px: its text from `x` on the baseline `y`, clipped to its box. */
export interface LabelBox {
  text: string;
  font: string;
  spacing: string;
  x: number;
  y: number;
  clip: { x: number; y: number; w: number; h: number };
}

interface Geometry {
  /** The tile's size, CSS px. */
  w: number;
  h: number;
  cells: CellBox[];
  labels: LabelBox[];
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
  const labels = exact ? Array.from(tile.querySelectorAll<HTMLElement>(`:scope > .qvn-cell.qvn-shadow > .${CELL_LABEL_CLASS}`)).flatMap((l) => labelBox(l, t.left, t.top, snap)) : [];
  return { w: round((snap(t.right) - left) * scale), h: round((snap(t.bottom) - top) * scale), cells, labels, exact };
}

/**
 * Where `label` puts its text. Its baseline is read from the layout itself: an
 * empty inline block sits with its bottom on it, in a hidden copy of the label
 * beside it (the page's own element is left alone).
 */
function labelBox(label: HTMLElement, left: number, top: number, snap: (v: number) => number): LabelBox[] {
  const cs = getComputedStyle(label);
  const text = cs.textTransform === 'uppercase' ? (label.textContent ?? '').toUpperCase() : (label.textContent ?? '');
  if (!text.trim()) return [];
  const copy = label.cloneNode(true) as HTMLElement;
  copy.setAttribute('aria-hidden', 'true');
  copy.style.visibility = 'hidden';
  const mark = document.createElement('span');
  mark.style.cssText = 'display:inline-block;width:0;height:0;margin:0;padding:0;border:0';
  copy.appendChild(mark);
  label.after(copy);
  try {
    const b = copy.getBoundingClientRect();
    const m = mark.getBoundingClientRect();
    const cx = snap(b.left);
    const cy = snap(b.top);
    return [
      {
        text,
        font: `${cs.fontStyle} ${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`,
        spacing: cs.letterSpacing === 'normal' ? '0px' : cs.letterSpacing,
        x: round(b.left - left),
        y: round(m.bottom - top),
        clip: { x: round(cx - snap(left)), y: round(cy - snap(top)), w: round(snap(b.right) - cx), h: round(snap(b.bottom) - cy) },
      },
    ];
  } finally {
    copy.remove();
  }
}

/** Whether the labels can be drawn as the page draws them now: their faces loaded, and the canvas spacing letters. */
function labelsDrawable(labels: LabelBox[]): boolean {
  if (labels.length === 0) return false;
  if (labels.some((l) => l.spacing !== '0px') && !('letterSpacing' in CanvasRenderingContext2D.prototype)) return false;
  return labels.every((l) => document.fonts.check(l.font, l.text));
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
  label: string;
}

/** Each theme's colours of a plain tile, read from the theme's rules. */
export function tileColours(): { dark: TileColours; light: TileColours } {
  const [page, tile, cell, hair, label] = [t.bg0, tileColors.bg, tileColors.cell, tileColors.hair, t.tm].map(themeColours);
  return {
    dark: { page: page.dark, tile: tile.dark, cell: cell.dark, hair: hair.dark, label: label.dark },
    light: { page: page.light, tile: tile.light, cell: cell.light, hair: hair.light, label: label.light },
  };
}

/**
 * A plain tile's whole look: the page at its rounded corners, the tile, its
 * cells' shadows, and each cell's border with its box over it (a solid border
 * and an opaque box: the painter draws the border first, the box inside it),
 * then, with `labels`, the cells' labels.
 */
export function drawTileLook(g: Geometry, c: TileColours, d: number, labels = false): string {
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
  if (labels) {
    x.fillStyle = c.label;
    x.textBaseline = 'alphabetic';
    x.textAlign = 'left';
    for (const l of g.labels) {
      x.save();
      x.beginPath();
      x.rect(l.clip.x, l.clip.y, l.clip.w, l.clip.h);
      x.clip();
      x.font = l.font;
      (x as CanvasRenderingContext2D & { letterSpacing: string }).letterSpacing = l.spacing;
      x.fillText(l.text, l.x, l.y);
      x.restore();
    }
  }
  return canvas.toDataURL('image/png');
}

let colours: ReturnType<typeof tileColours> | null = null;
function lookPictures(g: Geometry): { dark: string; light: string; labels: boolean } {
  colours ??= tileColours();
  const labels = labelsDrawable(g.labels);
  const key = `${JSON.stringify(g)} ${dpr()} ${labels}`;
  const made = colours;
  return {
    dark: kept(`look dark ${key}`, () => drawTileLook(g, made.dark, dpr(), labels)),
    light: kept(`look light ${key}`, () => drawTileLook(g, made.light, dpr(), labels)),
    labels,
  };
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
    if (look.labels) root.setAttribute(TILE_LABELS_ATTR, '');
    else {
      root.removeAttribute(TILE_LABELS_ATTR);
      // Drawn again with the labels once their faces are in, if the grid still shows these tiles.
      if (g.labels.length)
        void Promise.all(g.labels.map((l) => document.fonts.load(l.font, l.text)))
          .then(() => {
            if (geometries.get(root) === g && root.isConnected && labelsDrawable(g.labels)) show(root, g);
          })
          .catch(() => undefined);
    }
  } else {
    root.removeAttribute(TILE_LOOK_ATTR);
    root.removeAttribute(TILE_LABELS_ATTR);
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
      root.removeAttribute(TILE_LABELS_ATTR);
      for (const v of [PICTURE_VAR, SIZE_VAR, LOOK_VAR, LOOK_LIGHT_VAR]) root.style.removeProperty(v);
    };
    // The template is read once: the tiles are measured from then on.
  }, [grid]);
}
