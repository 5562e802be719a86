import { useEffect, useRef, type DependencyList } from 'react';

/**
 * Keeps the popup's preview strip on the row the picker would write: pushed on mount
 * and on every change of deps, withdrawn (null) before each later push and on close.
 */
export function useLivePreview<R>(preview: (row: R | null) => void, makeRow: () => R, deps: DependencyList): void {
  const latest = useRef({ preview, makeRow });
  latest.current = { preview, makeRow };
  useEffect(() => {
    const { preview: push, makeRow: make } = latest.current;
    push(make());
    return () => latest.current.preview(null);
  }, deps);
}
