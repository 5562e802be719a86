import type { ReactNode } from 'react';
import { shadowClass } from '../../styles/shadows';
import { popupStyles as s } from './popupStyles';

export interface PopupFrameProps {
  title: string;
  onClose: () => void;
  /** Card width at zoom 1, px. */
  width?: number;
  tools?: ReactNode;
  zoom?: number;
  footer?: ReactNode;
  children?: ReactNode;
}

/** The one frame of the editor's popups: dimmed backdrop, title line, scrolling body, footer. */
export function PopupFrame({ title, onClose, width = 600, tools, zoom = 1, footer, children }: PopupFrameProps) {
  return (
    <div
      className="qvn-popup-backdrop"
      style={s.backdrop}
      // Only a press that starts on the dimmed area closes; one begun in the card never does.
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      {/* The card's shadow, on the box around it: the card clips its corners. */}
      <div className={shadowClass('popup', { radius: 10, border: 0 })}>
        <div className="qvn-popup-card" role="dialog" aria-label={title} style={{ ...s.card, width: Math.round(width * zoom) }}>
          <div style={s.head}>
            <span style={s.title}>{title}</span>
            <span style={s.gap} />
            {tools}
            <button type="button" className="qvn-key" style={s.closeKey} title="Close" onClick={onClose}>
              ✕
            </button>
          </div>
          <div className="qvn-popup-body" style={{ ...s.body, zoom }}>
            {children}
          </div>
          {footer != null && (
            <div className="qvn-popup-footer" style={{ ...s.footer, zoom }}>
              {footer}
            </div>
          )}
        </div>
      </div>
    </div>
  );
}
