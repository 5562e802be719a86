// The frames panel's keys outside draw mode: ADD, REPLACE, DELETE, DRAW and
// SKETCH, then the zoom view's keys or the count of photos.
import type { CSSProperties } from 'react';
import { PHOTO_SLOTS } from '../../document';
import { styleTokens as t } from '../../styles/tokens';
import type { PanZoomState } from '../intake/usePanZoom';
import { framesPanelStyles as s } from './framesPanelStyles';

export interface FramesKeyRowProps {
  count: number;
  hasPhoto: boolean;
  hasSketch: boolean;
  sketch: boolean;
  zoom: boolean;
  pz: PanZoomState;
  onAdd: () => void;
  onReplace: () => void;
  onDelete: () => void;
  onDraw: () => void;
  onSketch: () => void;
  onZoomOff: () => void;
}

export function FramesKeyRow({ count, hasPhoto, hasSketch, sketch, zoom, pz, onAdd, onReplace, onDelete, onDraw, onSketch, onZoomOff }: FramesKeyRowProps) {
  const keyStyle = (enabled: boolean, color: string = t.tx): CSSProperties => ({ ...s.key, color: enabled ? color : t.tl, cursor: enabled ? 'pointer' : 'default' });
  const full = count >= PHOTO_SLOTS;
  return (
    <div className="qvn-frames-row" style={s.row}>
      <button type="button" className="qvn-key" style={keyStyle(!full)} disabled={full} title="Add to the first empty cell" onClick={onAdd}>
        + ADD
      </button>
      <button type="button" className="qvn-key" style={keyStyle(hasPhoto)} disabled={!hasPhoto} onClick={onReplace}>
        REPLACE
      </button>
      <button type="button" className="qvn-key" style={keyStyle(hasPhoto, t.cancelTx)} disabled={!hasPhoto} onClick={onDelete}>
        DELETE
      </button>
      <button type="button" className="qvn-key" style={keyStyle(hasPhoto)} disabled={!hasPhoto} title="Draw on the frame with the mouse" onClick={onDraw}>
        DRAW
      </button>
      {hasSketch && (
        <button
          type="button"
          className="qvn-key"
          style={{ ...s.key, color: sketch ? t.tx : t.tl }}
          title={sketch ? 'Hide the sketch' : 'Show the sketch'}
          onClick={onSketch}
        >
          SKETCH
        </button>
      )}
      <span style={s.rowSpace} />
      {zoom ? (
        <span style={s.rowEnd}>
          <button type="button" className="qvn-key" style={s.key} title="Zoom out (−)" onClick={() => pz.zoomBy(0.8)}>
            −
          </button>
          <button type="button" className="qvn-key" style={keyStyle(!pz.isAtMin)} disabled={pz.isAtMin} title="Fit (0)" onClick={() => pz.reset()}>
            0
          </button>
          <button type="button" className="qvn-key" style={s.key} title="Zoom in (+)" onClick={() => pz.zoomBy(1.25)}>
            +
          </button>
          <button type="button" className="qvn-key" style={s.key} title="Exit zoom (Esc)" onClick={onZoomOff}>
            ZOOM OFF
          </button>
        </span>
      ) : (
        <span className="qvn-frames-count" style={{ ...s.count, marginLeft: 'auto' }}>{`${count} / ${PHOTO_SLOTS}`}</span>
      )}
    </div>
  );
}
