import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { flushSync } from 'react-dom';
import { TILE_HEIGHT, TILE_MARGIN } from '../../styles/tokens';
import { covers, drawnPositions, rowOffsets, showsGap, spanFor, type Span } from './rowWindow';

/** The marked tiles of a grid, and what each tile takes of the list's height (its margin included). */
export const TILE_ATTR = 'data-qvn-tile';
const DEFAULT_PITCH = TILE_HEIGHT + TILE_MARGIN;

export interface RowWindow {
  /** The positions (in the shown order) to draw, top down. */
  positions: number[];
  /** Where each position starts in the list; the last entry is the list's height. */
  offsets: Float64Array;
  /** The position of a row index in the shown order, or -1. */
  positionOf(index: number): number;
  /** For each drawn tile's element: it is measured as it is laid out. */
  tileRef: (el: HTMLElement | null) => (() => void) | undefined;
  /** Scrolls the box just enough that `el` shows between the bars kept above and below the list. */
  keepInView(el: Element): void;
}

function scrollParentOf(el: HTMLElement): HTMLElement | null {
  for (let e = el.parentElement; e; e = e.parentElement) {
    const s = getComputedStyle(e);
    // The shorthand too: a page without layout may not expand it.
    if (/auto|scroll|overlay/.test(`${s.overflowY} ${s.overflow}`)) return e;
  }
  return null;
}

/** Before layout (and in a page without one) a viewport is taken to be the window's height. */
const fallbackHeight = () => (typeof window !== 'undefined' && window.innerHeight) || 800;

/** How far down from the list's top a grid's first rows may show, when known ahead (see noteListRoom). */
let listRoom: number | null = null;

/**
 * Tells grids not drawn yet how much of a list's height at most shows below
 * its top at first (its scrolling box's height less what lies above every list
 * in it, in the list's own pixels): a grid then first draws the rows within
 * that alone, not a window's height of them. Should the view come out taller,
 * the rows it shows are drawn before the first frame, as on a scroll.
 */
export function noteListRoom(px: number | null): void {
  listRoom = px !== null && px > 0 ? px : null;
}

/** A picture still being made for a cell marks its element so (the photo cells do), also while it shows the photo itself meanwhile. */
export const PENDING_PICTURE = '[data-qvn-picture="pending"], [data-qvn-picture="photo"]';
/** Frames after which the rows beyond the view are drawn even if a picture is still coming. */
const MOST_SETTLE_FRAMES = 120;

/**
 * Calls `fn` once two frames in a row have been painted with every picture
 * in `root` loaded (or failed) and none still being made. Gives the stop.
 */
export function afterPicturesShown(root: HTMLElement, fn: () => void): () => void {
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const raf = typeof requestAnimationFrame === 'function' ? requestAnimationFrame : (f: FrameRequestCallback) => setTimeout(() => f(0), 16) as unknown as number;
  const caf = typeof cancelAnimationFrame === 'function' ? cancelAnimationFrame : (id: number) => clearTimeout(id);
  const loading = () => root.querySelector(PENDING_PICTURE) !== null || Array.from(root.getElementsByTagName('img')).some((img) => !img.complete);
  let frames = 0;
  let calm = 0;
  const next = () => {
    frame = raf(() => {
      frame = 0;
      frames++;
      calm = loading() ? 0 : calm + 1;
      if (calm >= 2 || frames >= MOST_SETTLE_FRAMES) timer = setTimeout(fn, 0);
      else next();
    });
  };
  next();
  return () => {
    if (frame) caf(frame);
    if (timer !== null) clearTimeout(timer);
  };
}

/**
 * Draws only the rows in and near the scroll viewport of the grid's scrolling
 * box. Rows are measured as they are laid out; rows never drawn count as the
 * first row measured. A scroll changes the drawn rows only when the viewport
 * nears the edge of those drawn, and draws at once (before the frame) only
 * when it would otherwise show a gap. A grid first draws the rows in view
 * alone, and those around them once the view's pictures are painted: its first
 * frame lays out and paints half the rows.
 */
