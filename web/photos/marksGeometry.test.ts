import { describe, expect, it } from 'vitest';
import {
  arrowPoints,
  ellipsePoints,
  linePoints,
  markNumberText,
  marksToSvg,
  nextMarkTool,
  recognizeShape,
  simplifyStroke,
  smoothStroke,
  snapAngle,
  strokePath,
} from './marksGeometry';

describe('number text', () => {
  it.each([
    [0.5, '0.5'],
    [1, '1'],
    [-0.00001, '0'],
    [-0, '0'],
    [0, '0'],
    [0.28125, '0.2813'],
    [-0.28125, '-0.2812'],
    [0.1 + 0.2, '0.3'],
    [0.00005, '0.0001'],
    [1e-7, '0'],
    [12345.6789, '12345.6789'],
    [-3.1, '-3.1'],
    [1e22, '10000000000000000000000'],
    [Number.NaN, '0'],
  ])('%s reads %s', (v, text) => {
    expect(markNumberText(v)).toBe(text);
  });
});

describe('simplifyStroke', () => {
  it.each([
    ['empty', [], []],
    ['one number', [0.3], []],
    ['one point', [0.123456, 0.654321], [0.1235, 0.6543]],
    ['two equal points', [0.2, 0.2, 0.2, 0.2], [0.2, 0.2, 0.2, 0.2]],
    ['deviation below tolerance', [0, 0, 0.5, 0.001, 1, 0], [0, 0, 1, 0]],
    ['deviation above tolerance', [0, 0, 0.5, 0.002, 1, 0], [0, 0, 0.5, 0.002, 1, 0]],
    ['last point replaces a close kept one', [0.1, 0.1, 0.1005, 0.1, 0.2, 0.1, 0.2004, 0.1003], [0.1, 0.1, 0.2004, 0.1003]],
    ['trailing odd number ignored', [0, 0, 1, 1, 5], [0, 0, 1, 1]],
    ['close points keep both ends', [0.1, 0.1, 0.1002, 0.1, 0.1004, 0.1], [0.1, 0.1, 0.1004, 0.1]],
  ])('%s', (_name, pts, out) => {
    expect(simplifyStroke(pts)).toEqual(out);
  });

  it('keeps a corner and leaves the coordinates unscaled', () => {
    expect(simplifyStroke([0, 0, 0.5, 0, 0.5, 0.8, 0.5, 0.8000001])).toEqual([0, 0, 0.5, 0, 0.5, 0.8]);
  });
});

describe('smoothStroke and strokePath', () => {
  it.each([
    [[0.2, 0.4], 'M0.2 0.225L0.2 0.225'],
    [[0.1, 0.4, 0.3, 0.4, 0.5, 0.4], 'M0.1 0.225Q0.3 0.225 0.4 0.225L0.5 0.225'],
    [[0.1, 0.2, 0.5, 0.2, 0.5, 0.8], 'M0.1 0.1125L0.5 0.1125L0.5 0.45'],
    [[0.1, 0.5, 0.3, -0.5], 'M0.1 0.2813L0.3 -0.2812'],
    [[], ''],
  ])('%j draws %s', (pts, path) => {
    expect(strokePath({ pts })).toBe(path);
  });

  it('segment kinds by point count', () => {
    expect(smoothStroke([]).map((s) => s.t)).toEqual([]);
    expect(smoothStroke([0.1, 0.1]).map((s) => s.t)).toEqual(['M', 'L']);
    expect(smoothStroke([0.1, 0.1, 0.2, 0.2]).map((s) => s.t)).toEqual(['M', 'L']);
    expect(smoothStroke([0.1, 0.1, 0.2, 0.1, 0.3, 0.1]).map((s) => s.t)).toEqual(['M', 'Q', 'L']);
  });

  it('a 90 degree turn in true proportions is a corner, a 60 degree one a curve', () => {
    const a = 16 / 9;
    // 90°: right, then down by 0.2 of the width (0.2 × 16/9 of the height).
    expect(smoothStroke([0.1, 0.1, 0.3, 0.1, 0.3, 0.1 + 0.2 * a])[1].t).toBe('L');
    const r = (60 * Math.PI) / 180;
    expect(smoothStroke([0.1, 0.1, 0.3, 0.1, 0.3 + 0.2 * Math.cos(r), 0.1 + 0.2 * Math.sin(r) * a])[1].t).toBe('Q');
  });
});

