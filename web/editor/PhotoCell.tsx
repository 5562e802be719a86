import type { MarksSlot, PhotoSlot } from '../document';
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
  makeCellPictureAhead(photo, PHOTO_COLUMN_WIDTH, CELL_HEIGHT, uiPrefsStore.getState().tableZoom);
}

export interface PhotoCellProps {
  photo: PhotoSlot | undefined;
  marks: MarksSlot | undefined;
  /** The row's whole photo list, on the third cell: its spare photos are counted. */
  badge?: readonly (PhotoSlot | undefined)[];
  tone: PhotoTone;
}

export function PhotoCell({ photo, marks, badge, tone }: PhotoCellProps) {
  const zoom = uiPrefsStore((s) => s.tableZoom);
  // The photo scaled to the cell once, not decoded at full size each time it scrolls into view.
  const { url, pending } = useCellPicture(photo, PHOTO_COLUMN_WIDTH, CELL_HEIGHT, zoom);
  return (
    <span
      className="qvn-photo-cell"
      data-qvn-picture={pending ? 'pending' : undefined}
      style={{ position: 'relative', display: 'grid', placeItems: 'center', width: '100%', height: '100%', overflow: 'hidden', borderRadius: t.r }}
    >
      {url || pending ? (
        <>
          {url && <img src={url} alt="" draggable={false} style={{ position: 'absolute', inset: 0, width: '100%', height: '100%', objectFit: 'cover' }} />}
          <PhotoMarksOverlay marks={marks ?? null} />
        </>
      ) : (
        <span style={{ color: t.tl, fontSize: 14 }}>+</span>
      )}
      {badge && <SparePhotosBadge photos={badge} tone={tone} />}
    </span>
  );
}
