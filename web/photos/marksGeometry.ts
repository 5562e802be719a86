// Geometry of marks: thinning, straightening, tool shapes, path text and the
// standalone vector text of a marks record. Pure functions, no state.
import { CORNER_ANGLE_DEG, MARKS_ASPECT, MARK_COLOR_PATTERN, MARK_WIDTHS, SIMPLIFY_TOLERANCE, hasStrokes, roundCoord } from '../document';
import type { MarkStroke, PhotoMarks } from '../document';

export interface MarkPoint {
  x: number;
  y: number;
}

export type PathSegment =
  | { t: 'M' | 'L'; x: number; y: number }
  | { t: 'Q'; cx: number; cy: number; x: number; y: number };

export interface RecognizedShape {
  shape: 'line' | 'ellipse';
  pts: number[];
}

export const MARK_TOOLS = ['free', 'line', 'arrow', 'ellipse'] as const;
export type MarkTool = (typeof MARK_TOOLS)[number];

export const ELLIPSE_POINT_COUNT = 64;
export const SNAP_STEP_DEGREES = 15;
const ARROW_BARB_DEGREES = 28;
const SMALLEST_SHAPE_PATH = 0.02;
const THINNEST_WIDTH = 0.0001;

export function roundMarkPoints(pts: readonly number[]): number[] {
  return pts.map(roundCoord);
}

/**
 * A number rounded to 4 places in plain decimal form. Worked from the scaled
 * integer, so no float artefact or exponent reaches a path, and -0 reads 0.
 */
export function markNumberText(value: number): string {
  if (!Number.isFinite(value)) return '0';
  // Past 2^53 / 10000 a double holds no fourth decimal: write the whole number.
  if (Math.abs(value) >= 2 ** 53 / 10000) return BigInt(Math.round(value)).toString();
  const k = Math.round(value * 10000);
  if (k === 0) return '0';
  const abs = Math.abs(k);
  const digits = String(abs).padStart(5, '0');
  const whole = digits.slice(0, -4);
  const frac = digits.slice(-4).replace(/0+$/, '');
  return `${k < 0 ? '-' : ''}${whole}${frac ? `.${frac}` : ''}`;
}

function pointCount(pts: readonly number[]): number {
  return Math.floor(pts.length / 2);
}

/** Distance in true proportions: y scaled by 1 / aspect, so lengths are fractions of the width. */
function dist(ax: number, ay: number, bx: number, by: number, aspect: number): number {
  return Math.hypot(bx - ax, (by - ay) / aspect);
}