describe('marksToSvg', () => {
  const stroke = (c: string, w: number, pts = [0.2, 0.4]) => ({ c, w, pts });
  it.each([
    ['none', null],
    ['no strokes', { v: 1 as const, strokes: [] }],
    ['only bad colours', { v: 1 as const, strokes: [stroke('red', 0.004), stroke('#FFD34', 0.004)] }],
    ['width not finite', { v: 1 as const, strokes: [stroke('#fff', Number.NaN)] }],
  ])('%s gives the empty text', (_n, marks) => {
    expect(marksToSvg(marks)).toBe('');
  });

  it('writes the whole element', () => {
    const svg = marksToSvg({ v: 1, strokes: [stroke('#ffd34d', 0.00004), stroke('bad', 0.1), stroke('#ABC', 0.009, [0.1, 0.5, 0.3, -0.5])] }, { className: 'marks!' });
    expect(svg).toBe(
      '<svg class="marks" viewBox="0 0 1 0.5625" preserveAspectRatio="xMidYMid slice" fill="none" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">' +
        '<path d="M0.2 0.225L0.2 0.225" stroke="#ffd34d" stroke-width="0.0001"/>' +
        '<path d="M0.1 0.2813L0.3 -0.2812" stroke="#ABC" stroke-width="0.009"/></svg>',
    );
  });

  it('leaves out an empty class and takes the aspect', () => {
    const svg = marksToSvg({ v: 1, strokes: [stroke('#fff', 0.004, [0.5, 0.5])] }, { aspect: 2 });
    expect(svg.startsWith('<svg viewBox="0 0 1 0.5" ')).toBe(true);
    expect(svg).toContain('d="M0.5 0.25L0.5 0.25"');
    expect(marksToSvg({ v: 1, strokes: [stroke('#fff', 0.004)] }, { className: '"<>' })).toMatch(/^<svg class="" viewBox/);
  });

  it('never writes an exponent', () => {
    const svg = marksToSvg({ v: 1, strokes: [stroke('#fff', 1e-9, [1e-7, -1e-7, 3e-5, 0.00007])] });
    expect(svg).not.toMatch(/e-?\d/);
    expect(svg).toContain('d="M0 0L0 0"');
  });
});

