import type { SyntheticEvent } from 'react';
import { hasStrokes, sparePhotos, type MarksSlot, type PhotoSlot } from '../document';
import { uiPrefsStore } from '../frame/prefs/uiPrefsStore';
import { PHOTO_COLUMN_WIDTH, styleTokens as t, TILE_HEIGHT, TILE_MARGIN, TILE_PADDING } from '../styles/tokens';
import { makeCellPictureAhead, PhotoMarksOverlay, SparePhotosBadge, useCellPicture, type PhotoTone } from '../photos';

/** A photo cell fills the tile's height inside its padding. */
const CELL_HEIGHT = TILE_HEIGHT - 2 * TILE_PADDING;

/** How many rows a table shows from its top at the current zoom (about: the bars above are not counted). */
export function rowsInView(): number {
  const zoom = uiPrefsStore.getState().tableZoom || 1;
  const height = (typeof window !== 'undefined' && window.innerHeight) || 800;
  return Math.ceil(height / (zoom * (TILE_HEIGHT + TILE_MARGIN)));
}

/** Has the picture of a photo cell made ahead, for a table not shown yet. */
export function makePhotoCellAhead(photo: PhotoSlot | undefined): void {
  makeCellPictureAhead(photo, PHOTO_COLUMN_WIDTH, CELL_HEIGHT, uiPrefsStore.getState().tableZoom, t.r);
}

export interface PhotoCellProps {
  photo: PhotoSlot | undefined;
  marks: MarksSlot | undefined;
  /** The row's whole photo list, on the third cell: its spare photos are counted. */
  badge?: readonly (PhotoSlot | undefined)[];
  tone: PhotoTone;
  /** Drawn with its table's first rows: shows the photo itself while its picture is being made. */
  firstDrawing?: boolean;
}

/** A photo cell showing the photo itself while its picture is made is marked so. */
export const PHOTO_ITSELF = '[data-qvn-picture="photo"]';

const coverStyle = { position: 'absolute', inset: 0, width: '100%', height: '100%', objectFit: 'cover' } as const;

/** The picture on top is decoded before the photo under it goes: the cell never shows a frame without either. */
function whenDecoded(shown: (() => void) | undefined) {
  if (!shown) return undefined;
  return (e: SyntheticEvent<HTMLImageElement>) => void e.currentTarget.decode().then(shown, shown);
}

export function PhotoCell({ photo, marks, badge, tone, firstDrawing }: PhotoCellProps) {
  const zoom = uiPrefsStore((s) => s.tableZoom);
  // The photo scaled to the cell once, not decoded at full size each time it scrolls into view.
  const { url, pending, photo: itself, shown, rounded } = useCellPicture(photo, PHOTO_COLUMN_WIDTH, CELL_HEIGHT, zoom, firstDrawing, t.r);
  // Clipped to its rounded corners only while something is drawn there that does not leave them clear itself:
  // a rounded clip costs every repaint of the cell.
  const clipped = (!!url && !rounded) || !!itself || hasStrokes(marks ?? null) || (!!badge && sparePhotos(badge).length > 0);
  // The place of what lies over the picture; an empty cell's "+" needs none, and a positioned box is a layer every repaint paints apart.
  const placing = !!url || !!itself || pending || !!badge;
  return (
    <span
      className="qvn-photo-cell"
      data-qvn-picture={pending ? 'pending' : itself ? 'photo' : undefined}
      style={{ ...(placing ? { position: 'relative' } : {}), display: 'grid', placeItems: 'center', width: '100%', height: '100%', ...(clipped ? { overflow: 'hidden', borderRadius: t.r } : {}) }}
    >
      {url || itself || pending ? (
        <>
          {/* Painted whole in the first frame it is in, not left blank for a frame or more. */}
          {itself && <img key="photo" src={itself} alt="" draggable={false} decoding="sync" style={coverStyle} />}
          {url && <img key="picture" src={url} alt="" draggable={false} onLoad={whenDecoded(shown)} style={coverStyle} />}
          <PhotoMarksOverlay marks={marks ?? null} />
        </>
      ) : (
        <span style={{ color: t.tl, fontSize: 14 }}>+</span>
      )}
      {badge && <SparePhotosBadge photos={badge} tone={tone} />}
    </span>
  );
}
