import type { CSSProperties } from 'react';
import { styleTokens as t } from '../styles/tokens';
import { LAYERS } from '../styles/layers';

/** The error and notice boxes' distance from the window's edges, and from what lies above them. */
export const MESSAGE_GAP = 16;

const box: CSSProperties = {
  position: 'fixed',
  left: MESSAGE_GAP,
  right: MESSAGE_GAP,
  bottom: MESSAGE_GAP,
  borderRadius: t.r,
  padding: '10px 14px',
  zIndex: LAYERS.notice,
  cursor: 'pointer',
};

export const rootOverlayStyles = {
  backdrop: {
    position: 'fixed',
    inset: 0,
    background: 'rgba(15,15,15,0.82)',
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    zIndex: LAYERS.busy,
  },
  heldBackdrop: { display: 'none' },
  card: {
    width: 340,
    background: t.bg2,
    border: `1px solid ${t.line2}`,
    borderRadius: t.r,
    padding: 20,
    display: 'flex',
    flexDirection: 'column',
    gap: 10,
    alignItems: 'center',
  },
  label: { letterSpacing: 1 },
  track: { width: '100%', height: 6, background: t.bg0, borderRadius: 3, overflow: 'hidden' },
  fill: { height: '100%', background: t.accTx, transition: 'width 120ms' },
  percent: { color: t.tm, fontSize: 12 },
  notice: { ...box, background: t.warnBg, color: t.warnTx, border: `1px solid ${t.warnBorder}` },
  error: { ...box, background: t.cancelBg, color: t.cancelTx, border: `1px solid ${t.cancelTx}` },
  noticeTitle: { letterSpacing: 0.6, fontWeight: 700, textTransform: 'uppercase' },
  noticeText: { marginTop: 2 },
} satisfies Record<string, CSSProperties>;
