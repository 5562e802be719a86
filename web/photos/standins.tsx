// Stand-ins for the drag and hint pieces of the shared grid until they land there.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import type { DragState, PressDragOptions } from '../grid';
import { LAYERS } from '../grid';
import { styleTokens as t } from '../styles/tokens';

const HOLD_MS = 260;
const SLOP = 12;
const EAT_MS = 250;

export function usePressDrag<S, T>(opts: PressDragOptions<S, T>) {
  const [drag, setDrag] = useState<DragState<S, T> | null>(null);
  const live = useRef(opts);
  live.current = opts;
  const armed = useRef<{ timer: ReturnType<typeof setTimeout> | null; source: S; x: number; y: number; rect: DOMRect } | null>(null);
  const dragRef = useRef<DragState<S, T> | null>(null);
  const endedAt = useRef(0);
  const cleanup = useRef<(() => void) | null>(null);

  const finish = useCallback(() => {
    if (armed.current?.timer) clearTimeout(armed.current.timer);
    armed.current = null;
    cleanup.current?.();
    cleanup.current = null;
    if (dragRef.current) endedAt.current = Date.now();
    dragRef.current = null;
    document.body.classList.remove('qvn-dragging');
    setDrag(null);
  }, []);

  const start = useCallback((x: number, y: number) => {
    const a = armed.current;
    if (!a) return;
    const d: DragState<S, T> = { source: a.source, x, y, dx: a.x - a.rect.left, dy: a.y - a.rect.top, w: a.rect.width, h: a.rect.height, scale: 1, over: null };
    dragRef.current = d;
    document.body.classList.add('qvn-dragging');
    setDrag(d);
  }, []);

  const beginPress = useCallback(
    (e: { button: number; clientX: number; clientY: number; altKey: boolean }, source: S, element: Element) => {
      if (e.button !== 0) return;
      if (live.current.canStart && !live.current.canStart(source)) return;
      finish();
      armed.current = { timer: null, source, x: e.clientX, y: e.clientY, rect: element.getBoundingClientRect() };
      const move = (ev: PointerEvent) => {
        const a = armed.current;
        if (!a) return;
        if (!dragRef.current) {
          if (Math.abs(ev.clientX - a.x) > SLOP || Math.abs(ev.clientY - a.y) > SLOP) finish();
          return;
        }
        const el = document.elementFromPoint(ev.clientX, ev.clientY);
        const over = (live.current.resolveTarget?.(el, a.source) ?? null) as T | null;
        const d = { ...dragRef.current, x: ev.clientX, y: ev.clientY, over };
        dragRef.current = d;
        setDrag(d);
      };
      const up = () => {
        const d = dragRef.current;
        if (d && d.over !== null) live.current.onDrop?.(d.source, d.over);
        finish();
      };
      const key = (ev: KeyboardEvent) => {
        if (ev.key === 'Escape') finish();
      };
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', up);
      window.addEventListener('pointercancel', finish);
      window.addEventListener('blur', finish);
      window.addEventListener('keydown', key);
      cleanup.current = () => {
        window.removeEventListener('pointermove', move);
        window.removeEventListener('pointerup', up);
        window.removeEventListener('pointercancel', finish);
        window.removeEventListener('blur', finish);
        window.removeEventListener('keydown', key);
      };
      if (e.altKey) start(e.clientX, e.clientY);
      else armed.current.timer = setTimeout(() => start(e.clientX, e.clientY), HOLD_MS);
    },
    [finish, start],
  );

  useEffect(() => finish, [finish]);
  const eatClick = useCallback(() => Date.now() - endedAt.current < EAT_MS, []);
  return { drag, beginPress, eatClick, cancel: finish };
}

export function DragGhost({ drag, label, tint, children }: { drag: DragState | null; label?: string | null; tint: string; children: ReactNode }) {
  if (!drag) return null;
  return (
    <div style={{ position: 'fixed', inset: 0, zIndex: LAYERS.dragGhost, pointerEvents: 'none' }}>
      <div style={{ position: 'absolute', left: drag.x - drag.dx, top: drag.y - drag.dy, width: drag.w, height: drag.h }}>
        {children}
        {label && (
          <span
            style={{
              position: 'absolute',
              left: '100%',
              top: 0,
              marginLeft: 8,
              padding: '2px 6px',
              background: t.bg1,
              border: `1px solid ${tint}`,
              color: tint,
              fontSize: 11,
              letterSpacing: '0.14em',
              whiteSpace: 'nowrap',
            }}
          >
            {label}
          </span>
        )}
      </div>
    </div>
  );
}

export function HintBar({
  accent,
  text,
  kbd,
  padLeft,
  onShowMe,
  onClose,
}: {
  accent: string;
  text: string;
  kbd?: string;
  padLeft?: number;
  onShowMe?: () => void;
  onClose: () => void;
}) {
  const [before, after = ''] = text.split('{kbd}');
  const key = { background: 'none', border: 'none', fontFamily: 'inherit', fontSize: 11, letterSpacing: '0.14em', cursor: 'pointer' };
  return (
    <div className="qvn-hint-bar" style={{ display: 'flex', alignItems: 'center', gap: 8, paddingLeft: padLeft, fontSize: 11, letterSpacing: '0.1em', color: t.tm }}>
      <span style={{ width: 6, height: 6, borderRadius: 3, background: accent, flex: 'none' }} />
      <span>
        {before}
        {kbd && <b>{kbd}</b>}
        {after}
      </span>
      <span style={{ flex: 1 }} />
      {onShowMe && (
        <button type="button" style={{ ...key, color: accent }} onClick={onShowMe}>
          SHOW ME
        </button>
      )}
      <button type="button" style={{ ...key, color: t.tm }} title="Hide this for good" onClick={onClose}>
        GOT IT ✕
      </button>
    </div>
  );
}

/** No animation yet: reports a completed run after the demonstration's length. */
export function DragDemo({ onDone }: { from: string; to: string | ((from: Element) => string); onDone: (done: boolean) => void }) {
  const done = useRef(onDone);
  done.current = onDone;
  useEffect(() => {
    const timer = setTimeout(() => done.current(true), 1900);
    return () => clearTimeout(timer);
  }, []);
  return null;
}
