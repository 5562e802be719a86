// Where the frames panel stands: its stored place and width, never wider than
// lets its keys and corner show, moved by its title row and resized by its corner.
import { useCallback, useEffect, useLayoutEffect, useReducer, useRef, type PointerEvent as ReactPointerEvent, type RefObject } from 'react';
import { uiPrefsStore } from '../../frame/prefs/uiPrefsStore';
import { clampFramesPanelRect, defaultFramesPanelRect, dockedRect, widestFittingPanel } from './placement';

/**
 * The part of the panel's height that does not follow its width (title,
 * hint, tags, keys, lines), measured whenever the panel's size changes.
 */
function useFixedHeight(panelRef: RefObject<HTMLDivElement | null>, viewRef: RefObject<HTMLDivElement | null>) {
  const fixed = useRef<number | null>(null);
  const [, bump] = useReducer((n: number) => n + 1, 0);
  const measure = useCallback(() => {
    const panel = panelRef.current;
    const view = viewRef.current;
    const cell = panel?.querySelector('[data-qvn-frame]');
    if (!panel || !view || !cell) return;
    const h = (el: Element) => el.getBoundingClientRect().height;
    const next = h(panel) - h(view) - h(cell);
    if (fixed.current !== null && Math.abs(fixed.current - next) < 0.5) return;
    fixed.current = next;
    bump();
  }, [panelRef, viewRef]);
  useLayoutEffect(measure);
  useEffect(() => {
    const panel = panelRef.current;
    if (!panel || typeof ResizeObserver === 'undefined') return;
    const watch = new ResizeObserver(measure);
    watch.observe(panel);
    return () => watch.disconnect();
  }, [measure, panelRef]);
  return fixed;
}

function useWindowResize() {
  const [, bump] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    window.addEventListener('resize', bump);
    return () => window.removeEventListener('resize', bump);
  }, []);
}

export function usePanelPlacement(panelRef: RefObject<HTMLDivElement | null>, viewRef: RefObject<HTMLDivElement | null>) {
  const stored = uiPrefsStore((st) => st.framesPanel);
  useWindowResize();
  const fixed = useFixedHeight(panelRef, viewRef);
  const placed = stored ?? defaultFramesPanelRect();
  // Never wider than lets its keys and its corner show in the window.
  const rect = fixed.current === null ? placed : { ...placed, w: Math.min(placed.w, widestFittingPanel(fixed.current)) };

  // Moving by the title row and resizing by the corner: the clamped rectangle is stored at every move.
  const startPlace = (e: ReactPointerEvent, mode: 'move' | 'resize') => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    const start = { px: e.clientX, py: e.clientY, ...rect };
    const move = (ev: PointerEvent) => {
      const dx = ev.clientX - start.px;
      const dy = ev.clientY - start.py;
      const widest = fixed.current === null ? Infinity : widestFittingPanel(fixed.current, start.y);
      const next = mode === 'move' ? { x: start.x + dx, y: start.y + dy, w: start.w } : { x: start.x, y: start.y, w: Math.min(start.w + dx, widest) };
      uiPrefsStore.getState().setFramesPanel(clampFramesPanelRect(next));
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };

  const dock = (side: 'left' | 'right') => uiPrefsStore.getState().setFramesPanel(dockedRect(rect, side));

  return { rect, startPlace, dock };
}
