import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { styleTokens as t } from '../../styles/tokens';
import { LAYERS } from '../../styles/layers';
import type { DragState } from '../types';

export interface DragGhostProps {
  drag: DragState<unknown, unknown>;
  label?: string | null;
  /** A colour of `styleTokens`. */
  tint: string;
  children?: ReactNode;
}

export const DRAG_LAYER_CLASS = 'qvn-drag-layer';

/**
 * The fixed layer ghosts are drawn in, kept for the page's life: taking a fixed
 * element away repaints the whole window in this web view, while taking away
 * what lies inside one repaints only its own box.
 */
function dragLayer(): HTMLElement {
  let layer = document.querySelector<HTMLElement>(`body > .${DRAG_LAYER_CLASS}`);
  if (!layer) {
    layer = document.createElement('div');
    layer.className = DRAG_LAYER_CLASS;
    Object.assign(layer.style, { position: 'fixed', left: '0', top: '0', width: '0', height: '0', zIndex: String(LAYERS.dragGhost), pointerEvents: 'none' });
    document.body.appendChild(layer);
  }
  return layer;
}

/** The floating copy of a dragged element, on the page's top level at the size seen on screen. */
export function DragGhost({ drag, label, tint, children }: DragGhostProps) {
  const ghost = (
    <div
      className="qvn-drag-ghost"
      style={{
        position: 'absolute',
        left: 0,
        top: 0,
        // Moved on a layer of its own where the web view composites: following the pointer repaints nothing beneath it.
        transform: `translate3d(${drag.x - drag.dx}px, ${drag.y - drag.dy}px, 0)`,
        willChange: 'transform',
        pointerEvents: 'none',
      }}
    >
      <div style={{ width: drag.w * drag.scale, height: drag.h * drag.scale }}>
        <div style={{ width: drag.w, height: drag.h, transform: `scale(${drag.scale})`, transformOrigin: '0 0' }}>{children}</div>
      </div>
      {label != null && label !== '' && (
        <div
          className="qvn-drag-label"
          style={{
            position: 'absolute',
            top: 0,
            left: `calc(100% + 8px)`,
            padding: '2px 7px',
            background: t.bg1,
            border: `1px solid ${tint}`,
            color: tint,
            borderRadius: 4,
            fontSize: 11,
            letterSpacing: '0.14em',
            whiteSpace: 'nowrap',
          }}
        >
          {label}
        </div>
      )}
    </div>
  );
  return createPortal(ghost, dragLayer());
}
