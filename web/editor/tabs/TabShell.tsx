// The one shell of every tab: a zoomed box holding a scroller, with the bars
// sticky above and below the tab's content.
import { useLayoutEffect, useRef, useState, type CSSProperties, type ReactNode, type RefObject } from 'react';
import { styleTokens as t } from '../../styles/tokens';
import { keepWholeShadows } from '../../styles/wholeShadows';
import { LAYERS } from '../../styles/layers';
import { keepBarPictures } from './barPictures';

export interface TabShellProps {
  /** The table zoom; it scales bars and content together. */
  zoom: number;
  /** The bars over the content. */
  top: ReactNode;
  /** The bar under it. */
  bottom: ReactNode;
  className: string;
  /** Marks of the outer box (a data attribute naming the list, say). */
  marks?: Record<`data-${string}`, string>;
  children?: ReactNode;
}

/** The narrowest the bars lay themselves out, in their own pixels: all measured in one layout. */
function leastWidth(bars: HTMLElement[]): number {
  const widths = bars.map((bar) => bar.style.width);
  for (const bar of bars) bar.style.width = 'min-content';
  let least = 0;
  for (const bar of bars) least = Math.max(least, bar.offsetWidth);
  bars.forEach((bar, i) => (bar.style.width = widths[i]));
  return least;
}

/** A holder's bars: its children but for its picture of them. */
const barsOf = (holder: HTMLElement | null): HTMLElement[] =>
  Array.from(holder?.children ?? []).filter((c): c is HTMLElement => c instanceof HTMLElement && !c.classList.contains('qvn-bar-picture'));

/**
 * Bars wider than the scroller (a large table zoom, a narrow window) are drawn
 * smaller, just enough that every key stays on the window; the content keeps
 * the table zoom.
 */
function useBarsFit(scroller: RefObject<HTMLDivElement | null>, holders: RefObject<HTMLDivElement | null>[]): void {
  useLayoutEffect(() => {
    const box = scroller.current;
    if (!box) return;
    const fit = () => {
      const room = box.clientWidth;
      const least = leastWidth(holders.flatMap((h) => barsOf(h.current)));
      // Rounded down, so that the drawn bars never come out a fraction of a pixel wider than the room.
      const zoom = room > 0 && least > room ? Math.floor((room / least) * 1000) / 1000 : 1;
      for (const h of holders) if (h.current) h.current.style.zoom = zoom === 1 ? '' : String(zoom);
    };
    if (typeof ResizeObserver === 'undefined') {
      fit();
      return;
    }
    // An observer is told of the first sizes too, after layout and before the
    // first paint: the first frame is fitted without a layout of its own here.
    const seen = new ResizeObserver(fit);
    seen.observe(box);
    // A holder grows when a bar comes or goes; a bar grows past its holder when its content does.
    for (const h of holders) {
      if (!h.current) continue;
      seen.observe(h.current);
      for (const bar of barsOf(h.current)) seen.observe(bar);
    }
    return () => seen.disconnect();
    // The holders are refs of this shell: fixed for its life.
  }, [scroller]);
}

/**
 * How far the content runs on past the scroller's right edge, in its pixels, and
 * the width of the scroller's own vertical bar.
 */
function useHiddenRight(scroller: RefObject<HTMLDivElement | null>): { hidden: number; bar: number } {
  const [state, setState] = useState({ hidden: 0, bar: 0 });
  useLayoutEffect(() => {
    const box = scroller.current;
    if (!box) return;
    const look = () => {
      const hidden = Math.max(0, Math.floor(box.scrollWidth - box.clientWidth - box.scrollLeft));
      const bar = box.offsetWidth - box.clientWidth;
      setState((s) => (s.hidden === hidden && s.bar === bar ? s : { hidden, bar }));
    };
    look();
    box.addEventListener('scroll', look, { passive: true });
    const seen = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(look);
    seen?.observe(box);
    for (const child of Array.from(box.children)) seen?.observe(child);
    return () => {
      box.removeEventListener('scroll', look);
      seen?.disconnect();
    };
  }, [scroller]);
  return state;
}

const moreRightStyle: CSSProperties = {
  position: 'absolute',
  top: 0,
  bottom: 0,
  width: 26,
  zIndex: 1,
  // Only a sign: presses go through to the tiles under it.
  pointerEvents: 'none',
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'flex-end',
  background: `linear-gradient(to right, transparent, ${t.bg0})`,
};
const moreRightLabel: CSSProperties = { writingMode: 'vertical-rl', fontSize: 10, letterSpacing: '0.22em', color: t.tm, whiteSpace: 'nowrap', paddingRight: 4 };

