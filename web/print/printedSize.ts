// The printed size of a sheet photo cell, apart from everything else of the
// print sheet, so that the scaling worker loads no more than this.

/** A photo cell on paper: 29 mm wide, 16:9. */
export const PRINTED_CELL_MM = { width: 29, height: (29 * 9) / 16 } as const;
/** Twice a 300 dpi printer's resolution: a picture this dense prints as the full one does. */
export const PRINTED_DPI = 600;

const MM_PER_INCH = 25.4;

/** Pixels the cell needs across and down at the printed density. */
export const PRINTED_CELL_PX = {
  width: Math.ceil((PRINTED_CELL_MM.width / MM_PER_INCH) * PRINTED_DPI),
  height: Math.ceil((PRINTED_CELL_MM.height / MM_PER_INCH) * PRINTED_DPI),
} as const;

/**
 * The size a picture of `width` × `height` takes to fill the cell, which
 * shows it cover-fitted: the smallest that still fills it at the printed
 * density, the aspect kept (a scaled photo is then cut to the cell,
 * `cellCrop`). Null when the picture is no larger than that (it is printed
 * as it is) or has no size.
 */
export function printedSize(width: number, height: number): { width: number; height: number } | null {
  if (!(width > 0 && height > 0)) return null;
  const scale = Math.max(PRINTED_CELL_PX.width / width, PRINTED_CELL_PX.height / height);
  if (scale >= 1) return null;
  return { width: Math.max(1, Math.ceil(width * scale)), height: Math.max(1, Math.ceil(height * scale)) };
}

/**
 * Where a picture of `width` × `height` lies in the cell when it is
 * cover-fitted and centred, in percent of the cell's sides: what
 * `object-fit: cover` gives the photo itself.
 */
export function coverBox(width: number, height: number): { left: number; top: number; width: number; height: number } {
  const cell = PRINTED_CELL_MM.width / PRINTED_CELL_MM.height;
  const picture = width > 0 && height > 0 ? width / height : cell;
  if (picture >= cell) {
    const w = (100 * picture) / cell;
    return { left: (100 - w) / 2, top: 0, width: w, height: 100 };
  }
  const h = (100 * cell) / picture;
  return { left: 0, top: (100 - h) / 2, width: 100, height: h };
}

/**
 * The part of a picture of `width` × `height` that its cell shows when it is
 * cover-fitted and centred, in the picture's pixels: all the paper ever
 * prints of it.
 */
export function cellCrop(width: number, height: number): { x: number; y: number; width: number; height: number } {
  const box = coverBox(width, height);
  return {
    x: (width * -box.left) / box.width,
    y: (height * -box.top) / box.height,
    width: (width * 100) / box.width,
    height: (height * 100) / box.height,
  };
}
