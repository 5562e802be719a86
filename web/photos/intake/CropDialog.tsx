// The "CROP 16∶9" step: the user zooms and pans the picture behind a 16:9 frame.
// It shows the decoded picture itself (its canvas), so what is cut is what was shown.
import { useCallback, useEffect, useLayoutEffect, useRef, type CSSProperties } from 'react';
import { MESSAGE_ROOM, primaryButtonStyle, styleTokens as t } from '../../styles/tokens';
import { LAYERS } from '../../grid';
import { PHOTO_BACKGROUND, type CropRect, type DecodedPicture } from './pictureIntake';
import { usePanZoom } from './usePanZoom';

export interface CropDialogProps {
  image: DecodedPicture;
  onApply: (rect: CropRect) => void;
  onCancel: () => void;
}

const key: CSSProperties = {
  height: t.btnH - 8,
  padding: '0 18px',
  background: t.bg2,
  border: `1px solid ${t.line}`,
  borderRadius: t.rBtn,
  fontSize: 13,
  letterSpacing: 1,
  fontFamily: 'inherit',
  cursor: 'pointer',
};

export const cropDialogStyles = {
  backdrop: {
    position: 'fixed',
    inset: 0,
    bottom: MESSAGE_ROOM,
    background: 'rgba(0,0,0,0.88)',
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    zIndex: LAYERS.popupFrame,
  },
  card: {
    background: t.bg1,
    border: `1px solid ${t.line2}`,
    borderRadius: t.r,
    padding: 16,
    display: 'flex',
    flexDirection: 'column',
    gap: 10,
  },
  title: { color: t.tm, fontSize: 12, letterSpacing: 2 },
  frame: {
    position: 'relative',
    width: 'min(76vw, 840px)',
    aspectRatio: '16 / 9',
    overflow: 'hidden',
    background: t.bg0,
    borderRadius: t.rBtn,
    touchAction: 'none',
  },
  frameBorder: {
    position: 'absolute',
    inset: 0,
    border: `1px solid ${t.line2}`,
    borderRadius: t.rBtn,
    pointerEvents: 'none',
  },
  hint: { color: t.tl, fontSize: 11, letterSpacing: 1, textAlign: 'center' },
  keys: { display: 'flex', justifyContent: 'flex-end', gap: 8 },
  cancel: { ...key, color: t.cancelTx },
  apply: { ...key, color: t.tx, ...primaryButtonStyle },
} satisfies Record<string, CSSProperties>;

const s = cropDialogStyles;

/** The decoded picture's own canvas, placed inside the element; anything else is drawn once into a canvas of its size. */
function PictureCanvas({ image }: { image: DecodedPicture }) {
  const holder = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const box = holder.current;
    if (!box) return;
    let canvas: HTMLCanvasElement;
    if (image.bitmap instanceof HTMLCanvasElement) {
      canvas = image.bitmap;
    } else {
      canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      try {
        canvas.getContext('2d')?.drawImage(image.bitmap, 0, 0);
      } catch {
        // Nothing drawable: the frame stays empty.
      }
    }
    canvas.style.cssText = 'display:block;width:100%;height:100%';
    box.appendChild(canvas);
    return () => {
      canvas.remove();
    };
  }, [image]);
  return <div ref={holder} style={{ width: '100%', height: '100%' }} />;
}

export function CropDialog({ image, onApply, onCancel }: CropDialogProps) {
  const frame = useRef<HTMLDivElement>(null);
  const pz = usePanZoom(frame, { image: { w: image.width, h: image.height }, min: 'cover' });
  const live = useRef({ pz, onApply, onCancel });
  live.current = { pz, onApply, onCancel };

  const apply = useCallback(() => {
    const { view, t: tr } = live.current.pz;
    if (!view || !tr) return;
    live.current.onApply({ x: -tr.ox / tr.s, y: -tr.oy / tr.s, width: view.w / tr.s, height: view.h / tr.s });
  }, []);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        live.current.onCancel();
      } else if (e.key === 'Enter') {
        e.preventDefault();
        apply();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [apply]);

  const tr = pz.t;
  return (
    <div className="qvn-crop-backdrop" style={s.backdrop} onClick={(e) => e.stopPropagation()} role="presentation">
      <div className="qvn-crop-card" style={s.card} role="dialog" aria-label="CROP 16∶9">
        <div style={s.title}>CROP 16∶9</div>
        <div
          ref={frame}
          className="qvn-crop-frame"
          style={s.frame}
          onPointerDown={pz.onPointerDown}
          onPointerMove={pz.onPointerMove}
          onPointerUp={pz.onPointerUp}
          onPointerCancel={pz.onPointerUp}
        >
          {tr && (
            <div
              className="qvn-crop-picture"
              style={{
                position: 'absolute',
                left: 0,
                top: 0,
                width: image.width,
                height: image.height,
                maxWidth: 'none',
                // As the photo will be stored: its transparent parts on white.
                background: PHOTO_BACKGROUND,
                transformOrigin: '0 0',
                transform: `translate(${tr.ox}px, ${tr.oy}px) scale(${tr.s})`,
                userSelect: 'none',
                cursor: pz.dragging ? 'grabbing' : 'grab',
              }}
            >
              <PictureCanvas image={image} />
            </div>
          )}
          <div style={s.frameBorder} />
        </div>
        <div style={s.hint}>Wheel — zoom · drag — pan · Enter — apply · Esc — cancel</div>
        <div style={s.keys}>
          <button type="button" className="qvn-key" style={s.cancel} onClick={onCancel}>
            CANCEL
          </button>
          <button type="button" className="qvn-key" style={s.apply} onClick={apply}>
            APPLY
          </button>
        </div>
      </div>
    </div>
  );
}
