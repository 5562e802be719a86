// Blurred outer shadows drawn once into a nine-slice picture and painted by a
// pseudo-element's border-image. This web view paints in software, and a
// blurred box-shadow is blurred again on every repaint (about 1 ms each for a
// whole window); a border-image is eight small copies. The picture is the same
// Gaussian a box-shadow uses (the canvas and CSS both blur with sigma =
// blur / 2), cut out where the element is, so it never covers the element.

/** A shadow as a CSS box-shadow gives it; `color` may name a theme variable. */
export interface ShadowSpec {
  x: number;
  y: number;
  blur: number;
  spread: number;
  color: string;
}

export const SHADOWS = {
  /** Keys, cells, fields. */
  key: { x: 0, y: 1, blur: 3, spread: 0, color: 'rgba(0,0,0,0.55)' },
  /** The title block of the top bar. */
  block: { x: 0, y: 1, blur: 4, spread: 0, color: 'rgba(0,0,0,0.55)' },
  /** The show tab's tiles. */
  faint: { x: 0, y: 1, blur: 3, spread: 0, color: 'rgba(0,0,0,0.18)' },
  /** Under the top bars. */
  barDown: { x: 0, y: 12, blur: 20, spread: -10, color: 'var(--bar-glow)' },
  /** Over the bottom bar. */
  barUp: { x: 0, y: -12, blur: 20, spread: -10, color: 'var(--bar-glow)' },
  /** Popup cards and the picker. */
  popup: { x: 0, y: 12, blur: 48, spread: 0, color: 'rgba(0,0,0,0.5)' },
  /** Question dialogs. */
  dialog: { x: 0, y: 12, blur: 48, spread: 0, color: 'rgba(0,0,0,0.6)' },
  /** Drop-down menus. */
  menu: { x: 0, y: 12, blur: 32, spread: 0, color: 'rgba(0,0,0,0.55)' },
  /** Large sheets over the start screen. */
  sheet: { x: 0, y: 24, blur: 70, spread: 0, color: 'rgba(0,0,0,0.6)' },
  /** Floating panels. */
  panel: { x: 0, y: 18, blur: 48, spread: 0, color: 'rgba(0,0,0,0.55)' },
} as const satisfies Record<string, ShadowSpec>;

export type ShadowName = keyof typeof SHADOWS;

/** The element a shadow is for, in CSS px at zoom 1. */
export interface ShadowBox {
  /** Corner radius of the element's border box. */
  radius: number;
  /** Border widths (top, right, bottom, left or one for all): the pseudo-element sits on the padding box. Default 1. */
  border?: number | readonly [number, number, number, number];
  /** The element's exact height, for elements too low for the corner pieces (the picture then fits that height only). */
  height?: number;
  /** A CSS zoom on the element's parent that the shadow has to follow (the shadow's host is then unzoomed). */
  zoom?: number;
}

/** The nine-slice geometry of one shadow on one box, CSS px. */
export interface ShadowSlices {
  /** How far the shadow reaches past each side of the border box: top, right, bottom, left. */
  outset: [number, number, number, number];
  /** How far each slice reaches into the border box. */
  inset: [number, number, number, number];
  /** The element box drawn in the picture. */
  width: number;
  height: number;
}

const ceil = (v: number) => Math.max(0, Math.ceil(v - 1e-9));

/**
 * Where the shadow differs from a straight edge: the outsets take the whole
 * blur (3 sigma, where the blur ends); the slices reach into the box past the
 * shadow's corner by 2.5 sigma, after which the shadow along an edge is the
 * same to within a level.
 */
export function shadowSlices(s: ShadowSpec, box: ShadowBox): ShadowSlices {
  const z = box.zoom ?? 1;
  const blur = s.blur * z, x = s.x * z, y = s.y * z, spread = s.spread * z, r = box.radius * z;
  const sigma = blur / 2;
  const reach = 3 * sigma, corner = 2.5 * sigma;
  const rs = r > 0 ? Math.max(0, r + spread) : 0;
  const outset: [number, number, number, number] = [ceil(reach + spread - y), ceil(reach + spread + x), ceil(reach + spread + y), ceil(reach + spread - x)];
  const inner = (off: number) => Math.max(ceil(r), ceil(off - spread + rs + corner));
  let inset: [number, number, number, number] = [inner(y), inner(-x), inner(-y), inner(x)];
  let height = inset[0] + inset[2] + 2;
  if (box.height != null) {
    height = Math.round(box.height * z);
    const top = Math.ceil(height / 2);
    inset = [top, inset[1], height - top, inset[3]];
  }
  return { outset, inset, width: inset[1] + inset[3] + 2, height };
}

type Colour = string;

