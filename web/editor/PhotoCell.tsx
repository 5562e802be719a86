import type { MarksSlot, PhotoSlot } from '../document';
import { styleTokens as t } from '../styles/tokens';
import { PhotoMarksOverlay, photoThumbUrl, SparePhotosBadge, type PhotoTone } from '../photos';

export interface PhotoCellProps {
  photo: PhotoSlot | undefined;
  marks: MarksSlot | undefined;
  /** The row's whole photo list, on the third cell: its spare photos are counted. */
  badge?: readonly (PhotoSlot | undefined)[];
  tone: PhotoTone;
}

export function PhotoCell({ photo, marks, badge, tone }: PhotoCellProps) {
  const url = photoThumbUrl(photo ?? null);
  return (
    <span className="qvn-photo-cell" style={{ position: 'relative', display: 'grid', placeItems: 'center', width: '100%', height: '100%', overflow: 'hidden', borderRadius: t.r }}>
      {url ? (
        <>
          <img src={url} alt="" draggable={false} style={{ position: 'absolute', inset: 0, width: '100%', height: '100%', objectFit: 'cover' }} />
          <PhotoMarksOverlay marks={marks ?? null} />
        </>
      ) : (
        <span style={{ color: t.tl, fontSize: 14 }}>+</span>
      )}
      {badge && <SparePhotosBadge photos={badge} tone={tone} />}
    </span>
  );
}
