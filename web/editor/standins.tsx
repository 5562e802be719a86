// Stand-ins for the names other folders have not landed yet. Each is swapped for
// the real one by changing its import line; none pretends to do more than it shows.
import { useEffect, useMemo, useState } from 'react';
import { firstFreeSlot, readPhotoSlots, setSlotPhoto, type MarksSlot, type PhotoSlot, type ShowPackage } from '../document';
import { failureText } from '../frame/files/documentTexts';
import { registerPhotoDropTarget } from '../frame/files/photoDrop';
import { LAYERS, PopupFrame } from '../grid';
import { photoFromFile, photoFullUrl, type PhotoTone } from '../photos';
import { styleTokens as t } from '../styles/tokens';

// ---- web/photos: the frames panel ---------------------------------------

export interface FramesChange {
  photos: PhotoSlot[];
  photoMarks: MarksSlot[];
}

export interface FramesPanelProps {
  photos: readonly PhotoSlot[];
  marks: readonly MarksSlot[] | undefined;
  caption: string;
  tone: PhotoTone;
  onChange: (change: FramesChange) => void;
  onClose: () => void;
}

/** The record's six slots; a picture dropped on the window goes into the first empty one. */
export function FramesPanel({ photos, marks, caption, onChange, onClose }: FramesPanelProps) {
  const slots = readPhotoSlots({ photos });
  const [failure, setFailure] = useState<string | null>(null);
  const latest = useMemo(() => ({ photos: slots, photoMarks: (marks ?? []) as MarksSlot[] }), [slots, marks]);
  useEffect(
    () =>
      registerPhotoDropTarget((paths) => {
        const path = paths[0];
        if (!path) return;
        photoFromFile(path).then(
          (photo) => {
            setFailure(null);
            const free = firstFreeSlot(latest.photos);
            onChange(setSlotPhoto(latest, free >= 0 ? free : 0, photo));
          },
          (e) => setFailure(failureText(e)),
        );
      }),
    [latest, onChange],
  );
  return (
    <div
      className="qvn-frames-panel"
      style={{ position: 'fixed', right: 16, top: 80, width: 360, zIndex: LAYERS.framesPanel, background: t.bg1, border: `1px solid ${t.line2}`, borderRadius: t.r, padding: 12, color: t.tx }}
    >
      <div style={{ display: 'flex', alignItems: 'center', marginBottom: 8, letterSpacing: '0.1em', fontSize: 13 }}>
        <span style={{ flex: 1 }}>{caption}</span>
        <button type="button" className="qvn-key" onClick={onClose} title="Close">
          ✕
        </button>
      </div>
      <div style={{ display: 'grid', gridTemplateColumns: 'repeat(3, 1fr)', gap: 6 }}>
        {slots.map((photo, i) => {
          const url = photo ? photoFullUrl(photo) : null;
          return (
            <div key={i} style={{ aspectRatio: '16 / 9', overflow: 'hidden', background: t.bg0, border: `1px solid ${t.line}`, borderRadius: t.r, color: t.tl, fontSize: 11 }}>
              {url ? <img src={url} alt="" style={{ width: '100%', height: '100%', objectFit: 'cover' }} /> : `${i + 1}`}
            </div>
          );
        })}
      </div>
      {failure && <div style={{ marginTop: 8, color: t.cancelTx, fontSize: 12 }}>{failure}</div>}
    </div>
  );
}

// ---- dialogs of other screens -------------------------------------------

function StandinPopup({ title, onClose }: { title: string; onClose: () => void }) {
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);
  return (
    <PopupFrame title={title} onClose={onClose} width={420}>
      <div style={{ color: t.tm, fontSize: 12 }}>Not available in this build yet.</div>
    </PopupFrame>
  );
}

export function MergeSectionChooser({ onClose }: { onClose: () => void }) {
  return <StandinPopup title="MERGE" onClose={onClose} />;
}

// ---- the review of a merge or import ------------------------------------

/** Until the review lands a merge has nothing to ask for: it stays idle. */
export function startDocumentMerge(): void {}

/** No section is ever under review yet. */
export function reviewPropsFor(_section: string, _pairs: readonly unknown[]): undefined {
  return undefined;
}
