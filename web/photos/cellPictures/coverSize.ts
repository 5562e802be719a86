// The size a photo is scaled to for a small cell that shows it covering the
// cell (as `object-fit: cover` does): the photo's own aspect, just large
// enough to cover the cell's device pixels, so the cell draws it at about 1:1.

export interface PixelSize {
  w: number;
  h: number;
}

/** A cell's device pixels, and the radius of its rounded corners in them (none: square). */
export interface CellBox extends PixelSize {
  r?: number;
}

/**
 * The picture's scaled size to cover `box` (device pixels), or null when
 * that would not make it smaller than it is: the photo itself is shown then.
 */
export function coverSize(picture: PixelSize, box: PixelSize): PixelSize | null {
  if (!(picture.w > 0 && picture.h > 0 && box.w > 0 && box.h > 0)) return null;
  const scale = Math.max(box.w / picture.w, box.h / picture.h);
  if (scale >= 1) return null;
  // Never below the box on either side, whatever the rounding.
  const w = Math.max(Math.ceil(box.w), Math.round(picture.w * scale));
  const h = Math.max(Math.ceil(box.h), Math.round(picture.h * scale));
  if (w >= picture.w || h >= picture.h) return null;
  return { w, h };
}

/** A cell's size in device pixels: its CSS size times the zoom above it and the screen's pixel ratio, whole pixels up; its corners' radius scaled alike. */
export function deviceBox(cssW: number, cssH: number, zoom: number, pixelRatio: number, cssRadius = 0): CellBox {
  const scale = (zoom > 0 ? zoom : 1) * (pixelRatio > 0 ? pixelRatio : 1);
  const box: CellBox = { w: Math.ceil(cssW * scale - 1e-6), h: Math.ceil(cssH * scale - 1e-6) };
  if (cssRadius > 0) box.r = Math.round(cssRadius * scale * 100) / 100;
  return box;
}
