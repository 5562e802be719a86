import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';

/**
 * Draws its content on the page's top level, outside every zoomed box: a popup
 * opened from inside the zoomed table is drawn at the popup zoom alone.
 */
export function TopLayer({ children }: { children: ReactNode }) {
  return createPortal(children, document.body);
}
