// Stand-in modal frame until the shared one lands.
import type { ReactNode } from 'react';
import { styleTokens as t } from '../styles/tokens';

export interface PopupFrameProps {
  title: string;
  onClose: () => void;
  width?: number;
  tools?: ReactNode;
  zoom?: number;
  footer?: ReactNode;
  children?: ReactNode;
}

export function PopupFrame({ title, onClose, width = 600, tools, zoom = 1, footer, children }: PopupFrameProps) {
  return (
    <div
      onMouseDown={(e) => e.target === e.currentTarget && onClose()}
      style={{ position: 'fixed', inset: 0, background: 'rgba(0,0,0,.55)', zIndex: 1000 }}
    >
      <div
        role="dialog"
        aria-label={title}
        style={{
          position: 'absolute',
          left: '50%',
          top: '8vh',
          transform: 'translateX(-50%)',
          width: Math.round(width * zoom),
          maxWidth: '94vw',
          maxHeight: '80vh',
          display: 'flex',
          flexDirection: 'column',
          background: t.bg1,
          border: `1px solid ${t.line}`,
          borderRadius: t.r,
          color: t.tx,
        }}
      >
        <div style={{ display: 'flex', alignItems: 'center', gap: 8, padding: '10px 14px', borderBottom: `1px solid ${t.line}` }}>
          <span style={{ fontSize: 14, letterSpacing: '0.22em', flex: 1 }}>{title}</span>
          {tools}
          <button className="qvn-key" onClick={onClose} style={{ background: 'none', border: 'none', color: t.tm, cursor: 'pointer' }}>
            ✕
          </button>
        </div>
        <div style={{ overflow: 'auto', display: 'flex', flexDirection: 'column', gap: 9 * zoom, padding: `${16 * zoom}px ${18 * zoom}px` }}>
          {children}
        </div>
        {footer && <div style={{ padding: `${10 * zoom}px ${18 * zoom}px`, borderTop: `1px solid ${t.line}` }}>{footer}</div>}
      </div>
    </div>
  );
}
