import type { CSSProperties } from 'react';
import { shadowClass } from '../../styles/shadows';
import { TILE_GAP, TILE_PADDING } from '../../styles/tokens';
import { KEY_HEIGHT } from './barConstants';

/** The common look of the four bars. */
export function barStyle(place: 'top' | 'bottom'): CSSProperties {
  return {
    display: 'flex',
    gap: TILE_GAP,
    alignItems: 'stretch',
    padding: TILE_PADDING,
    minWidth: 'min-content',
    // The surface (translucent over a blur, or opaque where the web view cannot blur) is the class `qvn-bar`'s.
    borderRadius: 7,
    boxSizing: 'border-box',
    ...(place === 'top' ? { marginBottom: 5 } : { marginTop: 5 }),
  };
}

/** A bar one key high. */
export const LOW_BAR_HEIGHT = KEY_HEIGHT + 2 * TILE_PADDING;

/** The bar's surface and its glow, under a top bar and over the bottom one; `height` for a bar one key high. */
export function barClass(place: 'top' | 'bottom', height?: number): string {
  return `qvn-bar ${shadowClass(place === 'top' ? 'barDown' : 'barUp', { radius: 7, border: 0, height })}`;
}