describe('tools', () => {
  it.each([
    ['free', 'line'],
    ['line', 'arrow'],
    ['arrow', 'ellipse'],
    ['ellipse', 'free'],
    ['pen', 'free'],
    [undefined, 'free'],
  ])('%s → %s', (tool, next) => {
    expect(nextMarkTool(tool)).toBe(next);
  });

  it('snapAngle keeps the length and moves the direction', () => {
    const p = snapAngle({ x: 0.2, y: 0.5 }, { x: 0.6, y: 0.52 });
    expect(p.x).toBeCloseTo(0.60016, 5);
    expect(p.y).toBeCloseTo(0.5, 9);
    const same = { x: 0.3, y: 0.3 };
    expect(snapAngle(same, { x: 0.3, y: 0.3 })).toEqual(same);
  });

  it('snapAngle rounds exact halves toward the larger angle', () => {
    const r = (7.5 * Math.PI) / 180;
    const p = snapAngle({ x: 0, y: 0 }, { x: Math.cos(r), y: Math.sin(r) * (16 / 9) });
    expect(Math.atan2(p.y / (16 / 9), p.x) * (180 / Math.PI)).toBeCloseTo(15, 6);
  });

  it('linePoints rounds', () => {
    expect(linePoints({ x: 0.123456, y: 0.2 }, { x: 0.5, y: 0.99999 })).toEqual([0.1235, 0.2, 0.5, 1]);
  });

  it.each([
    ['thin', 0.004, [0.2, 0.5, 0.6, 0.5, 0.5779, 0.5209, 0.6, 0.5, 0.5779, 0.4791]],
    ['thick', 0.009, [0.2, 0.5, 0.6, 0.5, 0.5603, 0.5376, 0.6, 0.5, 0.5603, 0.4624]],
  ])('arrowPoints %s', (_n, w, out) => {
    expect(arrowPoints({ x: 0.2, y: 0.5 }, { x: 0.6, y: 0.5 }, w)).toEqual(out);
  });

  it('arrowPoints of a short and of a zero arrow', () => {
    const pts = arrowPoints({ x: 0.2, y: 0.5 }, { x: 0.23, y: 0.5 });
    expect(Math.hypot(pts[4] - 0.23, (pts[5] - 0.5) * (9 / 16))).toBeCloseTo(0.01, 3);
    expect(arrowPoints({ x: 0.2, y: 0.5 }, { x: 0.2, y: 0.5 })).toEqual([0.2, 0.5, 0.2, 0.5]);
  });

  it('ellipsePoints closes on its first point', () => {
    const pts = ellipsePoints({ x: 0.2, y: 0.2 }, { x: 0.6, y: 0.8 });
    expect(pts).toHaveLength(130);
    expect(pts.slice(0, 2)).toEqual([0.6, 0.5]);
    expect(pts.slice(128)).toEqual(pts.slice(0, 2));
    // Runs toward +y first.
    expect(pts[3]).toBeGreaterThan(0.5);
  });

  it('a circle of a rectangle with one zero side is one point', () => {
    const pts = ellipsePoints({ x: 0.2, y: 0.2 }, { x: 0.2, y: 0.8 }, true);
    expect(pts).toHaveLength(130);
    for (let i = 0; i < 130; i += 2) expect([pts[i], pts[i + 1]]).toEqual([0.2, 0.2]);
  });

  it('a circle is the largest that fits, in true proportions, toward the drag', () => {
    const pts = ellipsePoints({ x: 0.5, y: 0.5 }, { x: 0.1, y: 0.9 }, true);
    const xs = pts.filter((_, i) => i % 2 === 0);
    const ys = pts.filter((_, i) => i % 2 === 1);
    const w = Math.max(...xs) - Math.min(...xs);
    const h = (Math.max(...ys) - Math.min(...ys)) * (9 / 16);
    expect(w).toBeCloseTo(h, 3);
    expect(Math.max(...xs)).toBeCloseTo(0.5, 4);
    expect(Math.min(...ys)).toBeCloseTo(0.5, 4);
  });
});

describe('recognizeShape', () => {
  const loop = (cx: number, cy: number, rx: number, ry: number, n = 40) => {
    const pts: number[] = [];
    for (let k = 0; k <= n; k++) pts.push(cx + rx * Math.cos((2 * Math.PI * k) / n), cy + ry * Math.sin((2 * Math.PI * k) / n));
    return pts;
  };

  it.each([
    ['two points', [0.1, 0.1, 0.9, 0.9]],
    ['a short path', [0.1, 0.1, 0.105, 0.1, 0.11, 0.1]],
    ['back and forth on one line', [0.1, 0.5, 0.5, 0.5, 0.1, 0.5, 0.5, 0.5, 0.12, 0.5]],
    ['a zig-zag', [0.1, 0.1, 0.3, 0.5, 0.5, 0.1, 0.7, 0.5, 0.9, 0.1]],
  ])('none for %s', (_n, pts) => {
    expect(recognizeShape(pts)).toBeNull();
  });

  it('a nearly straight drag is a line from first to last point', () => {
    expect(recognizeShape([0.1, 0.3, 0.3, 0.302, 0.5, 0.299, 0.70001, 0.3])).toEqual({ shape: 'line', pts: [0.1, 0.3, 0.7, 0.3] });
  });

  it('a closed loop is the ellipse inscribed in its bounding box', () => {
    const shape = recognizeShape(loop(0.5, 0.5, 0.2, 0.3));
    expect(shape?.shape).toBe('ellipse');
    expect(shape?.pts).toEqual(ellipsePoints({ x: 0.3, y: 0.2 }, { x: 0.7, y: 0.8 }));
  });
});