/** The value a colour has in each theme; a theme variable is read from the theme's own rules. */
export function themeColours(color: string): { dark: Colour; light: Colour } {
  const v = /^var\((--[a-z0-9-]+)\)$/.exec(color)?.[1];
  if (!v) return { dark: color, light: color };
  const found: Record<string, string> = {};
  for (const sheet of Array.from(document.styleSheets)) {
    let rules: CSSRuleList;
    try {
      rules = sheet.cssRules;
    } catch {
      continue;
    }
    const walk = (list: CSSRuleList) => {
      for (const rule of Array.from(list)) {
        if (rule instanceof CSSImportRule && rule.styleSheet) walk(rule.styleSheet.cssRules);
        if (!(rule instanceof CSSStyleRule)) continue;
        const value = rule.style.getPropertyValue(v).trim();
        if (!value) continue;
        if (/data-theme=['"]?light/.test(rule.selectorText)) found.light = value;
        else found.dark ??= value;
      }
    };
    walk(rules);
  }
  const now = getComputedStyle(document.documentElement).getPropertyValue(v).trim() || 'transparent';
  return { dark: found.dark ?? now, light: found.light ?? found.dark ?? now };
}

function roundRect(g: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number): void {
  g.beginPath();
  g.roundRect(x, y, w, h, Math.max(0, Math.min(r, w / 2, h / 2)));
}

/** The nine-slice picture of `s` on `box`, as a data URL, at `dpr` device pixels per CSS px. */
export function drawShadow(s: ShadowSpec, box: ShadowBox, colour: Colour, dpr: number): string {
  const z = box.zoom ?? 1;
  const g0 = shadowSlices(s, box);
  const [oT, oR, oB, oL] = g0.outset;
  const cssW = oL + g0.width + oR, cssH = oT + g0.height + oB;
  const canvas = document.createElement('canvas');
  canvas.width = Math.ceil(cssW * dpr);
  canvas.height = Math.ceil(cssH * dpr);
  const g = canvas.getContext('2d')!;
  g.scale(dpr, dpr);
  const spread = s.spread * z, r = box.radius * z;
  const rs = r > 0 ? Math.max(0, r + spread) : 0;
  // The shape is drawn far off the canvas and only its shadow falls on it:
  // offsets and blur are in device pixels, whatever the transform.
  const away = cssW + 100;
  g.shadowColor = colour;
  g.shadowBlur = s.blur * z * dpr;
  g.shadowOffsetX = (away + s.x * z) * dpr;
  g.shadowOffsetY = s.y * z * dpr;
  g.fillStyle = '#000';
  roundRect(g, oL - spread - away, oT - spread, g0.width + 2 * spread, g0.height + 2 * spread, rs);
  g.fill();
  // An outer shadow is never drawn under its element.
  g.shadowColor = 'transparent';
  g.globalCompositeOperation = 'destination-out';
  roundRect(g, oL, oT, g0.width, g0.height, r);
  g.fill();
  return canvas.toDataURL('image/png');
}

/** A box in a picture, CSS px: its border box and corner radius. */
export interface PictureBox {
  x: number;
  y: number;
  w: number;
  h: number;
  r: number;
}

/** Device pixels across a picture `css` CSS px wide that `drawBoxShadows` draws: whole pixels, so a fraction is left over. */
export function picturePixels(css: number, dpr: number): number {
  return Math.max(1, Math.ceil(css * dpr));
}

/**
 * The shadows of several boxes in one picture of `width` × `height` CSS px, as
 * a data URL: each drawn as `drawShadow` draws one (the same Gaussian, cut out
 * where the boxes are).
 */
export function drawBoxShadows(s: ShadowSpec, boxes: readonly PictureBox[], width: number, height: number, colour: Colour, dpr: number): string {
  return boxShadowsCanvas(s, boxes, width, height, colour, dpr).toDataURL('image/png');
}

/** What `drawBoxShadows` draws, as a canvas of its own. */
export function boxShadowsCanvas(s: ShadowSpec, boxes: readonly PictureBox[], width: number, height: number, colour: Colour, dpr: number): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = picturePixels(width, dpr);
  canvas.height = picturePixels(height, dpr);
  const g = canvas.getContext('2d')!;
  g.scale(dpr, dpr);
  const away = width + 100;
  g.shadowColor = colour;
  g.shadowBlur = s.blur * dpr;
  g.shadowOffsetX = (away + s.x) * dpr;
  g.shadowOffsetY = s.y * dpr;
  g.fillStyle = '#000';
  for (const b of boxes) {
    roundRect(g, b.x - s.spread - away, b.y - s.spread, b.w + 2 * s.spread, b.h + 2 * s.spread, b.r > 0 ? Math.max(0, b.r + s.spread) : 0);
    g.fill();
  }
  g.shadowColor = 'transparent';
  g.globalCompositeOperation = 'destination-out';
  for (const b of boxes) {
    roundRect(g, b.x, b.y, b.w, b.h, b.r);
    g.fill();
  }
  return canvas;
}

const px = (v: number) => `${v}px`;

/** The border-image value that paints a picture drawn by `drawShadow`. */
export function borderImage(url: string, slices: ShadowSlices, dpr: number): string {
  const w = slices.outset.map((o, i) => o + slices.inset[i]);
  return `url(${url}) ${w.map((v) => Math.round(v * dpr)).join(' ')} / ${w.map(px).join(' ')} / ${slices.outset.map(px).join(' ')}`;
}

const borders = (b: ShadowBox['border']): readonly [number, number, number, number] => (typeof b === 'number' || b == null ? [b ?? 1, b ?? 1, b ?? 1, b ?? 1] : b);

export function shadowClassName(name: ShadowName, box: ShadowBox): string {
  const b = borders(box.border);
  const parts = [name, `r${box.radius}`, `b${b.join('-')}`];
  if (box.height != null) parts.push(`h${box.height}`);
  if (box.zoom != null && box.zoom !== 1) parts.push(`z${Math.round(box.zoom * 100)}`);
  return `qvn-shadow-${parts.join('-')}`.replace(/\./g, '_');
}

/** The rules for one shadow: the pseudo-element over the host's border box, its picture in each theme. */
export function shadowRules(selector: string, s: ShadowSpec, box: ShadowBox, draw: (colour: Colour) => string, dpr: number, colours: { dark: Colour; light: Colour }): string {
  const slices = shadowSlices(s, box);
  const b = borders(box.border).map((v) => v * (box.zoom ?? 1));
  const dark = borderImage(draw(colours.dark), slices, dpr);
  let css =
    `${selector}::before{content:'';position:absolute;pointer-events:none;top:${px(-b[0])};right:${px(-b[1])};bottom:${px(-b[2])};left:${px(-b[3])};` +
    `border-image:${dark}}`;
  if (colours.light !== colours.dark) css += `\n:root[data-theme='light'] ${selector}::before{border-image:${borderImage(draw(colours.light), slices, dpr)}}`;
  return css;
}

// Absent where there is no canvas to draw with (unit tests' documents).
export const canDraw = () =>
  typeof document !== 'undefined' && typeof navigator !== 'undefined' && !/jsdom/i.test(navigator.userAgent) && typeof CanvasRenderingContext2D !== 'undefined';

const made = new Set<string>();

// Each shadow's rules are a sheet of their own, put after the others: the web
// view adds a sheet at the end to the rules it holds and restyles only what it
// matches, while a change to a sheet's text reads the sheet again, rebuilds
// every rule of the page and restyles every element (a list tab opened the
// first time asks for the cells' shadow).
function addRules(key: string, selector: string, name: ShadowName, box: ShadowBox): void {
  if (made.has(key)) return;
  made.add(key);
  if (!canDraw()) return;
  const spec = SHADOWS[name];
  const dpr = Math.max(1, window.devicePixelRatio || 1);
  const sheet = document.createElement('style');
  sheet.className = 'qvn-shadows';
  sheet.textContent = shadowRules(selector, spec, box, (c) => drawShadow(spec, box, c, dpr), dpr, themeColours(spec.color));
  document.head.appendChild(sheet);
}

const classesFor = new Map<string, string>();
/** What each shadow class draws, for its whole pictures. */
const shadowOfClass = new Map<string, { name: ShadowName; box: ShadowBox }>();

/**
 * The class that gives an element the shadow `name` for its box (drawn at the
 * first call, kept for the page's life). The element becomes positioned unless
 * its own style positions it, and must not clip its overflow: the shadow is
 * its `::before`.
 */
export function shadowClass(name: ShadowName, box: ShadowBox): string {
  // Views ask on every drawing: the answer for a box is looked up, not made again.
  const key = `${name} ${box.radius} ${String(box.border)} ${box.height} ${box.zoom}`;
  let classes = classesFor.get(key);
  if (classes === undefined) {
    const cls = shadowClassName(name, box);
    addRules(cls, `.${cls}`, name, box);
    shadowOfClass.set(cls, { name, box });
    classes = `qvn-shadow ${cls}`;
    classesFor.set(key, classes);
  }
  return classes;
}

/** The keys' shadow: the box its picture is drawn for, and the keys that take it. */
const KEY_BOX: ShadowBox = { radius: 6 };
const KEY_SELECTOR = '.qvn-key:not(:disabled):not(.qvn-no-shadow)';

/** The rules the stylesheets name without a class of their own: the keys' shadow (see effects.css). */
export function installShadows(): void {
  addRules('qvn-key', KEY_SELECTOR, 'key', KEY_BOX);
}

/** Set on an element whose shadow is one picture of its own size (`drawWholeShadow`); the value names the picture. */
export const WHOLE_SHADOW_ATTR = 'data-qvn-whole-shadow';

/** A shadow that an element can paint whole: the rule it takes it by, and the border its `::before` sits out by. */
export interface WholeShadowKind {
  /** The shadow class, or `qvn-key` for the keys' own rule. */
  kind: string;
  border: readonly [number, number, number, number];
}

const KEY_KIND: WholeShadowKind = { kind: 'qvn-key', border: borders(KEY_BOX.border) };

/**
 * The shadow `el` paints and could paint whole, or null: one drawn for a zoom
 * or for one height only is scaled or fitted in pieces, which a picture of
 * the element's own size would not match.
 */
export function wholeShadowKind(el: Element): WholeShadowKind | null {
  if (el.classList.contains('qvn-shadow')) {
    for (const cls of Array.from(el.classList)) {
      const made = shadowOfClass.get(cls);
      if (!made) continue;
      if ((made.box.zoom ?? 1) !== 1 || made.box.height != null) return null;
      return { kind: cls, border: borders(made.box.border) };
    }
    return null;
  }
  return el.matches(KEY_SELECTOR) ? KEY_KIND : null;
}

const specOf = (kind: string) => (kind === KEY_KIND.kind ? { name: 'key' as const, box: KEY_BOX } : shadowOfClass.get(kind));

/** How far a shadow reaches past its element, in device pixels: top, right, bottom, left. */
function shadowReach(kind: string, dpr: number): [number, number, number, number] {
  const { name, box } = specOf(kind)!;
  return shadowSlices(SHADOWS[name], box).outset.map((o) => Math.ceil(o * dpr - 1e-9)) as [number, number, number, number];
}

const wholeMade = new Set<string>();
/** Pictures a page makes at most: a window resized step by step asks for new sizes at every step. */
const WHOLE_KEPT = 200;
/** The largest picture drawn whole, in device pixels: a larger one costs more to draw and keep than its pieces. */
const WHOLE_MOST_PIXELS = 100_000;

/** The value of `WHOLE_SHADOW_ATTR` naming the whole shadow `kind` of an element painting `w` × `h` device pixels. */
export const wholeShadowId = (kind: string, w: number, h: number, dpr: number): string => `${kind} ${w}x${h}@${dpr}`;

/** Whether the picture `id` names is drawn and its rule in the page. */
export const hasWholeShadow = (id: string): boolean => wholeMade.has(id);

/**
 * The shadow `kind` of an element that paints `w` × `h` device pixels, drawn
 * whole: one picture where the border-image paints eight pieces, which costs
 * this web view a repaint of the element several times over. It is the same
 * Gaussian on the same box, so the two look the same to a level or two at
 * the rounded corners. False where none is drawn: no canvas, a picture too
 * large, or the page has made as many as it keeps.
 */
export function drawWholeShadow(kind: string, w: number, h: number, dpr: number): boolean {
  const id = wholeShadowId(kind, w, h, dpr);
  if (wholeMade.has(id)) return true;
  const made = specOf(kind);
  if (!made || !canDraw() || wholeMade.size >= WHOLE_KEPT) return false;
  const [oT, oR, oB, oL] = shadowReach(kind, dpr);
  if ((oL + w + oR) * (oT + h + oB) > WHOLE_MOST_PIXELS) return false;
  wholeMade.add(id);
  const spec = SHADOWS[made.name];
  const css = (px: number) => px / dpr;
  const width = css(oL + w + oR), height = css(oT + h + oB);
  const draw = (colour: Colour) =>
    drawBoxShadows(spec, [{ x: css(oL), y: css(oT), w: css(w), h: css(h), r: made.box.radius }], width, height, colour, dpr);
  // One piece, the middle one: the border-image paints it over the element's box grown by the shadow's reach,
  // which is the picture's own size, so it is painted a device pixel to a pixel. As a border-image it reaches
  // past the element as ink only: a scrolling list around it gains no room to scroll.
  const outset = [oT, oR, oB, oL].map((o) => px(css(o))).join(' ');
  const host = kind === KEY_KIND.kind ? `${KEY_SELECTOR}:not(.qvn-shadow)` : `.${kind}`;
  const selector = `${host}[${WHOLE_SHADOW_ATTR}="${id}"]::before`;
  const colours = themeColours(spec.color);
  let text = `${selector}{border-image:url(${draw(colours.dark)}) 0 fill / 0 / ${outset}}`;
  if (colours.light !== colours.dark) text += `\n:root[data-theme='light'] ${selector}{border-image-source:url(${draw(colours.light)})}`;
  const sheet = document.createElement('style');
  sheet.className = 'qvn-shadows';
  sheet.textContent = text;
  document.head.appendChild(sheet);
  return true;
}
