import { createContext, useContext, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

/**
 * The element whose stacking the popups share (the editor screen's box, which
 * also holds its dialogs and questions), so that their layers order as one.
 */
export const LayerHostContext = createContext<HTMLElement | null>(null);

/**
 * Draws its content in the layer host, outside every zoomed box: a popup
 * opened from inside the zoomed table is drawn at the popup zoom alone.
 */
export function TopLayer({ children }: { children: ReactNode }) {
  const host = useContext(LayerHostContext);
  return createPortal(children, host ?? document.body);
}
