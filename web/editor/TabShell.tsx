// The one shell of every tab: a zoomed box holding a scroller, with the bars
// sticky above and below the tab's content.
import { useLayoutEffect, useRef, type ReactNode, type RefObject } from 'react';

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

/** The narrowest a bar lays itself out, in its own pixels. */
function leastWidth(bar: HTMLElement): number {
  const width = bar.style.width;
  bar.style.width = 'min-content';
  const least = bar.offsetWidth;
  bar.style.width = width;
  return least;
}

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
      let least = 0;
      for (const h of holders) for (const bar of Array.from(h.current?.children ?? [])) least = Math.max(least, leastWidth(bar as HTMLElement));
      // Rounded down, so that the drawn bars never come out a fraction of a pixel wider than the room.
      const zoom = room > 0 && least > room ? Math.floor((room / least) * 1000) / 1000 : 1;
      for (const h of holders) if (h.current) h.current.style.zoom = zoom === 1 ? '' : String(zoom);
    };
    fit();
    if (typeof ResizeObserver === 'undefined') return;
    const seen = new ResizeObserver(fit);
    seen.observe(box);
    // A holder grows when a bar comes or goes; a bar grows past its holder when its content does.
    for (const h of holders) {
      if (!h.current) continue;
      seen.observe(h.current);
      for (const bar of Array.from(h.current.children)) seen.observe(bar);
    }
    return () => seen.disconnect();
    // The holders are refs of this shell: fixed for its life.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [scroller]);
}

export function TabShell({ zoom, top, bottom, className, marks, children }: TabShellProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const above = useRef<HTMLDivElement>(null);
  const below = useRef<HTMLDivElement>(null);
  useBarsFit(scroller, [above, below]);
  return (
    <div className={className} {...marks} style={{ zoom, flex: '1 1 0', minHeight: 0 }}>
      {/* The scrollbar's room is kept on every tab (its track is clear), so the bars stand alike whether the content scrolls or not. */}
      <div ref={scroller} className="qvn-table-scroller" style={{ height: '100%', overflowX: 'auto', overflowY: 'scroll', display: 'flex', flexDirection: 'column' }}>
        {/* Sticky at the left too: a table wider than the window scrolls under the bars. */}
        <div ref={above} className="qvn-tab-top qvn-bar-stack" style={{ position: 'sticky', top: 0, left: 0, zIndex: 2 }}>
          {top}
        </div>
        <div style={{ flex: '1 0 auto' }}>{children}</div>
        <div ref={below} className="qvn-tab-bottom qvn-bar-stack" style={{ position: 'sticky', bottom: 0, left: 0, zIndex: 2 }}>
          {bottom}
        </div>
      </div>
    </div>
  );
}
