// Shadowed elements under a root paint their shadow as one picture of their
// own size (`drawWholeShadow`) instead of the eight pieces of a border-image.
// The picture is drawn for the element's box as it lands on device pixels, so
// it is found again whenever anything there may have moved or changed size:
// an element's place and size, a window of another size, a scroll, a move of
// the root. One whose picture is not drawn yet keeps its pieces, which look
// the same, and takes the picture once the page has been quiet a moment: no
// frame waits on a drawing.
import { canDraw, drawWholeShadow, hasWholeShadow, WHOLE_SHADOW_ATTR, wholeShadowId, wholeShadowKind } from './shadows';

/** The device pixels a box covers once the painter has put its edges on whole pixels. */
function snappedBox(r: { left: number; top: number; right: number; bottom: number }, dpr: number): { w: number; h: number } {
  return { w: Math.round(r.right * dpr) - Math.round(r.left * dpr), h: Math.round(r.bottom * dpr) - Math.round(r.top * dpr) };
}

const SHADOWED = '.qvn-key, .qvn-shadow';
/** On a root while pictures of its elements are still to be drawn: until then some show their pieces. */
export const WHOLE_SHADOWS_PENDING_ATTR = 'data-qvn-shadows-pending';
/** How long the pictures wait after the last that was asked for. */
const QUIET_MS = 300;

interface Target {
  el: HTMLElement;
  /** What to draw; null: it keeps its pieces; undefined: it is moving by a transform and keeps what it has. */
  want: { kind: string; w: number; h: number } | null | undefined;
}

/**
 * Keeps the shadowed elements under `root` painting whole shadows until the
 * returned stop is called, which gives each its pieces again. An element under
 * a CSS zoom keeps its pieces: they are scaled with it, which a picture drawn
 * sharp at the element's size would not match.
 */
export function keepWholeShadows(root: HTMLElement): () => void {
  if (!canDraw() || typeof ResizeObserver === 'undefined') return () => undefined;
  const win = root.ownerDocument.defaultView ?? window;
  // Watched while under the root: a list's keys come and go as it is typed into.
  const watched = new Set<Element>();
  /** Pictures not drawn (too large, too many): their elements keep their pieces, and they are not asked for again. */
  const refused = new Set<string>();
  let later = 0;

  const targets = (dpr: number): Target[] =>
    Array.from(root.querySelectorAll<HTMLElement>(SHADOWED)).map((el) => {
      const shadow = wholeShadowKind(el);
      if (!shadow) return { el, want: null };
      // A pressed key moves by a transform: its place on the window is not where its box is painted.
      if (win.getComputedStyle(el).transform !== 'none') return { el, want: undefined };
      const r = el.getBoundingClientRect();
      // The shadow's `::before` is the padding box grown by the shadow's border: the picture fits only where that
      // is the border box, and where no zoom scales the element (its size on the window is its own).
      const [bt, br, bb, bl] = shadow.border;
      const framed =
        el.clientTop === bt && el.clientLeft === bl && el.offsetWidth - el.clientWidth === bl + br && el.offsetHeight - el.clientHeight === bt + bb;
      const unscaled = Math.abs(r.width - el.offsetWidth) < 1 && Math.abs(r.height - el.offsetHeight) < 1;
      const { w, h } = snappedBox(r, dpr);
      return { el, want: framed && unscaled && w > 0 && h > 0 ? { kind: shadow.kind, w, h } : null };
    });

  /** Gives each element the picture it has, and says whether any lacks one still to be drawn. */
  const apply = (): boolean => {
    const dpr = Math.max(1, win.devicePixelRatio || 1);
    let missing = false;
    const now = targets(dpr);
    const here = new Set<Element>(now.map((t) => t.el));
    for (const el of watched) {
      if (here.has(el)) continue;
      watched.delete(el);
      sizes.unobserve(el);
    }
    for (const { el, want } of now) {
      if (!watched.has(el)) {
        watched.add(el);
        sizes.observe(el);
      }
      if (want === undefined) continue;
      const id = want && wholeShadowId(want.kind, want.w, want.h, dpr);
      if (id && hasWholeShadow(id)) {
        if (el.getAttribute(WHOLE_SHADOW_ATTR) !== id) el.setAttribute(WHOLE_SHADOW_ATTR, id);
      } else {
        el.removeAttribute(WHOLE_SHADOW_ATTR);
        if (id && !refused.has(id)) missing = true;
      }
    }
    return missing;
  };

  const refresh = () => {
    // Each request puts the drawing off again: a tab or a card that has just come is painting its first frames.
    if (apply()) {
      win.clearTimeout(later);
      later = win.setTimeout(drawOne, QUIET_MS);
      root.setAttribute(WHOLE_SHADOWS_PENDING_ATTR, '');
    }
  };

  // One picture a task, so that no key typed meanwhile waits behind all of them.
  const drawOne = () => {
    later = 0;
    const dpr = Math.max(1, win.devicePixelRatio || 1);
    for (const { want } of targets(dpr)) {
      if (!want) continue;
      const id = wholeShadowId(want.kind, want.w, want.h, dpr);
      if (hasWholeShadow(id) || refused.has(id)) continue;
      if (!drawWholeShadow(want.kind, want.w, want.h, dpr)) refused.add(id);
      break;
    }
    if (apply()) later = win.setTimeout(drawOne, 0);
    else root.removeAttribute(WHOLE_SHADOWS_PENDING_ATTR);
  };

  // Told after layout, before the frame is painted: also first, once the root is laid out.
  const sizes = new ResizeObserver(refresh);
  sizes.observe(root);
  // Told before the frame too: elements come and go, and a change of style or text moves those after it.
  const changes = new MutationObserver(refresh);
  changes.observe(root, { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ['style', 'class', 'disabled', 'hidden'] });
  win.addEventListener('resize', refresh);
  root.addEventListener('scroll', refresh, true);
  // A pressed key's move back ends here.
  root.addEventListener('transitionend', refresh);
  root.addEventListener('transitioncancel', refresh);

  return () => {
    sizes.disconnect();
    changes.disconnect();
    win.removeEventListener('resize', refresh);
    root.removeEventListener('scroll', refresh, true);
    root.removeEventListener('transitionend', refresh);
    root.removeEventListener('transitioncancel', refresh);
    if (later) win.clearTimeout(later);
    root.removeAttribute(WHOLE_SHADOWS_PENDING_ATTR);
    for (const el of Array.from(root.querySelectorAll(`[${WHOLE_SHADOW_ATTR}]`))) el.removeAttribute(WHOLE_SHADOW_ATTR);
  };
}
