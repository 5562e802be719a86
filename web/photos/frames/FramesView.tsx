// The frames panel's large view of the selected slot: the picture fitted or
// zoomed, its marks (live while drawing), or the empty slot's hint.
import type { CSSProperties, RefObject } from 'react';
import { SHEET_PHOTO_SLOTS, type PhotoMarks, type PhotoSlot } from '../../document';
import type { PanZoomState } from '../intake/usePanZoom';
import { PhotoMarksOverlay } from '../PhotoMarksOverlay';
import { SpareSlotOverlay } from '../photoLabels';
import type { PhotoTone } from '../photoTones';
import { framesPanelStyles as s } from './framesPanelStyles';
import { marksBoxIn, marksBoxInView } from './placement';
import type { useDrawMode } from './useDrawMode';

const ZOOM_TIP = 'Wheel / + − zoom · 0 reset · drag pan · Esc exit zoom';
const DRAW_TIP = 'Draw with the mouse · Shift — straight / 15° / circle · Cmd/Ctrl+Z undo · Esc done';

type Box = { left: number; top: number; width: number; height: number };
const pct = (b: Box): CSSProperties => ({
  position: 'absolute',
  left: `${b.left * 100}%`,
  top: `${b.top * 100}%`,
  width: `${b.width * 100}%`,
  height: `${b.height * 100}%`,
});

export interface FramesViewProps {
  viewRef: RefObject<HTMLDivElement | null>;
  frameRef: RefObject<HTMLDivElement | null>;
  slot: number;
  photo: PhotoSlot | null;
  url: string | null;
  marks: PhotoMarks | null;
  showMarks: boolean;
  draw: ReturnType<typeof useDrawMode>;
  zoom: boolean;
  onZoom: () => void;
  pz: PanZoomState;
  natural: { w: number; h: number } | null;
  onNatural: (size: { w: number; h: number }) => void;
  tone: PhotoTone;
}

export function FramesView({ viewRef, frameRef, slot, photo, url, marks, showMarks, draw, zoom, onZoom, pz, natural, onNatural, tone }: FramesViewProps) {
  const zoomed = zoom && !!natural && !draw.on;
  const viewCursor = draw.on ? 'crosshair' : zoomed ? (pz.dragging ? 'grabbing' : 'grab') : photo ? 'zoom-in' : 'default';
  const viewTip = draw.on ? DRAW_TIP : zoomed ? ZOOM_TIP : photo ? 'Click — zoom' : undefined;

  // Draw mode listens on the view itself (useDrawMode).
  const viewHandlers = draw.on
    ? {}
    : zoomed
      ? { onPointerDown: pz.onPointerDown, onPointerMove: pz.onPointerMove, onPointerUp: pz.onPointerUp, onPointerCancel: pz.onPointerUp }
      : {};

  const marksLayer = (box: Box, withLive: boolean) => (
    <div ref={frameRef} className="qvn-frames-marks" style={{ ...pct(box), pointerEvents: 'none' }}>
      {showMarks && <PhotoMarksOverlay marks={marks} live={withLive ? draw.live : null} />}
    </div>
  );

  return (
    <div
      ref={viewRef}
      className="qvn-frames-view"
      title={viewTip}
      style={{ ...s.view, cursor: viewCursor, boxShadow: draw.on ? `inset 0 0 0 1px ${draw.color}` : undefined }}
      onClick={() => {
        if (photo && !draw.on && !zoom) onZoom();
      }}
      {...viewHandlers}
    >
      {!photo || !url ? (
        <div style={s.viewEmpty}>
          <span style={s.emptyWord}>{`${slot < SHEET_PHOTO_SLOTS ? 'SHEET' : 'SPARE'} ${slot + 1}`}</span>
          <span style={s.emptyHow}>file dialog · drag&amp;drop · Cmd/Ctrl+V</span>
        </div>
      ) : zoomed && pz.t ? (
        <div
          style={{
            position: 'absolute',
            left: 0,
            top: 0,
            width: natural!.w,
            height: natural!.h,
            transformOrigin: '0 0',
            transform: `translate(${pz.t.ox}px, ${pz.t.oy}px) scale(${pz.t.s})`,
          }}
        >
          <img src={url} alt="" draggable={false} style={{ width: '100%', height: '100%', display: 'block', userSelect: 'none' }} />
          {marksLayer(marksBoxIn(natural), false)}
        </div>
      ) : (
        <>
          <img
            src={url}
            alt=""
            draggable={false}
            className="qvn-frames-picture"
            style={s.picture}
            onLoad={(e) => {
              const img = e.currentTarget;
              if (img.naturalWidth > 0 && img.naturalHeight > 0) onNatural({ w: img.naturalWidth, h: img.naturalHeight });
            }}
          />
          {marksLayer(marksBoxInView(natural), draw.on)}
        </>
      )}
      {photo && !draw.on && <SpareSlotOverlay slot={slot} tone={tone} />}
    </div>
  );
}
