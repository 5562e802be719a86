import { useCallback, useEffect, useRef, useState } from 'react';
import type { DragState, PressDragOptions } from '../types';
import { screenRect } from './screenRect';
import { LAYERS } from '../../styles/layers';

export const PRESS_HOLD_MS = 260;
export const PRESS_SLOP = 12;
export const CLICK_EAT_MS = 250;
export const DRAGGING_CLASS = 'qvn-dragging';

interface PressEvent {
  button: number;
  clientX: number;
  clientY: number;
  altKey: boolean;
}

export interface PressDrag<S, T> {
  drag: DragState<S, T> | null;
  beginPress: (event: PressEvent, source: S, element: Element) => void;
  eatClick: () => boolean;
  cancel: () => void;
}

function clearSelection() {
  window.getSelection?.()?.removeAllRanges();
}

export const DRAG_COVER_CLASS = 'qvn-drag-cover';
export const DRAG_COVER_ON_CLASS = 'qvn-drag-cover-on';

/**
 * A clear layer over the whole window, under the ghost: while a drag runs it
 * shows the closed hand everywhere and takes every press, so nothing can be
 * selected. One element, so starting and ending a drag restyles only it, not
 * every element of a long list; and one for the page's life, switched on and
 * off, because adding or removing a fixed element repaints the whole window
 * in this web view, while switching its pointer events and cursor repaints
 * nothing.
 */
function dragCover(): HTMLElement {
  let cover = document.querySelector<HTMLElement>(`body > .${DRAG_COVER_CLASS}`);
  if (!cover) {
    // Its look is a rule, so a switch is one class: ending a drag restyles the cover once, not four times.
    const rules = document.createElement('style');
    rules.textContent =
      `.${DRAG_COVER_CLASS}{position:fixed;inset:0;z-index:${LAYERS.dragCover};pointer-events:none}` +
      `.${DRAG_COVER_CLASS}.${DRAG_COVER_ON_CLASS}{pointer-events:auto;cursor:grabbing;user-select:none;-webkit-user-select:none}`;
    document.head.appendChild(rules);
    cover = document.createElement('div');
    cover.className = DRAG_COVER_CLASS;
    cover.setAttribute('aria-hidden', 'true');
    document.body.appendChild(cover);
  }
  return cover;
}

function switchCover(cover: HTMLElement, on: boolean): void {
  cover.classList.toggle(DRAG_COVER_ON_CLASS, on);
}

/**
 * Press and hold (or press with Alt) to drag. The options are read fresh at
 * every step, so a view may pass new functions on every render.
 */
export function usePressDrag<S, T>(options: PressDragOptions<S, T>): PressDrag<S, T> {
  const opts = useRef(options);
  opts.current = options;
  const [drag, setDrag] = useState<DragState<S, T> | null>(null);
  const dragRef = useRef<DragState<S, T> | null>(null);
  // Undoes whatever a pending press or a running drag installed.
  const teardown = useRef<(() => void) | null>(null);
  const releasedAt = useRef(Number.NEGATIVE_INFINITY);

  const update = (next: DragState<S, T> | null) => {
    dragRef.current = next;
    setDrag(next);
  };

  const stop = useCallback(() => {
    const undo = teardown.current;
    teardown.current = null;
    undo?.();
  }, []);

  const cover = useRef<HTMLElement | null>(null);

  const endDrag = useCallback(() => {
    stop();
    if (dragRef.current) {
      document.body.classList.remove(DRAGGING_CLASS);
      if (cover.current) switchCover(cover.current, false);
      cover.current = null;
      clearSelection();
      update(null);
    }
  }, [stop]);

  const startDrag = (source: S, element: Element, x: number, y: number) => {
    stop();
    const rect = screenRect(element);
    const w = rect.layoutWidth;
    const h = rect.layoutHeight;
    update({ source, x, y, dx: x - rect.left, dy: y - rect.top, w, h, scale: w ? rect.width / w : 1, over: null });
    document.body.classList.add(DRAGGING_CLASS);
    cover.current = dragCover();
    switchCover(cover.current, true);
    clearSelection();

    /**
     * What lies under the pointer beneath the cover: looked past where the web
     * view can, so a move does not restyle the cover twice and force a style
     * update in between.
     */
    const elementUnder = (x: number, y: number): Element | null => {
      const c = cover.current;
      if (typeof document.elementsFromPoint === 'function') return document.elementsFromPoint(x, y).find((el) => el !== c) ?? null;
      if (c) c.style.pointerEvents = 'none';
      const under = document.elementFromPoint?.(x, y) ?? null;
      if (c) c.style.pointerEvents = '';
      return under;
    };

    const onMove = (e: PointerEvent) => {
      const cur = dragRef.current;
      if (!cur) return;
      const under = elementUnder(e.clientX, e.clientY);
      const over = opts.current.resolveTarget?.(under, cur.source) ?? null;
      update({ ...cur, x: e.clientX, y: e.clientY, over });
    };
    const onUp = () => {
      const cur = dragRef.current;
      releasedAt.current = Date.now();
      endDrag();
      if (cur && cur.over != null) opts.current.onDrop?.(cur.source, cur.over);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        endDrag();
      }
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', endDrag);
    window.addEventListener('blur', endDrag);
    window.addEventListener('keydown', onKey, true);
    teardown.current = () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', endDrag);
      window.removeEventListener('blur', endDrag);
      window.removeEventListener('keydown', onKey, true);
    };
  };

  const beginPress = (event: PressEvent, source: S, element: Element) => {
    if (event.button !== 0) return;
    if (opts.current.canStart && !opts.current.canStart(source)) return;
    if (dragRef.current) endDrag();
    else stop();
    const x0 = event.clientX;
    const y0 = event.clientY;
    if (event.altKey) {
      startDrag(source, element, x0, y0);
      return;
    }
    const timer = setTimeout(() => startDrag(source, element, x0, y0), PRESS_HOLD_MS);
    const onMove = (e: PointerEvent) => {
      if (Math.abs(e.clientX - x0) > PRESS_SLOP || Math.abs(e.clientY - y0) > PRESS_SLOP) stop();
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', stop);
    window.addEventListener('pointercancel', stop);
    teardown.current = () => {
      clearTimeout(timer);
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', stop);
      window.removeEventListener('pointercancel', stop);
    };
  };

  const eatClick = useCallback(() => Date.now() - releasedAt.current < CLICK_EAT_MS, []);

  useEffect(() => endDrag, [endDrag]);

  return { drag, beginPress, eatClick, cancel: endDrag };
}
