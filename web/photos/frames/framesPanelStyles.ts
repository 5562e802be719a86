import type { CSSProperties } from 'react';
import { LAYERS } from '../../grid';
import { styleTokens as t } from '../../styles/tokens';

// The sizes by which the panel's height follows its width (see placement).
export const PANEL_PADDING = 12;
export const PANEL_BORDER = 1;
export const STRIP_GAP = 10;
export const SPARE_INSET = 11; // its 1 px rule and 10 px of space
export const CELL_GAP = 6;

const key: CSSProperties = {
  height: 30,
  padding: '0 12px',
  background: t.bg2,
  border: `1px solid ${t.line}`,
  borderRadius: t.rBtn,
  fontSize: 12,
  letterSpacing: 1,
  fontFamily: 'inherit',
  color: t.tx,
  cursor: 'pointer',
  flex: 'none',
};

export const framesPanelStyles = {
  panel: {
    position: 'fixed',
    background: t.bg1,
    border: `${PANEL_BORDER}px solid ${t.line2}`,
    borderRadius: t.r,
    padding: PANEL_PADDING,
    display: 'flex',
    flexDirection: 'column',
    gap: 8,
    zIndex: LAYERS.framesPanel,
    color: t.tx,
    boxSizing: 'border-box',
  },
  titleRow: { display: 'flex', alignItems: 'center', gap: 6, cursor: 'grab', userSelect: 'none' },
  title: {
    flex: 1,
    minWidth: 0,
    fontSize: 12,
    letterSpacing: 2,
    color: t.tm,
    whiteSpace: 'nowrap',
    overflow: 'hidden',
    textOverflow: 'ellipsis',
  },
  square: { ...key, width: 28, height: 28, padding: 0 },
  view: {
    position: 'relative',
    width: '100%',
    aspectRatio: '16 / 9',
    background: t.bg0,
    borderRadius: t.rPhoto,
    overflow: 'hidden',
    touchAction: 'none',
  },
  viewEmpty: { position: 'absolute', inset: 0, display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center', gap: 6 },
  emptyWord: { fontSize: 14, letterSpacing: 2, color: t.tm },
  emptyHow: { fontSize: 11, color: t.tl },
  picture: { position: 'absolute', inset: 0, width: '100%', height: '100%', objectFit: 'contain', userSelect: 'none' },
  strip: { display: 'flex', gap: STRIP_GAP },
  group: { flex: 1, display: 'flex', flexDirection: 'column', gap: 4, minWidth: 0 },
  spareGroup: { borderLeft: `1px solid ${t.line}`, paddingLeft: SPARE_INSET - 1 },
  tag: { fontSize: 9.5, letterSpacing: '0.18em', color: t.tm },
  cells: { display: 'grid', gridTemplateColumns: 'repeat(3, 1fr)', gap: CELL_GAP },
  cell: {
    position: 'relative',
    aspectRatio: '16 / 9',
    background: t.bg2,
    border: `1px solid ${t.line2}`,
    borderRadius: t.rBtn,
    overflow: 'hidden',
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    cursor: 'pointer',
    padding: 0,
    boxSizing: 'border-box',
  },
  thumb: { position: 'absolute', inset: 0, width: '100%', height: '100%', objectFit: 'cover', pointerEvents: 'none' },
  // A narrow panel wraps its keys; the right-hand group goes to the next line whole.
  row: { display: 'flex', alignItems: 'center', gap: 6, flexWrap: 'wrap', minWidth: 0 },
  rowEnd: { display: 'flex', alignItems: 'center', gap: 6, marginLeft: 'auto', flex: 'none' },
  rowSpace: { flex: '1 1 0', minWidth: 0 },
  key,
  count: { fontSize: 11, letterSpacing: '0.14em', color: t.tm, flex: 'none' },
  error: { color: t.cancelTx, fontSize: 12 },
  busy: { color: t.tm, fontSize: 12, letterSpacing: 2 },
  corner: {
    position: 'absolute',
    right: 2,
    bottom: 2,
    width: 14,
    height: 14,
    cursor: 'nwse-resize',
    background: `linear-gradient(135deg, transparent 45%, ${t.line2} 45%, ${t.line2} 55%, transparent 55%, transparent 70%, ${t.line2} 70%, ${t.line2} 80%, transparent 80%)`,
  },
  shiftTag: { color: t.accTx, fontSize: 9.5, letterSpacing: '0.18em', flex: 'none' },
  circleHint: { flex: '1 1 0', minWidth: 0, color: t.tm, fontSize: 12, letterSpacing: 0.4, textAlign: 'center', whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' },
} satisfies Record<string, CSSProperties>;
