import type { CSSProperties } from 'react';
import { MARKS_ASPECT, hasStrokes, type MarkStroke, type PhotoMarks } from '../document';
import { strokePath } from './marksGeometry';

const overlayStyle: CSSProperties = {
  position: 'absolute',
  inset: 0,
  width: '100%',
  height: '100%',
  pointerEvents: 'none',
};

const VIEW_BOX = `0 0 1 ${1 / MARKS_ASPECT}`;

/** A marks record, and the stroke being drawn last, over a photo; sliced like a covering picture. */
export function PhotoMarksOverlay({ marks, live }: { marks: PhotoMarks | null | undefined; live?: MarkStroke | null }) {
  const strokes = hasStrokes(marks) ? marks!.strokes : [];
  if (strokes.length === 0 && !live) return null;
  return (
    <svg
      className="qvn-marks"
      style={overlayStyle}
      aria-hidden="true"
      viewBox={VIEW_BOX}
      preserveAspectRatio="xMidYMid slice"
      fill="none"
      strokeLinecap="round"
      strokeLinejoin="round"
    >
      {strokes.map((s, i) => (
        <path key={i} d={strokePath(s)} stroke={s.c} strokeWidth={s.w} />
      ))}
      {live && <path className="qvn-marks-live" d={strokePath(live)} stroke={live.c} strokeWidth={live.w} />}
    </svg>
  );
}
