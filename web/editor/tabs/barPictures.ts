// While a list scrolls, its bars stay where they are, yet a view drawn without
// compositing paints the whole scroller again on every frame, the bars over
// it included: they cost more than a third of a scrolled frame. So each bar
// stack takes a picture of itself as the screen shows it at rest (the shell
// draws the view's own pixels), and while the list moves the stack paints
// that picture in place of its bars. Anything that may change how the bars
// look throws the pictures away at once, and the bars paint themselves again
// until they have been quiet a while.
import { viewPicture, type ViewPicture } from '../../host';

/** On a stack while it paints its picture. */
export const BAR_PICTURE_ATTR = 'data-qvn-picture';
/** On the scroller once every stack holds a picture of how it looks now. */
export const BAR_PICTURES_READY_ATTR = 'data-qvn-bar-pictures';
/** How long the bars must be left alone before they are pictured. */
const QUIET_MS = 500;
/** The bars paint themselves again this long after the last scrolled frame. */
const SETTLE_MS = 200;
/** Spacing of the points at which nothing may lie over a stack when it is pictured. */
const PROBE_STEP = 32;

export interface BarPictureDeps {
  picture: (rect: { x: number; y: number; width: number; height: number }) => Promise<ViewPicture>;
  /** Whether the view draws without compositing: with it, the bars are translucent over what scrolls. */
  drawnInSoftware: () => boolean;
}

const defaults: BarPictureDeps = {
  picture: viewPicture,
  drawnInSoftware: () => typeof window.matchMedia === 'function' && !window.matchMedia('(-webkit-transform-3d)').matches,
};

const onPixels = (v: number, dpr: number) => Math.abs(v * dpr - Math.round(v * dpr)) < 1 / 64;

/**
 * Keeps `stacks` (each holding its `canvases[i]` as a child) painting their
 * pictures while `scroller` scrolls, until the returned stop is called.
 */
