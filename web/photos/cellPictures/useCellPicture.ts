import { useEffect, useReducer } from 'react';
import type { PhotoSlot } from '../../document';
import { photoThumbUrl, smallViewBytes } from '../photoUrls';
import { cellPictures } from './cellPictures';
import { deviceBox } from './coverSize';

/** What a small cell draws: an address, or none yet while its picture is being made. */
export interface CellPicture {
  url: string | null;
  pending: boolean;
}

/**
 * The picture for a cell of `cssW` × `cssH` CSS px under a zoom: a photo
 * that small views show from its bytes gets a picture scaled to the cell's
 * device pixels (made once, kept in memory only); others, and photos no
 * larger than the cell, show their small-view address as before.
 */
const cellBox = (cssW: number, cssH: number, zoom: number) => deviceBox(cssW, cssH, zoom, typeof window !== 'undefined' ? window.devicePixelRatio : 1);

export function useCellPicture(photo: PhotoSlot | undefined, cssW: number, cssH: number, zoom: number): CellPicture {
  const source = smallViewBytes(photo ?? null);
  const box = cellBox(cssW, cssH, zoom);
  const [, changed] = useReducer((n: number) => n + 1, 0);
  const mime = photo?.mime ?? '';
  useEffect(() => {
    if (!source) return;
    return cellPictures().want(source, mime, box, changed);
    // The box by its sides: a new object each render.
  }, [source, mime, box.w, box.h]);
  if (!source) return { url: photoThumbUrl(photo ?? null), pending: false };
  const made = cellPictures().peek(source, box);
  if (made === undefined) return { url: null, pending: true };
  return { url: made ?? photoThumbUrl(photo ?? null), pending: false };
}

/** Has the picture of a cell not drawn yet made ahead, in the background, for when it is. */
export function makeCellPictureAhead(photo: PhotoSlot | undefined, cssW: number, cssH: number, zoom: number): void {
  const source = smallViewBytes(photo ?? null);
  if (source) cellPictures().makeAhead(source, photo?.mime ?? '', cellBox(cssW, cssH, zoom));
}
