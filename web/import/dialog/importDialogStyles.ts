// The look of the console import dialog: its card, keys and message boxes.
import type { CSSProperties } from 'react';
import { LAYERS } from '../../styles/layers';
import { MESSAGE_ROOM, styleTokens as t } from '../../styles/tokens';

export const SECTION_TONES: Record<string, string> = { fixtures: t.editTx, presets: t.presetTx, cues: t.cueTx, groups: t.groupTx };

export const importDialogStyles = {
  backdrop: { position: 'fixed', inset: 0, background: 'rgba(0,0,0,0.55)', zIndex: LAYERS.consoleImport },
  // Placed by the box around the card, which draws the card's shadow.
  place: { position: 'absolute', left: '50%', top: '8vh', transform: 'translateX(-50%)' },
  card: {
    maxWidth: '94vw',
    maxHeight: `min(84vh, calc(92vh - ${MESSAGE_ROOM}))`,
    display: 'flex',
    flexDirection: 'column',
    background: t.bg1,
    border: `1px solid ${t.line2}`,
    borderRadius: 10,
    overflow: 'hidden',
  },
  head: { display: 'flex', alignItems: 'center', gap: 10, padding: '10px 14px', background: t.bg2, borderBottom: `1px solid ${t.line}` },
  title: { flex: 1, fontSize: 14, letterSpacing: '0.22em', color: t.tm },
  close: { width: 28, height: 28, background: t.bg1, color: t.tm, border: `1px solid ${t.line}`, borderRadius: t.rBtn, cursor: 'pointer', padding: 0 },
  body: { flex: 1, overflow: 'auto', padding: '14px 16px', display: 'flex', flexDirection: 'column', gap: 10, color: t.tx },
  footer: { display: 'flex', gap: 8, padding: '10px 14px', background: t.bg2, borderTop: `1px solid ${t.line}` },
  key: {
    flex: 1,
    height: 48,
    background: t.bg0,
    color: t.keyTx,
    border: `1px solid ${t.line}`,
    borderRadius: t.rBtn,
    fontSize: 15,
    letterSpacing: 1,
    fontFamily: 'inherit',
    cursor: 'pointer',
  },
  note: { fontSize: 15, lineHeight: 1.5, margin: 0 },
  dim: { fontSize: 13.5, lineHeight: 1.5, color: t.tm, margin: 0 },
  box: { border: `1px solid ${t.line}`, borderRadius: t.rBtn, padding: '12px 14px', background: t.bg2, display: 'flex', flexDirection: 'column', gap: 4 },
  error: { fontSize: 14, lineHeight: 1.45, color: t.cancelTx, background: t.cancelBg, border: `1px solid ${t.cancelTx}`, borderRadius: t.rBtn, padding: '10px 12px' },
  warn: { fontSize: 14, lineHeight: 1.45, color: t.warnTx, display: 'flex', flexDirection: 'column', gap: 4 },
} satisfies Record<string, CSSProperties>;
