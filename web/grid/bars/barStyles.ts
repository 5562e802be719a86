import type { CSSProperties } from 'react';
import { barGlow, TILE_GAP, TILE_PADDING } from '../../styles/tokens';

/** The common look of the four bars. */
export function barStyle(place: 'top' | 'bottom'): CSSProperties {
  return {
    display: 'flex',
    gap: TILE_GAP,
    alignItems: 'stretch',
    padding: TILE_PADDING,
    minWidth: 'min-content',
    background: 'var(--bar-bg)',
    backdropFilter: 'blur(10px) saturate(120%)',
    WebkitBackdropFilter: 'blur(10px) saturate(120%)',
    borderRadius: 7,
    boxSizing: 'border-box',
    ...(place === 'top' ? { marginBottom: 5, boxShadow: barGlow.down } : { marginTop: 5, boxShadow: barGlow.up }),
  };
}
