import { useEffect, useRef } from 'react';
import { screenRect } from '../drag/screenRect';
import { LAYERS } from '../../styles/layers';

export const DEMO_LOOKUP_MS = 90;
export const DEMO_LOOKUPS = 12;
export const DEMO_MOVE_AT = 280;
export const DEMO_MOVE_MS = 900;
export const DEMO_FADE_AT = 1520;
export const DEMO_FADE_MS = 320;
export const DEMO_DONE_AT = 1900;

export interface DragDemoProps {
  from: string;
  to: string | ((source: Element) => string);
  onDone: (played: boolean) => void;
}

/** A deep copy without ids or grid marks, so look-ups never find the copy. */
export function demoCopy(source: Element): HTMLElement {
  const copy = source.cloneNode(true) as HTMLElement;
  for (const el of [copy, ...copy.querySelectorAll('*')]) {
    el.removeAttribute('id');
    for (const a of [...el.attributes]) if (a.name.startsWith('data-qvn-')) el.removeAttribute(a.name);
  }
  // The copy flies with a shadow of its own.
  for (const c of [...copy.classList]) if (c.startsWith('qvn-shadow')) copy.classList.remove(c);
  return copy;
}

/**
 * Plays a drag once: a copy of `from` flies onto `to` and fades. Removing the
 * view stops it and leaves nothing behind; `onDone` is then not called.
 */
export function DragDemo(props: DragDemoProps) {
  const latest = useRef(props);
  latest.current = props;

  useEffect(() => {
    const timers: ReturnType<typeof setTimeout>[] = [];
    const at = (ms: number, fn: () => void) => timers.push(setTimeout(fn, ms));
    const host = document.createElement('div');
    host.className = 'qvn-drag-demo';
    Object.assign(host.style, { position: 'fixed', left: '0px', top: '0px', zIndex: String(LAYERS.dragDemo), pointerEvents: 'none' });
    document.body.appendChild(host);
    let tries = 0;

    const find = (): [Element, Element] | null => {
      const { from, to } = latest.current;
      const source = document.querySelector(from);
      if (!source) return null;
      const sel = typeof to === 'function' ? to(source) : to;
      const target = sel ? document.querySelector(sel) : null;
      return target ? [source, target] : null;
    };

    const play = (source: Element, target: Element) => {
      const s = screenRect(source);
      const d = screenRect(target);
      const w = s.layoutWidth || s.width;
      const h = s.layoutHeight || s.height;
      const scale = s.layoutWidth ? s.width / s.layoutWidth : 1;
      host.style.left = `${s.left}px`;
      host.style.top = `${s.top}px`;
      const wrap = document.createElement('div');
      Object.assign(wrap.style, { transform: `scale(${scale})`, transformOrigin: '0 0' });
      const copy = demoCopy(source);
      Object.assign(copy.style, { width: `${w}px`, height: `${h}px`, opacity: '1', boxShadow: '0 10px 26px rgba(0,0,0,0.6)', boxSizing: 'border-box' });
      wrap.appendChild(copy);
      host.appendChild(wrap);
      at(DEMO_MOVE_AT, () => {
        host.style.transition = `transform ${DEMO_MOVE_MS}ms cubic-bezier(0.3, 0.7, 0.2, 1)`;
        host.style.transform = `translate(${d.left - s.left}px, ${d.top - s.top}px)`;
      });
      at(DEMO_FADE_AT, () => {
        host.style.transition = `transform ${DEMO_MOVE_MS}ms cubic-bezier(0.3, 0.7, 0.2, 1), opacity ${DEMO_FADE_MS}ms ease`;
        host.style.opacity = '0';
      });
      at(DEMO_DONE_AT, () => latest.current.onDone(true));
    };

    const look = () => {
      tries += 1;
      const found = find();
      if (found) play(...found);
      else if (tries >= DEMO_LOOKUPS) latest.current.onDone(false);
      else at(DEMO_LOOKUP_MS, look);
    };
    look();

    return () => {
      for (const id of timers) clearTimeout(id);
      host.replaceChildren();
      host.style.transition = '';
      host.style.transform = '';
      host.style.opacity = '';
      host.remove();
    };
  }, []);

  return null;
}
