// Drag to copy, and the hand-off of its drop. A drop is drawn at once, and
// handed to the list once that frame is painted: the table around the grid,
// its bars and the document's stamp then draw in the next. Any input,
// document command, focus loss or unmounting before then hands it on first,
// so nothing reads the list without it.
import { useEffect, useRef, useState } from 'react';
import { usePressDrag, type PressDrag } from '../drag/usePressDrag';
import type { GridDragSource, GridRow, TileGridProps } from '../types';
import { copyCell, gridDropTarget } from './gridLogic';

/** A drop shown before the list has it: the rows it was made on, and the rows it makes. */
interface ShownDrop<R> {
  base: R[];
  rows: R[];
  source: GridDragSource;
  target: number;
}

/** Runs `fn` once the next frame is painted (a frame of its own in a page that does not paint). */
function afterNextPaint(fn: () => void): void {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(fn, 0));
  else setTimeout(fn, 0);
}

export interface DropHandOff<R extends GridRow> {
  /** The grid's inputs, with a drop not yet handed on already in its rows. */
  props: TileGridProps<R>;
  /** Hands a shown drop to the list now; does nothing when there is none. Stable. */
  handOn: () => void;
  press: PressDrag<GridDragSource, number>;
  /** False once the grid is gone, so a late hand-off sets no state. */
  mounted: { current: boolean };
}

export function useDropHandOff<R extends GridRow>(given: TileGridProps<R>): DropHandOff<R> {
  const [shownDrop, setShownDrop] = useState<ShownDrop<R> | null>(null);
  const shownDropRef = useRef<ShownDrop<R> | null>(null);
  const givenRef = useRef(given);
  givenRef.current = given;
  const mounted = useRef(true);
  const props = shownDrop && shownDrop.base === given.rows ? { ...given, rows: shownDrop.rows } : given;

  const handOnDrop = () => {
    const d = shownDropRef.current;
    if (!d) return;
    shownDropRef.current = null;
    const { rows: all, layout: lay, columns: cols, onRowsChange } = givenRef.current;
    // The list changed meanwhile: the drop is made again on the list as it is.
    const next = all === d.base ? d.rows : copyCell(all, lay, cols, d.source.row, d.target, d.source.cellKey);
    if (next) onRowsChange(next);
    if (mounted.current) setShownDrop(null);
  };
  const handOnDropRef = useRef(handOnDrop);
  handOnDropRef.current = handOnDrop;
  const handOn = useRef(() => handOnDropRef.current()).current;

  const press = usePressDrag<GridDragSource, number>({
    resolveTarget: (el, source) => gridDropTarget(el, source),
    onDrop: (source, target) => {
      handOnDrop();
      const { rows: all, layout: lay, columns: cols } = givenRef.current;
      const next = copyCell(all, lay, cols, source.row, target, source.cellKey);
      if (!next) return;
      shownDropRef.current = { base: all, rows: next, source, target };
      setShownDrop(shownDropRef.current);
      afterNextPaint(handOnDrop);
    },
  });

  return { props, handOn, press, mounted };
}

/**
 * A press or a key anywhere, and leaving the grid, hand a shown drop on first.
 * Called after the grid's own window listeners, whose order it keeps.
 */
export function useHandOnFirst(handOn: () => void, mounted: { current: boolean }): void {
  useEffect(() => {
    mounted.current = true;
    window.addEventListener('pointerdown', handOn, true);
    window.addEventListener('keydown', handOn, true);
    return () => {
      window.removeEventListener('pointerdown', handOn, true);
      window.removeEventListener('keydown', handOn, true);
      mounted.current = false;
      handOn();
    };
  }, []);
}