export function keepBarPictures(scroller: HTMLElement, stacks: HTMLElement[], canvases: HTMLCanvasElement[], deps: Partial<BarPictureDeps> = {}): () => void {
  const { picture, drawnInSoftware } = { ...defaults, ...deps };
  if (!drawnInSoftware() || typeof MutationObserver === 'undefined' || typeof ResizeObserver === 'undefined') return () => undefined;
  const doc = scroller.ownerDocument;
  const win = doc.defaultView ?? window;
  const shell = scroller.parentElement;
  let generation = 0;
  let ready = false;
  let showing = false;
  let pressed = false;
  let quiet = 0;
  let settle = 0;
  let stopped = false;

  const show = (on: boolean) => {
    if (showing === on) return;
    showing = on;
    for (const s of stacks) s.toggleAttribute(BAR_PICTURE_ATTR, on);
  };

  const forget = () => {
    generation += 1;
    show(false);
    if (ready) {
      ready = false;
      scroller.removeAttribute(BAR_PICTURES_READY_ATTR);
    }
    win.clearTimeout(quiet);
    quiet = win.setTimeout(take, QUIET_MS);
  };

  /**
   * Whether the stacks look now as they will while the list moves: nothing in
   * them is pressed, being typed into (a caret blinks) or moving. A key under
   * a pointer that stays where it is keeps its look, and so does a key with
   * the focus; a pointer that moves or a focus that goes throws the pictures away.
   */
  const still = (): boolean => {
    if (pressed || doc.visibilityState === 'hidden') return false;
    const active = doc.activeElement;
    const typing = active instanceof HTMLElement && (active.isContentEditable || active.matches('input, textarea, select'));
    for (const s of stacks) {
      if (typing && s.contains(active)) return false;
      if (typeof s.getAnimations === 'function' && s.getAnimations({ subtree: true }).some((a) => a.playState === 'running')) return false;
    }
    return true;
  };

  /** The stack's place on the view, or null where a picture of it would not fit it pixel for pixel. */
  const placeOf = (stack: HTMLElement): DOMRect | null => {
    const r = stack.getBoundingClientRect();
    const dpr = win.devicePixelRatio || 1;
    // Under a zoom the box's size on the window is not its own: the picture would be drawn scaled.
    if (Math.abs(r.width - stack.offsetWidth) > 0.01 || Math.abs(r.height - stack.offsetHeight) > 0.01) return null;
    if (r.width < 1 || r.height < 1 || ![r.left, r.top, r.width, r.height].every((v) => onPixels(v, dpr))) return null;
    for (let y = r.top + 1; y < r.bottom; y += PROBE_STEP)
      for (let x = r.left + 1; x < r.right; x += PROBE_STEP) {
        const hit = doc.elementFromPoint(x, y);
        if (hit && !stack.contains(hit)) return null;
      }
    return r;
  };

  const take = async () => {
    quiet = 0;
    if (stopped || ready) return;
    if (!still()) {
      quiet = win.setTimeout(take, QUIET_MS);
      return;
    }
    const asked = generation;
    const places = stacks.map(placeOf);
    if (places.some((p) => p === null)) return;
    let pictures: ViewPicture[];
    try {
      pictures = await Promise.all(places.map((p) => picture({ x: p!.left, y: p!.top, width: p!.width, height: p!.height })));
    } catch {
      return; // the bars paint themselves, as they always could
    }
    if (stopped || asked !== generation || !still()) return;
    pictures.forEach((pic, i) => {
      const canvas = canvases[i];
      const g = canvas.getContext('2d');
      if (!g) return;
      canvas.width = pic.width;
      canvas.height = pic.height;
      canvas.style.width = `${places[i]!.width}px`;
      canvas.style.height = `${places[i]!.height}px`;
      g.putImageData(new ImageData(pic.rgba, pic.width, pic.height), 0, 0);
    });
    ready = canvases.every((c) => c.width > 0);
    if (ready) scroller.setAttribute(BAR_PICTURES_READY_ATTR, '');
  };

  const onScroll = () => {
    if (!ready) return;
    show(true);
    win.clearTimeout(settle);
    settle = win.setTimeout(() => show(false), SETTLE_MS);
  };

  const ownChange = (m: MutationRecord) =>
    (m.type === 'attributes' && m.attributeName === BAR_PICTURE_ATTR && stacks.includes(m.target as HTMLElement)) ||
    canvases.includes(m.target as HTMLCanvasElement);
  const changes = new MutationObserver((records) => {
    if (records.some((m) => !ownChange(m))) forget();
  });
  for (const s of stacks) changes.observe(s, { subtree: true, childList: true, characterData: true, attributes: true });
  // The theme, the zoom, anything laid over the list (a popup, a notice, the hint at the right edge).
  changes.observe(doc.documentElement, { attributes: true });
  if (doc.body) changes.observe(doc.body, { childList: true });
  if (shell) changes.observe(shell, { childList: true });
  const sizes = new ResizeObserver(() => forget());
  for (const s of stacks) sizes.observe(s);
  sizes.observe(scroller);

  // A focus shows only where it rings its element or puts a caret in it: a key
  // clicked keeps the focus unseen, and that focus going changes no pixel.
  let seenFocus: EventTarget | null = null;
  const shows = (el: EventTarget | null) => el instanceof HTMLElement && (el.isContentEditable || el.matches('input, textarea, select, :focus-visible'));
  const onFocusIn = (e: Event) => {
    if (!shows(e.target)) return;
    seenFocus = e.target;
    forget();
  };
  const onFocusOut = (e: Event) => {
    if (e.target !== seenFocus) return;
    seenFocus = null;
    forget();
  };

  const onPress = () => {
    pressed = true;
    forget();
  };
  const onRelease = () => {
    pressed = false;
    forget();
  };
  const listeners: [EventTarget, string, (e: Event) => void][] = [
    [scroller, 'scroll', onScroll],
    [win, 'resize', forget],
    [doc, 'selectionchange', forget],
    [doc, 'visibilitychange', forget],
    [win, 'pointerdown', onPress],
    [win, 'pointerup', onRelease],
    [win, 'pointercancel', onRelease],
    [win, 'keydown', forget],
    ...stacks.flatMap((s): [EventTarget, string, (e: Event) => void][] => [
      [s, 'pointerover', forget],
      [s, 'pointerout', forget],
      [s, 'focusin', onFocusIn],
      [s, 'focusout', onFocusOut],
      [s, 'transitionend', forget],
    ]),
  ];
  for (const [target, type, fn] of listeners) target.addEventListener(type, fn, { passive: true, capture: true });
  if (doc.fonts) doc.fonts.addEventListener('loadingdone', forget);
  quiet = win.setTimeout(take, QUIET_MS);

  return () => {
    stopped = true;
    changes.disconnect();
    sizes.disconnect();
    for (const [target, type, fn] of listeners) target.removeEventListener(type, fn, { capture: true });
    if (doc.fonts) doc.fonts.removeEventListener('loadingdone', forget);
    win.clearTimeout(quiet);
    win.clearTimeout(settle);
    show(false);
    scroller.removeAttribute(BAR_PICTURES_READY_ATTR);
  };
}
