import { useEffect, useReducer, useRef, useState } from 'react';
import type { PhotoSlot } from '../../document';
import { photoBlob, photoThumbUrl, smallViewBytes } from '../photoUrls';
import { cellPictures } from './cellPictures';
import { deviceBox } from './coverSize';

/** What a small cell draws: an address, or none yet while its picture is being made. */
export interface CellPicture {
  url: string | null;
  pending: boolean;
  /**
   * The photo itself while the cell's picture is being made, and then under
   * the picture until that is ready to paint (`shown` tells so).
   */
  photo: string | null;
  shown?: () => void;
  /** `url` is the cell's own size with its rounded corners clear: the cell need not clip it. */
  rounded?: boolean;
}

/**
 * The picture for a cell of `cssW` × `cssH` CSS px under a zoom: a photo
 * that small views show from its bytes gets a picture scaled to the cell's
 * device pixels (made once, kept in memory only); others, and photos no
 * larger than the cell, show their small-view address as before.
 */
const cellBox = (cssW: number, cssH: number, zoom: number, cssRadius: number) =>
  deviceBox(cssW, cssH, zoom, typeof window !== 'undefined' ? window.devicePixelRatio : 1, cssRadius);

/**
 * `firstDrawing`: the cell is drawn with its table's first rows. Such a cell
 * whose picture is not made yet shows the photo itself meanwhile, scaled by
 * the web view as the picture is, so the table opens with its photos; any
 * other cell (rows drawn later, by a scroll say) waits for the picture, as
 * decoding whole photos for rows scrolled into view was most of a frame.
 * `cssRadius`: the cell's rounded corners, which its picture then leaves clear.
 */
export function useCellPicture(photo: PhotoSlot | undefined, cssW: number, cssH: number, zoom: number, firstDrawing = false, cssRadius = 0): CellPicture {
  const source = smallViewBytes(photo ?? null);
  const box = cellBox(cssW, cssH, zoom, cssRadius);
  const [, changed] = useReducer((n: number) => n + 1, 0);
  const mime = photo?.mime ?? '';
  // The photo the cell was first drawn with, when its picture was not known then, under an
  // address of its own: the web view keeps a decoded image while its address lives, so the
  // address is let go once the picture has taken its place (whole photos decoded for good
  // were most of the page's memory above the table's).
  const [whole] = useState(() => {
    const blob = firstDrawing && source && cellPictures().peek(source, box) === undefined ? photoBlob(photo ?? null) : null;
    return blob ? { source, url: URL.createObjectURL(blob) } : null;
  });
  const [swapped, setSwapped] = useState(false);
  useEffect(() => {
    if (whole && swapped) URL.revokeObjectURL(whole.url);
  }, [swapped]);
  useEffect(() => () => void (whole && URL.revokeObjectURL(whole.url)), []);
  const made = source ? cellPictures().peek(source, box) : undefined;
  const drawnKnown = useRef(false);
  drawnKnown.current = made !== undefined;
  useEffect(() => {
    if (!source) return;
    const release = cellPictures().want(source, mime, box, changed);
    // Made between the drawing and now: nothing else would tell the cell.
    if (!drawnKnown.current && cellPictures().peek(source, box) !== undefined) changed();
    return release;
    // The box by its sides: a new object each render.
  }, [source, mime, box.w, box.h, box.r]);
  const small = () => photoThumbUrl(photo ?? null);
  if (!source) return { url: small(), pending: false, photo: null };
  const itself = whole && whole.source === source && !swapped ? whole.url : null;
  if (made === undefined) return itself ? { url: null, pending: false, photo: itself } : { url: null, pending: true, photo: null };
  if (made === null) return { url: small(), pending: false, photo: null };
  const rounded = cellPictures().rounded(source, box);
  return itself ? { url: made, pending: false, photo: itself, shown: () => setSwapped(true), rounded } : { url: made, pending: false, photo: null, rounded };
}

/** Has the picture of a cell not drawn yet made ahead, in the background, for when it is. */
export function makeCellPictureAhead(photo: PhotoSlot | undefined, cssW: number, cssH: number, zoom: number, cssRadius = 0): void {
  const source = smallViewBytes(photo ?? null);
  if (source) cellPictures().makeAhead(source, photo?.mime ?? '', cellBox(cssW, cssH, zoom, cssRadius));
}
