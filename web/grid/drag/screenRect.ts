/** The product of the CSS zoom of the element and its ancestors. */
export function cssZoomOf(el: Element): number {
  let zoom = 1;
  for (let e: Element | null = el; e; e = e.parentElement) {
    const z = Number(getComputedStyle(e).zoom);
    if (Number.isFinite(z) && z > 0) zoom *= z;
  }
  return zoom;
}

export interface ScreenRect {
  left: number;
  top: number;
  width: number;
  height: number;
  /** Layout size, before any zoom of the containers. */
  layoutWidth: number;
  layoutHeight: number;
}

/**
 * Where an element is drawn, in window pixels. WebKit gives the rectangles of
 * an element under CSS zoom in that zoom's coordinates; an engine that gives
 * window pixels already shows the zoom in the width, and is taken as it is.
 */
export function screenRect(el: Element): ScreenRect {
  const r = el.getBoundingClientRect();
  const h = el as HTMLElement;
  const layoutWidth = h.offsetWidth ?? r.width;
  const layoutHeight = h.offsetHeight ?? r.height;
  const zoom = cssZoomOf(el);
  const scaled = zoom !== 1 && layoutWidth > 0 && Math.abs(r.width - layoutWidth * zoom) < Math.abs(r.width - layoutWidth);
  const f = scaled ? 1 : zoom;
  return { left: r.left * f, top: r.top * f, width: r.width * f, height: r.height * f, layoutWidth, layoutHeight };
}
