// Enter and Tab in the cell editor while a picker is open: a picker that takes
// window keys may store its own value on the same key, in either event phase,
// and close the edit before the editor's own handler would run. The grid's
// capture listener comes first (installed before any picker's) and notes the
// key; its bubbling listener comes last (put back behind a picker's own once
// the picker is shown), stores the draft when the picker did not act, and
// moves on either way, all within the key's own handling.
import { useEffect, useRef, type RefObject } from 'react';
import type { GridRow, TileGridProps } from '../types';
import { columnOf } from './gridLogic';
import { lockedOut, moveKeyOf, type Direction, type EditSession } from './useEditSession';

/** Returns the operation that puts the bubbling listener behind the picker's, once the picker is shown. */
export function usePickerKeyOrder<R extends GridRow>(session: EditSession<R>, latest: RefObject<TileGridProps<R>>): RefObject<() => void> {
  const now = useRef(session);
  now.current = session;
  // Refs of the session: the same objects on every drawing.
  const { editRef, editorEl, lastClose, pendingRef } = session;
  const listenLast = useRef<() => void>(() => {});
  useEffect(() => {
    let noted: { event: Event; gen: number; dir: Direction } | null = null;
    const onKeyFirst = (e: globalThis.KeyboardEvent) => {
      noted = null;
      const cur = editRef.current;
      if (!cur || e.target !== editorEl.current) return;
      const col = columnOf(latest.current.columns, cur.col);
      const dir = col?.picker ? moveKeyOf(e, col) : null;
      if (!dir) return;
      // Also when the picker closes the editor before its own handler sees the key.
      e.preventDefault();
      noted = { event: e, gen: cur.gen, dir };
    };
    const onKeyLast = (e: globalThis.KeyboardEvent) => {
      const key = noted;
      noted = null;
      if (!key || key.event !== e) return;
      if (editRef.current?.gen === key.gen) {
        now.current.commitEdit(key.dir);
        return;
      }
      const closed = lastClose.current;
      if (closed?.gen === key.gen && closed.reason === 'picker' && !pendingRef.current && !editRef.current && !lockedOut()) {
        now.current.moveFrom(closed, key.dir);
      }
    };
    window.addEventListener('keydown', onKeyFirst, true);
    listenLast.current = () => {
      window.removeEventListener('keydown', onKeyLast);
      window.addEventListener('keydown', onKeyLast);
    };
    listenLast.current();
    return () => {
      listenLast.current = () => {};
      window.removeEventListener('keydown', onKeyFirst, true);
      window.removeEventListener('keydown', onKeyLast);
    };
  }, []);

  return listenLast;
}
