// Stage pictures drawn with ImageMagick: a dark stage with a cyc, a floor,
// beams from the rig, pools of light and a few set pieces and figures. Every
// picture follows from its scene record alone.
import { seededRandom } from '../random';

export const PHOTO_WIDTH = 960;
export const PHOTO_HEIGHT = 540;
export const PHOTO_QUALITY = 93;

export interface Beam {
  /** Source on the rig, as a fraction of the width. */
  from: number;
  /** Centre of the pool on the floor: fractions of width and height. */
  x: number;
  y: number;
  /** Pool radius, fraction of the width. */
  r: number;
  color: string;
  /** 0..1 */
  level: number;
  /** Breakup pattern in the pool. */
  breakup?: boolean;
}

export interface Scene {
  seed: number;
  cyc: string;
  cycLevel: number;
  beams: Beam[];
  figures: number;
  /** Set pieces: bench, ladder, chair, door frame. */
  props: ('bench' | 'ladder' | 'chair' | 'door')[];
  /** A closer view: the floor starts lower and things are larger. */
  close?: boolean;
}

const W = PHOTO_WIDTH;
const H = PHOTO_HEIGHT;
const px = (f: number) => Math.round(f * W);
const py = (f: number) => Math.round(f * H);

function rgb(hex: string, level = 1): string {
  const h = hex.replace('#', '');
  const n = parseInt(h.length === 3 ? h.replace(/(.)/g, '$1$1') : h, 16);
  const c = [(n >> 16) & 255, (n >> 8) & 255, n & 255].map((v) => Math.round(v * level));
  return `rgb(${c.join(',')})`;
}

// Soft light: the layer is blurred at a quarter of its size, which looks the
// same as a full-size blur and takes a fraction of the time.
function layer(draws: string[], blur: number): string[] {
  return [
    '(', '-size', `${W}x${H}`, 'xc:black', ...draws,
    '-resize', '25%', '-blur', `0x${(blur / 4).toFixed(2)}`, '-resize', `${W}x${H}!`,
    ')', '-compose', 'screen', '-composite',
  ];
}

function figure(x: number, base: number, scale: number): string[] {
  const hw = Math.round(16 * scale);
  const bodyTop = base - Math.round(118 * scale);
  const head = Math.round(13 * scale);
  return [
    '-draw', `roundrectangle ${x - hw},${bodyTop} ${x + hw},${base - Math.round(50 * scale)} ${Math.round(8 * scale)},${Math.round(8 * scale)}`,
    '-draw', `rectangle ${x - hw + 3},${base - Math.round(54 * scale)} ${x - 3},${base}`,
    '-draw', `rectangle ${x + 3},${base - Math.round(54 * scale)} ${x + hw - 3},${base}`,
    '-draw', `circle ${x},${bodyTop - head - 2} ${x + head},${bodyTop - head - 2}`,
  ];
}

function prop(kind: Scene['props'][number], x: number, base: number, s: number): string[] {
  const v = (n: number) => Math.round(n * s);
  switch (kind) {
    case 'bench':
      return ['-draw', `rectangle ${x - v(80)},${base - v(34)} ${x + v(80)},${base - v(26)}`, '-draw', `rectangle ${x - v(72)},${base - v(26)} ${x - v(64)},${base}`, '-draw', `rectangle ${x + v(64)},${base - v(26)} ${x + v(72)},${base}`];
    case 'chair':
      return ['-draw', `rectangle ${x - v(22)},${base - v(40)} ${x + v(22)},${base - v(34)}`, '-draw', `rectangle ${x + v(16)},${base - v(86)} ${x + v(22)},${base}`, '-draw', `rectangle ${x - v(22)},${base - v(34)} ${x - v(16)},${base}`];
    case 'ladder': {
      const out = ['-draw', `line ${x - v(26)},${base} ${x - v(12)},${base - v(210)}`, '-draw', `line ${x + v(26)},${base} ${x + v(12)},${base - v(210)}`];
      for (let i = 1; i < 7; i++) {
        const y = base - v(30 * i);
        const spread = v(26 - 2 * i);
        out.push('-draw', `line ${x - spread},${y} ${x + spread},${y}`);
      }
      return ['-strokewidth', String(Math.max(2, v(4))), '-stroke', 'rgb(10,10,10)', ...out, '-stroke', 'none'];
    }
    case 'door':
      return ['-draw', `rectangle ${x - v(50)},${base - v(200)} ${x - v(40)},${base}`, '-draw', `rectangle ${x + v(40)},${base - v(200)} ${x + v(50)},${base}`, '-draw', `rectangle ${x - v(50)},${base - v(210)} ${x + v(50)},${base - v(200)}`];
  }
}

