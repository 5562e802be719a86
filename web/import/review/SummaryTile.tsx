import type { CSSProperties } from 'react';
import { shadowClass } from '../../styles/shadows';
import { styleTokens as t, tileColors } from '../../styles/tokens';

export interface SummaryHalf {
  n: number | string;
  word: string;
}

export interface SummaryTileProps {
  accent: string;
  label: string;
  left?: SummaryHalf;
  right?: SummaryHalf;
  note?: string;
  foot?: string;
  disabled?: boolean;
  onClick?: () => void;
}

function Half({ half, accent }: { half: SummaryHalf; accent: string }) {
  return (
    <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', minWidth: 0 }}>
      <span style={{ fontSize: 40, fontWeight: 300, lineHeight: 1, color: t.tx }}>{half.n}</span>
      <span style={{ fontSize: 10, letterSpacing: '0.16em', color: accent, whiteSpace: 'nowrap' }}>{half.word}</span>
    </div>
  );
}

/** One section's figures; a button only when it has something to open. */
export function SummaryTile({ accent, label, left, right, note, foot, disabled = false, onClick }: SummaryTileProps) {
  const enabled = !disabled && onClick !== undefined;
  const style: CSSProperties = {
    position: 'relative',
    minHeight: 132,
    boxSizing: 'border-box',
    padding: '26px 12px 14px',
    background: tileColors.cell,
    border: `1px solid ${disabled ? t.line : accent}`,
    borderRadius: 6,
    display: 'flex',
    flexDirection: 'column',
    alignItems: 'center',
    justifyContent: 'center',
    cursor: enabled ? 'pointer' : 'default',
    opacity: disabled ? 0.4 : 1,
    font: 'inherit',
    color: t.tx,
  };
  return (
    <button type="button" className={enabled ? 'qvn-key qvn-summary-tile' : `qvn-summary-tile ${shadowClass('key', { radius: 6 })}`} disabled={!enabled} style={style} onClick={onClick}>
      <span style={{ position: 'absolute', top: 8, right: 10, fontSize: 9, letterSpacing: '0.22em', textTransform: 'uppercase', color: disabled ? t.tl : accent }}>
        {label}
      </span>
      {note !== undefined ? (
        <span style={{ fontSize: 10.5, letterSpacing: '0.18em', color: t.tl }}>{note}</span>
      ) : (
        <div style={{ display: 'flex', alignItems: 'stretch' }}>
          {left && <Half half={left} accent={accent} />}
          {left && right && <span style={{ width: 1, margin: '2px 8px', background: accent, opacity: 0.55 }} />}
          {right && <Half half={right} accent={accent} />}
        </div>
      )}
      {foot !== undefined && (
        <span style={{ marginTop: 8, fontSize: 11, letterSpacing: '0.06em', color: t.tm, whiteSpace: 'nowrap' }}>{foot}</span>
      )}
    </button>
  );
}
