// The command row of draw mode.
import type { CSSProperties } from 'react';
import { MARKS_ASPECT, MARK_COLORS, hasStrokes, type PhotoMarks } from '../../document';
import { primaryButtonStyle, styleTokens as t } from '../../styles/tokens';
import { nextMarkTool, strokePath } from '../marksGeometry';
import { MARK_TOOL_HINTS, MARK_TOOL_ICONS } from './drawing';
import { framesPanelStyles as s } from './framesPanelStyles';
import type { DrawMode } from './useDrawMode';

export function DrawRow({ draw, marks, onUndo }: { draw: DrawMode; marks: PhotoMarks | null; onUndo: () => void }) {
  const canUndo = marks !== draw.snapshot;
  const canClear = hasStrokes(marks);
  const key = (enabled: boolean): CSSProperties => ({ ...s.key, color: enabled ? t.tx : t.tl, cursor: enabled ? 'pointer' : 'default' });
  return (
    <div className="qvn-draw-row" style={s.row}>
      <button type="button" className="qvn-key" style={{ ...s.key, color: t.cancelTx }} title="Discard everything drawn since DRAW" onClick={draw.cancel}>
        CANCEL
      </button>
      <span style={{ display: 'flex', gap: 4, flex: 'none' }}>
        {MARK_COLORS.map((c) => (
          <button
            key={c}
            type="button"
            className="qvn-key qvn-draw-colour"
            data-colour={c}
            title="Colour"
            aria-pressed={draw.color === c}
            onClick={() => draw.setColor(c)}
            style={{
              width: 30,
              height: 30,
              padding: 0,
              borderRadius: 15,
              border: `2px solid ${draw.color === c ? t.tx : 'transparent'}`,
              background: 'transparent',
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
              cursor: 'pointer',
            }}
          >
            <span style={{ width: 18, height: 18, borderRadius: 9, background: c }} />
          </button>
        ))}
      </span>
      <button
        type="button"
        className="qvn-key qvn-draw-width"
        title={draw.width === 'thin' ? 'Thin — click for thick' : 'Thick — click for thin'}
        onClick={() => draw.setWidth(draw.width === 'thin' ? 'thick' : 'thin')}
        style={{ ...s.key, width: 48, padding: 0, display: 'flex', alignItems: 'center', justifyContent: 'center' }}
      >
        <span style={{ width: 24, height: draw.width === 'thin' ? 2 : 6, borderRadius: 3, background: draw.color }} />
      </button>
      <button
        type="button"
        className="qvn-key qvn-draw-tool"
        data-tool={draw.tool}
        title={MARK_TOOL_HINTS[draw.tool]}
        onClick={() => draw.setTool(nextMarkTool(draw.tool))}
        style={{ ...s.key, width: 48, padding: 0, display: 'flex', alignItems: 'center', justifyContent: 'center' }}
      >
        <svg width={30} height={17} viewBox={`0 0 1 ${1 / MARKS_ASPECT}`} fill="none" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
          <path d={strokePath({ pts: MARK_TOOL_ICONS[draw.tool] })} stroke={draw.color} strokeWidth={0.06} />
        </svg>
      </button>
      {draw.shift && <span style={s.shiftTag}>SHIFT</span>}
      {draw.circleHint ? <span style={s.circleHint}>Hold Shift for a perfect circle</span> : <span style={s.rowSpace} />}
      <span className="qvn-draw-end" style={s.rowEnd}>
        <button type="button" className="qvn-key" style={key(canUndo)} disabled={!canUndo} title="Undo (Cmd/Ctrl+Z)" onClick={onUndo}>
          UNDO
        </button>
        <button type="button" className="qvn-key" style={key(canClear)} disabled={!canClear} onClick={draw.openClear}>
          CLEAR
        </button>
        <button type="button" className="qvn-key" style={{ ...s.key, ...primaryButtonStyle }} title="Done (Esc)" onClick={draw.done}>
          DONE
        </button>
      </span>
    </div>
  );
}