export function simplifyStroke(pts: readonly number[], tolerance: number = SIMPLIFY_TOLERANCE, aspect: number = MARKS_ASPECT): number[] {
  const n = pointCount(pts);
  if (n === 0) return [];
  const kept: number[] = [0];
  for (let i = 1; i < n; i++) {
    const last = kept[kept.length - 1];
    if (dist(pts[2 * last], pts[2 * last + 1], pts[2 * i], pts[2 * i + 1], aspect) >= tolerance) kept.push(i);
  }
  if (n > 1 && kept[kept.length - 1] !== n - 1) {
    if (kept.length > 1) kept[kept.length - 1] = n - 1;
    else kept.push(n - 1);
  }
  const k = kept.length;
  const flags = new Uint8Array(k);
  flags[0] = 1;
  flags[k - 1] = 1;
  const stack: [number, number][] = [[0, k - 1]];
  while (stack.length > 0) {
    const [a, b] = stack.pop()!;
    if (b - a < 2) continue;
    const ax = pts[2 * kept[a]];
    const ay = pts[2 * kept[a] + 1] / aspect;
    const bx = pts[2 * kept[b]];
    const by = pts[2 * kept[b] + 1] / aspect;
    const chord = Math.hypot(bx - ax, by - ay);
    let best = -1;
    let bestDist = -1;
    for (let i = a + 1; i < b; i++) {
      const px = pts[2 * kept[i]];
      const py = pts[2 * kept[i] + 1] / aspect;
      const d = chord < 1e-9 ? Math.hypot(px - ax, py - ay) : Math.abs((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / chord;
      if (d > bestDist) {
        bestDist = d;
        best = i;
      }
    }
    if (bestDist > tolerance) {
      flags[best] = 1;
      stack.push([a, best], [best, b]);
    }
  }
  const out: number[] = [];
  for (let i = 0; i < k; i++) if (flags[i]) out.push(roundCoord(pts[2 * kept[i]]), roundCoord(pts[2 * kept[i] + 1]));
  return out;
}

const SHARP_TURN_COS = Math.cos((CORNER_ANGLE_DEG * Math.PI) / 180);

function isSharpTurn(pts: readonly number[], i: number, aspect: number): boolean {
  const ux = pts[2 * i] - pts[2 * i - 2];
  const uy = (pts[2 * i + 1] - pts[2 * i - 1]) / aspect;
  const vx = pts[2 * i + 2] - pts[2 * i];
  const vy = (pts[2 * i + 3] - pts[2 * i + 1]) / aspect;
  const lu = Math.hypot(ux, uy);
  const lv = Math.hypot(vx, vy);
  if (lu === 0 || lv === 0) return false;
  return (ux * vx + uy * vy) / (lu * lv) <= SHARP_TURN_COS;
}

export function smoothStroke(pts: readonly number[], aspect: number = MARKS_ASPECT): PathSegment[] {
  const n = pointCount(pts);
  if (n === 0) return [];
  const first: PathSegment = { t: 'M', x: pts[0], y: pts[1] };
  if (n === 1) return [first, { t: 'L', x: pts[0], y: pts[1] }];
  const out: PathSegment[] = [first];
  for (let i = 1; i < n - 1; i++) {
    if (isSharpTurn(pts, i, aspect)) out.push({ t: 'L', x: pts[2 * i], y: pts[2 * i + 1] });
    else
      out.push({
        t: 'Q',
        cx: pts[2 * i],
        cy: pts[2 * i + 1],
        x: (pts[2 * i] + pts[2 * i + 2]) / 2,
        y: (pts[2 * i + 1] + pts[2 * i + 3]) / 2,
      });
  }
  out.push({ t: 'L', x: pts[2 * n - 2], y: pts[2 * n - 1] });
  return out;
}

export function strokePath(stroke: Pick<MarkStroke, 'pts'>, aspect: number = MARKS_ASPECT): string {
  const pts = Array.isArray(stroke?.pts) ? stroke.pts : [];
  const x = (v: number) => markNumberText(v);
  const y = (v: number) => markNumberText(v / aspect);
  let out = '';
  for (const s of smoothStroke(pts, aspect)) {
    out += s.t === 'Q' ? `Q${x(s.cx)} ${y(s.cy)} ${x(s.x)} ${y(s.y)}` : `${s.t}${x(s.x)} ${y(s.y)}`;
  }
  return out;
}

function cleanClassName(text: string): string {
  return text.replace(/[^A-Za-z0-9_ -]/g, '');
}

export interface MarksSvgOptions {
  className?: string;
  aspect?: number;
}

export function marksToSvg(marks: PhotoMarks | null | undefined, options: MarksSvgOptions = {}): string {
  if (!hasStrokes(marks)) return '';
  const aspect = options.aspect ?? MARKS_ASPECT;
  let paths = '';
  for (const s of marks!.strokes) {
    if (typeof s?.c !== 'string' || !MARK_COLOR_PATTERN.test(s.c)) continue;
    if (typeof s.w !== 'number' || !Number.isFinite(s.w)) continue;
    const w = roundCoord(s.w) === 0 ? markNumberText(THINNEST_WIDTH) : markNumberText(s.w);
    paths += `<path d="${strokePath(s, aspect)}" stroke="${s.c}" stroke-width="${w}"/>`;
  }
  if (paths === '') return '';
  const cls = options.className ? ` class="${cleanClassName(options.className)}"` : '';
  return (
    `<svg${cls} viewBox="0 0 1 ${markNumberText(1 / aspect)}" preserveAspectRatio="xMidYMid slice" fill="none"` +
    ` stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${paths}</svg>`
  );
}

export function nextMarkTool(tool: unknown): MarkTool {
  const i = MARK_TOOLS.indexOf(tool as MarkTool);
  return i < 0 ? 'free' : MARK_TOOLS[(i + 1) % MARK_TOOLS.length];
}

export function snapAngle(from: MarkPoint, to: MarkPoint, step: number = SNAP_STEP_DEGREES, aspect: number = MARKS_ASPECT): MarkPoint {
  const dx = to.x - from.x;
  const dy = (to.y - from.y) / aspect;
  const len = Math.hypot(dx, dy);
  if (len === 0) return to;
  const stepRad = (step * Math.PI) / 180;
  const theta = Math.round(Math.atan2(dy, dx) / stepRad) * stepRad;
  return { x: from.x + len * Math.cos(theta), y: from.y + len * Math.sin(theta) * aspect };
}

export function linePoints(from: MarkPoint, to: MarkPoint): number[] {
  return roundMarkPoints([from.x, from.y, to.x, to.y]);
}

export function arrowPoints(tail: MarkPoint, tip: MarkPoint, width: number = MARK_WIDTHS.thin, aspect: number = MARKS_ASPECT): number[] {
  const dx = tip.x - tail.x;
  const dy = (tip.y - tail.y) / aspect;
  const len = Math.hypot(dx, dy);
  if (len === 0) return linePoints(tail, tip);
  const head = Math.min(Math.max(0.025, 5 * width), len / 3);
  const back = Math.atan2(dy, dx) + Math.PI;
  const spread = (ARROW_BARB_DEGREES * Math.PI) / 180;
  const barb = (k: number) => [tip.x + head * Math.cos(k), tip.y + head * Math.sin(k) * aspect];
  return roundMarkPoints([tail.x, tail.y, tip.x, tip.y, ...barb(back - spread), tip.x, tip.y, ...barb(back + spread)]);
}

export function ellipsePoints(c1: MarkPoint, c2: MarkPoint, circle = false, aspect: number = MARKS_ASPECT): number[] {
  let dx = c2.x - c1.x;
  let dy = (c2.y - c1.y) / aspect;
  if (circle) {
    const s = Math.min(Math.abs(dx), Math.abs(dy));
    dx = dx < 0 ? -s : s;
    dy = dy < 0 ? -s : s;
  }
  const cx = c1.x + dx / 2;
  const cy = c1.y + (dy / 2) * aspect;
  const rx = Math.abs(dx) / 2;
  const ry = (Math.abs(dy) / 2) * aspect;
  const out: number[] = [];
  for (let k = 0; k <= ELLIPSE_POINT_COUNT; k++) {
    const a = (2 * Math.PI * (k % ELLIPSE_POINT_COUNT)) / ELLIPSE_POINT_COUNT;
    out.push(cx + rx * Math.cos(a), cy + ry * Math.sin(a));
  }
  return roundMarkPoints(out);
}

export function recognizeShape(pts: readonly number[], aspect: number = MARKS_ASPECT): RecognizedShape | null {
  const n = pointCount(pts);
  if (n < 3) return null;
  const X = (i: number) => pts[2 * i];
  const Y = (i: number) => pts[2 * i + 1] / aspect;
  let path = 0;
  for (let i = 1; i < n; i++) path += Math.hypot(X(i) - X(i - 1), Y(i) - Y(i - 1));
  if (path < SMALLEST_SHAPE_PATH) return null;
  const chord = Math.hypot(X(n - 1) - X(0), Y(n - 1) - Y(0));
  if (chord > 0) {
    let dev = 0;
    const ex = X(n - 1) - X(0);
    const ey = Y(n - 1) - Y(0);
    for (let i = 1; i < n - 1; i++) {
      dev = Math.max(dev, Math.abs(ex * (Y(i) - Y(0)) - ey * (X(i) - X(0))) / chord);
    }
    if (dev < 0.04 * chord && chord > 0.9 * path) {
      return { shape: 'line', pts: linePoints({ x: pts[0], y: pts[1] }, { x: pts[2 * n - 2], y: pts[2 * n - 1] }) };
    }
  }
  if (chord < 0.2 * path) {
    let minX = Infinity;
    let maxX = -Infinity;
    let minY = Infinity;
    let maxY = -Infinity;
    for (let i = 0; i < n; i++) {
      minX = Math.min(minX, X(i));
      maxX = Math.max(maxX, X(i));
      minY = Math.min(minY, Y(i));
      maxY = Math.max(maxY, Y(i));
    }
    const rx = (maxX - minX) / 2;
    const ry = (maxY - minY) / 2;
    if (!(rx > 0) || !(ry > 0)) return null;
    const mx = (minX + maxX) / 2;
    const my = (minY + maxY) / 2;
    let err = 0;
    for (let i = 0; i < n; i++) err += Math.abs(Math.hypot((X(i) - mx) / rx, (Y(i) - my) / ry) - 1);
    if (err / n < 0.18) {
      return {
        shape: 'ellipse',
        pts: ellipsePoints({ x: minX, y: minY * aspect }, { x: maxX, y: maxY * aspect }, false, aspect),
      };
    }
  }
  return null;
}

/** Size of a point list in true proportions: the diagonal of its bounding box. */
export function shapeExtent(pts: readonly number[], aspect: number = MARKS_ASPECT): number {
  const n = pointCount(pts);
  if (n === 0) return 0;
  let minX = Infinity;
  let maxX = -Infinity;
  let minY = Infinity;
  let maxY = -Infinity;
  for (let i = 0; i < n; i++) {
    minX = Math.min(minX, pts[2 * i]);
    maxX = Math.max(maxX, pts[2 * i]);
    minY = Math.min(minY, pts[2 * i + 1]);
    maxY = Math.max(maxY, pts[2 * i + 1]);
  }
  return Math.hypot(maxX - minX, (maxY - minY) / aspect);
}