/** The content box of the tab shown now (every tab's is as wide), or null. */
export function shownTabContent(): HTMLElement | null {
  const box = document.querySelector('.qvn-table-scroller')?.children[1];
  return box instanceof HTMLElement ? box : null;
}

/**
 * How much of the tab shown now is left below its first top bar (the tab bar,
 * which every tab has above the rest), in its content's pixels, or null:
 * every tab's scroller is as high.
 */
export function shownTabRoom(): number | null {
  const scroller = document.querySelector<HTMLElement>('.qvn-table-scroller');
  const bar = scroller?.children[0]?.firstElementChild;
  if (!scroller || !bar) return null;
  const box = scroller.getBoundingClientRect();
  if (!box.height) return null;
  return ((box.bottom - bar.getBoundingClientRect().bottom) * scroller.offsetHeight) / box.height;
}

/**
 * The bars' keys paint their shadows as one picture each: the bars are
 * painted again whenever what lies under them is, a popup's card over them
 * or the content scrolled beneath.
 */
function useWholeShadows(holders: RefObject<HTMLDivElement | null>[]): void {
  useLayoutEffect(() => {
    const stops = holders.map((h) => (h.current ? keepWholeShadows(h.current) : () => undefined));
    return () => stops.forEach((stop) => stop());
    // The holders are refs, the same for the shell's life.
  }, []);
}

/** The bars paint a picture of themselves while the list scrolls (barPictures.ts). */
function useBarPictures(scroller: RefObject<HTMLDivElement | null>, holders: RefObject<HTMLDivElement | null>[], pictures: RefObject<HTMLCanvasElement | null>[]): void {
  useLayoutEffect(() => {
    const box = scroller.current;
    const stacks = holders.map((h) => h.current);
    const canvases = pictures.map((p) => p.current);
    if (!box || stacks.some((s) => !s) || canvases.some((c) => !c)) return;
    return keepBarPictures(box, stacks as HTMLElement[], canvases as HTMLCanvasElement[]);
    // Refs of this shell: fixed for its life.
  }, []);
}

export function TabShell({ zoom, top, bottom, className, marks, children }: TabShellProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const above = useRef<HTMLDivElement>(null);
  const below = useRef<HTMLDivElement>(null);
  const abovePicture = useRef<HTMLCanvasElement>(null);
  const belowPicture = useRef<HTMLCanvasElement>(null);
  useBarsFit(scroller, [above, below]);
  useWholeShadows([above, below]);
  useBarPictures(scroller, [above, below], [abovePicture, belowPicture]);
  // A list wider than the window says so at its right edge: its last columns are reached by scrolling.
  const { hidden, bar } = useHiddenRight(scroller);
  return (
    <div className={className} {...marks} style={{ zoom, flex: '1 1 0', minHeight: 0, position: 'relative' }}>
      {hidden > 0 && (
        <div className="qvn-more-right" style={{ ...moreRightStyle, right: bar }}>
          <span style={moreRightLabel}>MORE TO THE RIGHT — SCROLL →</span>
        </div>
      )}
      {/* The scrollbar's room is kept on every tab (its track is clear), so the bars stand alike whether the content scrolls or not. */}
      <div ref={scroller} className="qvn-table-scroller" style={{ height: '100%', overflowX: 'auto', overflowY: 'scroll', display: 'flex', flexDirection: 'column' }}>
        {/* Sticky at the left too: a table wider than the window scrolls under the bars. */}
        <div ref={above} className="qvn-tab-top qvn-bar-stack" style={{ position: 'sticky', top: 0, left: 0, zIndex: LAYERS.stickyBar }}>
          {top}
          <canvas ref={abovePicture} className="qvn-bar-picture" aria-hidden="true" width={0} height={0} />
        </div>
        <div style={{ flex: '1 0 auto' }}>{children}</div>
        <div ref={below} className="qvn-tab-bottom qvn-bar-stack" style={{ position: 'sticky', bottom: 0, left: 0, zIndex: LAYERS.stickyBar }}>
          {bottom}
          <canvas ref={belowPicture} className="qvn-bar-picture" aria-hidden="true" width={0} height={0} />
        </div>
      </div>
    </div>
  );
}