export function useRowWindow(
  grid: RefObject<HTMLElement | null>,
  visible: readonly number[],
  rowCount: number,
  pinnedRows: readonly (number | null | undefined)[],
): RowWindow {
  const heights = useRef(new Map<number, number>());
  const pitch = useRef(DEFAULT_PITCH);
  const measuredOnce = useRef(false);
  const [version, setVersion] = useState(0);
  // First the rows a window's height from the list's top (or the room known ahead); no row lies above.
  const [span, setSpan] = useState<Span>(() => ({ from: -fallbackHeight(), to: listRoom ?? fallbackHeight() }));
  // Whether the rows around the view may be drawn: not before its first pictures are painted.
  const settled = useRef(false);
  const spanRef = useRef(span);
  spanRef.current = span;
  const scroller = useRef<HTMLElement | null>(null);

  const { offsets, positions: posOf } = useMemo(() => {
    const pos = new Int32Array(rowCount).fill(-1);
    visible.forEach((index, p) => {
      if (index >= 0 && index < rowCount) pos[index] = p;
    });
    const h = heights.current;
    return { offsets: rowOffsets(visible, (i) => h.get(i) ?? pitch.current), positions: pos };
    // `version` counts new measurements.
  }, [visible, rowCount, version]);
  const positionOf = (index: number) => (index >= 0 && index < posOf.length ? posOf[index] : -1);

  const pinned: number[] = [];
  for (const r of pinnedRows) if (r != null) pinned.push(positionOf(r));
  const positions = drawnPositions(offsets, span, pinned);

  /** The viewport in the list's own pixels (CSS zoom on a box above scales both rectangles alike). */
  const viewport = (): { top: number; height: number } | null => {
    const root = grid.current;
    if (!root) return null;
    const gridTop = root.getBoundingClientRect().top;
    const box = scroller.current;
    if (box) return { top: box.getBoundingClientRect().top + box.clientTop - gridTop, height: box.clientHeight || fallbackHeight() };
    return { top: -gridTop, height: fallbackHeight() };
  };

  const follow = useRef<(sync: boolean) => void>(() => {});
  follow.current = (sync: boolean) => {
    const v = viewport();
    if (!v) return;
    const cur = spanRef.current;
    if (covers(cur, v.top, v.height)) return;
    if (!settled.current && !showsGap(cur, v.top, v.height)) return;
    const next = spanFor(v.top, v.height);
    spanRef.current = next;
    if (sync && showsGap(cur, v.top, v.height)) flushSync(() => setSpan(next));
    else setSpan(next);
  };

  // The rows around the view, drawn once its first pictures are painted.
  const settle = useRef(() => {});
  settle.current = () => {
    settled.current = true;
    const v = viewport();
    if (!v) return;
    const next = spanFor(v.top, v.height);
    spanRef.current = next;
    setSpan(next);
  };

  // Rows are measured as the web view lays them out (a resize observer is told
  // after layout, before paint), so a commit never waits for a layout of its own.
  const measure = useRef<(entries: readonly ResizeObserverEntry[]) => void>(() => {});
  const offsetsRef = useRef(offsets);
  offsetsRef.current = offsets;
  measure.current = (entries) => {
    const root = grid.current;
    if (!root) return;
    let listMoved = false;
    let changed = false;
    let shiftAbove = 0;
    let v: ReturnType<typeof viewport> | undefined;
    for (const entry of entries) {
      const el = entry.target as HTMLElement;
      if (el === root) {
        listMoved = true;
        continue;
      }
      const attr = el.getAttribute(TILE_ATTR);
      const height = el.offsetHeight;
      // Not laid out (a hidden box): nothing to learn.
      if (attr === null || !el.isConnected || !height) continue;
      const index = Number(attr);
      const next = height + TILE_MARGIN;
      if (!measuredOnce.current) {
        measuredOnce.current = true;
        if (next !== pitch.current) {
          pitch.current = next;
          changed = true;
        }
      }
      const old = heights.current.get(index) ?? pitch.current;
      heights.current.set(index, next);
      if (Math.abs(old - next) < 0.5) continue;
      changed = true;
      // Rows above the viewport that turn out taller or shorter keep the rows on screen where they were.
      v ??= viewport();
      const p = positionOf(index);
      if (v && p >= 0 && offsetsRef.current[p] < v.top) shiftAbove += next - old;
    }
    if (shiftAbove && scroller.current) scroller.current.scrollTop += shiftAbove;
    if (changed) setVersion((n) => n + 1);
    else if (listMoved) follow.current(true);
  };

  const observer = useRef<ResizeObserver | null>(null);
  // Tiles drawn before the observer exists (the first commit) wait for it.
  const pendingTiles = useRef(new Set<HTMLElement>());
  useLayoutEffect(() => {
    const root = grid.current;
    if (!root) return;
    const box = scrollParentOf(root);
    scroller.current = box;
    const onScroll = () => follow.current(true);
    const target: HTMLElement | Window = box ?? window;
    target.addEventListener('scroll', onScroll, { passive: true });
    window.addEventListener('resize', onScroll);
    const ro = typeof ResizeObserver === 'function' ? new ResizeObserver((entries) => measure.current(entries)) : null;
    ro?.observe(root);
    for (const el of pendingTiles.current) ro?.observe(el);
    pendingTiles.current.clear();
    observer.current = ro;
    return () => {
      target.removeEventListener('scroll', onScroll);
      window.removeEventListener('resize', onScroll);
      ro?.disconnect();
      observer.current = null;
      scroller.current = null;
    };
  }, [grid]);

  useEffect(() => {
    const root = grid.current;
    if (!root) return;
    return afterPicturesShown(root, () => settle.current());
  }, [grid]);

  const tileRef = useCallback((el: HTMLElement | null) => {
    if (!el) return;
    const ro = observer.current;
    if (ro) ro.observe(el);
    else pendingTiles.current.add(el);
    return () => {
      observer.current?.unobserve(el);
      pendingTiles.current.delete(el);
    };
  }, []);

  const keepInView = (el: Element) => {
    const root = grid.current;
    const box = scroller.current;
    if (!root || !box) return;
    const b = box.getBoundingClientRect();
    const g = root.getBoundingClientRect();
    // Bars held at the box's edges (sticky) cover what is before and after the list in it.
    const before = g.top - b.top + box.scrollTop;
    const after = Math.max(0, box.scrollHeight - before - root.offsetHeight);
    const r = el.getBoundingClientRect();
    const top = b.top + box.clientTop + before;
    const bottom = b.top + box.clientTop + box.clientHeight - after;
    if (bottom - top < r.height || r.top < top) box.scrollTop -= top - r.top;
    else if (r.bottom > bottom) box.scrollTop += r.bottom - bottom;
  };

  return { positions, offsets, positionOf, tileRef, keepInView };
}
