import { memo, type CSSProperties } from 'react';
import { styleTokens as t, tileColors } from '../../styles/tokens';
import { BAR_INSET } from '../bars/barConstants';

export const KBD_PLACEHOLDER = '{kbd}';

export interface HintBarProps {
  accent: string;
  text: string;
  kbd?: string;
  padLeft?: number;
  onShowMe?: () => void;
  onClose: () => void;
}

/** The text around the key cap: the cap only when both a key and the placeholder are there. */
export function splitHint(text: string, kbd?: string): { before: string; kbd: string | null; after: string } {
  const at = text.indexOf(KBD_PLACEHOLDER);
  if (kbd == null || at < 0) return { before: text, kbd: null, after: '' };
  return { before: text.slice(0, at), kbd, after: text.slice(at + KBD_PLACEHOLDER.length) };
}

const key: CSSProperties = {
  height: 24,
  padding: '0 10px',
  background: t.bg2,
  color: t.keyTx,
  border: `1px solid ${t.line2}`,
  borderRadius: t.rBtn,
  fontSize: 10,
  letterSpacing: '0.18em',
  flex: '0 0 auto',
  fontFamily: 'inherit',
  cursor: 'pointer',
};

/** A one-time hint for a gesture that cannot be seen on the screen. */
export const HintBar = memo(function HintBar({ accent, text, kbd, padLeft = BAR_INSET, onShowMe, onClose }: HintBarProps) {
  const parts = splitHint(text, kbd);
  return (
    <div
      className="qvn-hint-bar"
      style={{
        display: 'flex',
        gap: 5,
        alignItems: 'center',
        background: tileColors.bg,
        borderRadius: 7,
        padding: 5,
        paddingLeft: padLeft,
        marginBottom: 5,
        minHeight: 30,
        boxSizing: 'border-box',
      }}
    >
      <span style={{ width: 6, height: 6, borderRadius: '50%', background: accent, flex: '0 0 auto' }} />
      <span style={{ fontSize: 10.5, letterSpacing: '0.18em', color: t.tm }}>
        {parts.before}
        {parts.kbd != null && (
          <kbd style={{ color: t.tx, fontWeight: 400, border: `1px solid ${t.line2}`, borderRadius: 3, padding: '1px 5px', fontFamily: 'inherit' }}>{parts.kbd}</kbd>
        )}
        {parts.after}
      </span>
      <span style={{ flex: '1 1 auto' }} />
      {onShowMe && (
        <button type="button" className="qvn-key" style={{ ...key, color: accent, borderColor: accent }} onClick={onShowMe}>
          SHOW ME
        </button>
      )}
      <button type="button" className="qvn-key" style={key} title="Hide this for good" onClick={onClose}>
        GOT IT ✕
      </button>
    </div>
  );
});
