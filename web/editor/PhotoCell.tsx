import type { MarksSlot, PhotoSlot } from '../document';
import { uiPrefsStore } from '../frame/prefs/uiPrefsStore';
import { PHOTO_COLUMN_WIDTH, styleTokens as t, TILE_HEIGHT, TILE_PADDING } from '../styles/tokens';
import { PhotoMarksOverlay, SparePhotosBadge, useCellPicture, type PhotoTone } from '../photos';

/** A photo cell fills the tile's height inside its padding. */
const CELL_HEIGHT = TILE_HEIGHT - 2 * TILE_PADDING;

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
