// Stand-ins for the names other folders have not landed yet. Each is swapped for
// the real one by changing its import line; none pretends to do more than it shows.
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { firstFreeSlot, readPhotoSlots, setSlotPhoto, sparePhotos, type MarksSlot, type PhotoRef, type PhotoSlot, type ShowPackage } from '../document';
import { getGoboImageUrl } from '../catalogues';
import { failureText } from '../frame/files/documentTexts';
import { registerPhotoDropTarget } from '../frame/files/photoDrop';
import { LAYERS, PopupFrame } from '../grid';
import { photoFromFile } from '../photos';
import { styleTokens as t } from '../styles/tokens';

// ---- web/photos ---------------------------------------------------------

export type PhotoTone = 'fixture' | 'preset' | 'cue' | 'show';

export function entityTone(entity: string): PhotoTone {
  const e = entity.toLowerCase();
  return e === 'preset' || e === 'cue' || e === 'show' ? e : 'fixture';
}

const objectUrls = new WeakMap<Blob, string>();
function blobUrl(blob: Blob): string | null {
  if (typeof URL.createObjectURL !== 'function') return null;
  let url = objectUrls.get(blob);
  if (!url) {
    url = URL.createObjectURL(blob);
    objectUrls.set(blob, url);
  }
  return url;
}

/** A small picture of the photo, or null when nothing can be shown. */
export function photoThumbUrl(photo: PhotoRef | null | undefined): string | null {
  if (!photo) return null;
  if (photo.thumb) return `data:image/jpeg;base64,${photo.thumb}`;
  if (photo.blob) return blobUrl(photo.blob);
  if (photo.base64) return `data:${photo.mime || 'image/jpeg'};base64,${photo.base64}`;
  if (photo.preview) return `data:image/jpeg;base64,${photo.preview}`;
  return null;
}

function photoFullUrl(photo: PhotoRef): string | null {
  if (photo.blob) return blobUrl(photo.blob);
  if (photo.base64) return `data:${photo.mime || 'image/jpeg'};base64,${photo.base64}`;
  return photoThumbUrl(photo);
}

/** Draws no marks until the marks overlay lands. */
export function PhotoMarksOverlay(_props: { marks: MarksSlot | undefined }): ReactNode {
  return null;
}

export function SparePhotosBadge({ photos, tone: _tone }: { photos: readonly (PhotoSlot | undefined)[]; tone: PhotoTone }) {
  const n = sparePhotos(photos.slice(0, 6) as PhotoSlot[]).length;
  if (n === 0) return null;
  return (
    <span style={{ position: 'absolute', right: 4, bottom: 4, fontSize: 10, letterSpacing: '0.08em', color: t.tx, background: t.bg0, borderRadius: 3, padding: '1px 4px' }}>
      {`+${n} spare`}
    </span>
  );
}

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

// ---- web/pickers --------------------------------------------------------

/** The round gobo picture; a dim disc while it loads or when there is none. */
export function GoboThumb({ code, size }: { code: string; size: number }) {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    setUrl(null);
    getGoboImageUrl(code).then(
      (u) => live && setUrl(u),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [code]);
  const box = { width: size, height: size, borderRadius: '50%', flex: 'none', background: t.bg0, border: `1px solid ${t.line}` } as const;
  return url ? <img src={url} alt="" draggable={false} style={{ ...box, objectFit: 'cover' }} /> : <span style={{ ...box, display: 'inline-block' }} />;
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

export function ConsoleImportDialog({ onClose }: { pkg: ShowPackage; onApply: (pkg: ShowPackage) => void; onReview: (source: unknown) => void; onClose: () => void }) {
  return <StandinPopup title="IMPORT FROM CONSOLE" onClose={onClose} />;
}

export function MergeSectionChooser({ onClose }: { onClose: () => void }) {
  return <StandinPopup title="MERGE" onClose={onClose} />;
}

export type ExportAim = 'html' | 'print';

export function ExportDialog({ aim, onClose }: { pkg: ShowPackage; aim: ExportAim; onIssue: () => void; onHtml: (o: unknown) => void; onPrint: (o: unknown) => void; onClose: () => void }) {
  return <StandinPopup title={aim === 'html' ? 'EXPORT HTML' : 'PRINT'} onClose={onClose} />;
}

export function FeedbackDialog({ onClose }: { onClose: () => void }) {
  return <StandinPopup title="FEEDBACK" onClose={onClose} />;
}

export function HelpDialog({ onClose }: { onClose: () => void; section?: string }) {
  return <StandinPopup title="HELP" onClose={onClose} />;
}

export async function exportSheetHtml(_pkg: ShowPackage, _options: unknown): Promise<void> {}
export async function printPackage(_pkg: ShowPackage, _options: unknown): Promise<void> {}

// ---- the review of a merge or import ------------------------------------

/** Until the review lands a merge has nothing to ask for: it stays idle. */
export function startDocumentMerge(): void {}

/** No section is ever under review yet. */
export function reviewPropsFor(_section: string, _pairs: readonly unknown[]): undefined {
  return undefined;
}
