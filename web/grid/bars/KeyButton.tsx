import { memo, useState, type CSSProperties, type ReactNode } from 'react';
import { shadowClass } from '../../styles/shadows';
import { styleTokens as t, TILE_GAP } from '../../styles/tokens';
import type { KeyTone } from '../types';
import { KEY_HEIGHT } from './barConstants';

export interface KeyButtonProps {
  children?: ReactNode;
  onClick?: () => void;
  title?: string;
  disabled?: boolean;
  tone?: KeyTone;
  /** Replaces text and border colour of an enabled key. */
  color?: string;
  /** Without it the key shares the free room of its row. */
  width?: number;
}

const TONES: Record<KeyTone, { text: string; bg: string; hover: string }> = {
  plain: { text: t.keyTx, bg: t.bg2, hover: t.bg0 },
  danger: { text: t.cancelTx, bg: t.bg2, hover: t.cancelBg },
  accent: { text: t.accTx, bg: 'rgba(96,128,176,0.14)', hover: 'rgba(96,128,176,0.28)' },
};

export function keyButtonStyle(tone: KeyTone, disabled: boolean, hover: boolean, color?: string, width?: number): CSSProperties {
  const c = TONES[tone];
  const base: CSSProperties = {
    height: KEY_HEIGHT,
    padding: '0 6px',
    borderRadius: 4,
    fontSize: 12,
    fontWeight: 300,
    letterSpacing: '0.04em',
    fontFamily: 'inherit',
    whiteSpace: 'nowrap',
    transition: 'background 90ms',
    boxSizing: 'border-box',
    minWidth: 0,
    ...(width != null ? { width, flex: '0 0 auto' } : { flex: '1 1 0' }),
  };
  if (disabled) return { ...base, color: t.tl, border: `1px solid ${t.line}`, background: t.bg2, cursor: 'default' };
  const border = color ?? (hover ? t.tm : t.line2);
  return { ...base, color: color ?? c.text, border: `1px solid ${border}`, background: hover ? c.hover : c.bg, cursor: 'pointer' };
}

// The label clips itself: the key does not, so that its shadow shows.
const labelStyle: CSSProperties = { display: 'block', overflow: 'hidden', textOverflow: 'ellipsis' };

/** The shadow of a key of the bars. */
export const keyButtonClass = () => shadowClass('key', { radius: 4 });

/** Every key of the bars. */
export const KeyButton = memo(function KeyButton({ children, onClick, title, disabled = false, tone = 'plain', color, width }: KeyButtonProps) {
  const [hover, setHover] = useState(false);
  return (
    <button
      type="button"
      className={`qvn-press ${keyButtonClass()}`}
      title={title}
      disabled={disabled}
      style={keyButtonStyle(tone, disabled, hover, color, width)}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      onClick={disabled ? undefined : onClick}
    >
      <span style={labelStyle}>{children}</span>
    </button>
  );
});

/** Two keys of one width, one above the other. */
export function KeyStack({ width, children }: { width: number; children: ReactNode }) {
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: TILE_GAP, width, height: 2 * KEY_HEIGHT + TILE_GAP, flex: '0 0 auto' }}>
      {children}
    </div>
  );
}