/** The arguments of `convert` that draw the scene into `out` (a .jpg path). */
export function sceneArgs(scene: Scene, out: string): string[] {
  const rnd = seededRandom(scene.seed);
  const horizon = scene.close ? 0.42 : 0.56;
  const args: string[] = ['-size', `${W}x${H}`, 'gradient:#060609-#131217'];

  // The cyc glows in its colour above the floor line.
  args.push(
    ...layer(
      ['-fill', rgb(scene.cyc, scene.cycLevel), '-draw', `rectangle 0,${py(0.08)} ${W},${py(horizon)}`, '-fill', rgb(scene.cyc, scene.cycLevel * 0.5), '-draw', `rectangle 0,${py(horizon - 0.1)} ${W},${py(horizon + 0.02)}`],
      28,
    ),
  );

  // Floor and its boards.
  args.push('-compose', 'over', '-fill', '#15130f', '-draw', `polygon 0,${H} ${W},${H} ${px(0.86)},${py(horizon)} ${px(0.14)},${py(horizon)}`);
  args.push('-stroke', '#1d1a15', '-strokewidth', '1');
  for (let i = 1; i < 9; i++) {
    const t = i / 9;
    args.push('-draw', `line ${px(0.14 + 0.72 * t)},${py(horizon)} ${px(t)},${H}`);
  }
  args.push('-stroke', 'none');

  // Beams, then their pools on the floor.
  const beamDraws: string[] = [];
  const poolDraws: string[] = [];
  for (const b of scene.beams) {
    const top = px(b.from);
    const cx = px(b.x);
    const cy = py(b.y);
    const r = px(b.r);
    beamDraws.push('-fill', rgb(b.color, 0.22 * b.level), '-draw', `polygon ${top - 7},0 ${top + 7},0 ${cx + r},${cy} ${cx - r},${cy}`);
    poolDraws.push('-fill', rgb(b.color, 0.8 * b.level), '-draw', `ellipse ${cx},${cy} ${r},${Math.round(r * 0.32)} 0,360`);
    if (b.breakup) {
      poolDraws.push('-fill', 'black');
      for (let i = 0; i < 14; i++) {
        const a = rnd() * Math.PI * 2;
        const d = rnd() * 0.8;
        const bx = cx + Math.round(Math.cos(a) * d * r);
        const by = cy + Math.round(Math.sin(a) * d * r * 0.32);
        const br = Math.max(3, Math.round(r * (0.05 + rnd() * 0.08)));
        poolDraws.push('-draw', `ellipse ${bx},${by} ${br},${Math.round(br * 0.4)} 0,360`);
      }
    }
  }
  args.push(...layer(beamDraws, 9), ...layer(poolDraws, 12));

  // Set pieces and people, dark against the light.
  const scale = scene.close ? 1.5 : 1;
  args.push('-compose', 'over', '-fill', 'rgb(8,8,8)');
  scene.props.forEach((p, i) => {
    const x = px(0.22 + ((i + 0.5) / Math.max(1, scene.props.length)) * 0.56 + (rnd() - 0.5) * 0.06);
    args.push(...prop(p, x, py(horizon + 0.2 + rnd() * 0.12), scale));
  });
  for (let i = 0; i < scene.figures; i++) {
    const x = px(0.2 + rnd() * 0.6);
    args.push(...figure(x, py(horizon + 0.25 + rnd() * 0.15), scale * (0.9 + rnd() * 0.2)));
  }

  // The bar of the rig across the top, with its lanterns.
  args.push('-fill', 'rgb(22,22,24)', '-draw', `rectangle 0,${py(0.035)} ${W},${py(0.05)}`);
  for (const b of scene.beams) {
    const x = px(b.from);
    args.push('-fill', 'rgb(30,30,33)', '-draw', `rectangle ${x - 9},${py(0.05)} ${x + 9},${py(0.1)}`);
  }

  args.push('-quality', String(PHOTO_QUALITY), '-sampling-factor', '4:2:0', '-interlace', 'none', '-strip', `jpeg:${out}`);
  return args;
}
