import type { CSSProperties } from 'react';
import {
  monoFontStack,
  styleTokens as t,
  tileColors,
  TILE_GAP,
  TILE_HEIGHT,
  TILE_MARGIN,
  TILE_PADDING,
} from '../../styles/tokens';
import { shadowClass } from '../../styles/shadows';
import type { CellVariant, TileCell } from '../types';

/** The row-number column, px. */
export const ROW_NUMBER_WIDTH = 26;

/** The corner radius of a cell's box, px. */
export const CELL_RADIUS = 5;
/** The corner radius of a tile, px. */
export const TILE_RADIUS = 7;

/** The classes of a cell's box: its shadow, unless it draws no box of its own. */
export function cellClass(cell: Pick<TileCell, 'noPad'>): string {
  return cell.noPad ? 'qvn-cell' : `qvn-cell ${shadowClass('key', { radius: CELL_RADIUS })}`;
}
const DEFAULT_CELL_WIDTH = 160;

const px = (n: number) => `${n}px`;

/** The column widths of a row: the number column, then one track per cell. */
export function tileGridTracks(cells: readonly Pick<TileCell, 'grow' | 'span' | 'width'>[]): string[] {
  return [
    px(ROW_NUMBER_WIDTH),
    ...cells.map((c) => {
      if (c.grow) return `minmax(${px(c.grow[0])}, ${c.grow[1]}fr)`;
      if (c.span) return `minmax(${px(c.span[0])}, ${px(c.span[1])})`;
      return px(c.width ?? DEFAULT_CELL_WIDTH);
    }),
  ];
}

export function tileGridTemplate(cells: readonly Pick<TileCell, 'grow' | 'span' | 'width'>[]): string {
  return tileGridTracks(cells).join(' ');
}

const VARIANTS: Record<CellVariant, (colour: string) => CSSProperties> = {
  ch: (colour) => ({ fontSize: 30, fontWeight: 300, lineHeight: 0.95, color: colour, minHeight: 30 }),
  // The address keeps its whole line: the channel above it already fills the
  // cell, and a shrunk line would cut the glyphs' feet off.
  addr: (colour) => ({ fontSize: 13, fontWeight: 300, color: colour, letterSpacing: '0.03em', marginTop: 3, whiteSpace: 'nowrap', flexShrink: 0 }),
  time: () => ({ fontSize: 30, fontWeight: 300, lineHeight: 0.95, color: t.tx, minHeight: 30 }),
  big: () => ({ fontSize: 15, fontWeight: 400, lineHeight: 1.15, color: t.tx, minHeight: 17 }),
  sub: () => ({ fontSize: 12, fontWeight: 300, lineHeight: 1.15, color: tileColors.mut, marginTop: 2, minHeight: 14 }),
  val: () => ({ fontSize: 14, fontWeight: 300, lineHeight: 1.2, color: t.tx, minHeight: 17 }),
};

/** The cell's inner space above and below its fields, px (the corner label sits above). */
export const CELL_PAD_TOP = 12;
export const CELL_PAD_BOTTOM = 4;
/** The height a cell's fields share: the tile less its padding, the cell's padding and border. */
export const CELL_CONTENT_HEIGHT = TILE_HEIGHT - 2 * TILE_PADDING - CELL_PAD_TOP - CELL_PAD_BOTTOM - 2;

const num = (v: unknown) => (typeof v === 'number' ? v : 0);

/** A variant's line of text, and the height its field takes for one line, margin included. */
function lineOf(variant: string | undefined | null): { line: number; margin: number; field: number } {
  const s = VARIANTS[cellVariant(variant)]('');
  const line = num(s.fontSize) * (typeof s.lineHeight === 'number' ? s.lineHeight : 1);
  return { line, margin: num(s.marginTop), field: Math.max(line, num(s.minHeight)) + num(s.marginTop) };
}

/**
 * How many whole lines the field at `at` may show: what the cell leaves it
 * beside one line of each other field. At least one; a longer text ends in
 * an ellipsis rather than being cut through a line.
 */
export function fieldLines(fields: readonly { variant?: CellVariant | string }[], at: number): number {
  let room = CELL_CONTENT_HEIGHT;
  fields.forEach((f, i) => {
    if (i !== at) room -= lineOf(f.variant).field;
  });
  const own = lineOf(fields[at]?.variant);
  return Math.max(1, Math.floor((room - own.margin + 0.01) / own.line));
}

/** A variant outside the list reads as `val`. */
export function cellVariant(variant: string | undefined | null): CellVariant {
  return variant != null && Object.prototype.hasOwnProperty.call(VARIANTS, variant) ? (variant as CellVariant) : 'val';
}

/** The text style of a value; the colour is used by `ch` and `addr` only. */
export function tileTextStyle(variant: string | undefined | null, colour: string): CSSProperties {
  return VARIANTS[cellVariant(variant)](colour);
}

/** The four styles of a tile row; the row's template is added by the caller. */
export const tileRowStyles = {
  tile: {
    display: 'grid',
    gap: TILE_GAP,
    alignItems: 'stretch',
    background: tileColors.bg,
    borderRadius: TILE_RADIUS,
    padding: TILE_PADDING,
    marginBottom: TILE_MARGIN,
    height: TILE_HEIGHT,
    boxSizing: 'border-box',
  },
  idx: {
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    fontFamily: monoFontStack,
    fontSize: 11,
    cursor: 'pointer',
    userSelect: 'none',
  },
  cell: {
    position: 'relative',
    background: tileColors.cell,
    border: `1px solid ${tileColors.hair}`,
    borderRadius: CELL_RADIUS,
    padding: `${CELL_PAD_TOP}px 7px ${CELL_PAD_BOTTOM}px`,
    // Lines that inherit their height (the address under a channel) stay within the tile.
    lineHeight: 1,
    display: 'flex',
    flexDirection: 'column',
    justifyContent: 'center',
    minWidth: 0,
    // The shadow (`cellClass`) is drawn outside the cell; fields and the label clip themselves,
    // and the cell keeps the tile's height as a clipping box would.
    minHeight: 0,
    overflow: 'visible',
    boxSizing: 'border-box',
  },
  lbl: {
    position: 'absolute',
    top: 3,
    right: 7,
    fontSize: 9,
    fontWeight: 400,
    letterSpacing: '0.22em',
    color: t.tm,
    textTransform: 'uppercase',
    whiteSpace: 'nowrap',
    maxWidth: '100%',
    overflow: 'hidden',
    pointerEvents: 'none',
  },
} satisfies Record<string, CSSProperties>;
