// How the word mark fits its width, apart from its component: the page's
// first frame fits the mark the same way before React runs.
import type { CSSProperties } from 'react';

export const LOGO_MEASURE_SIZE = 40;

/** The font size at which a mark measured `measured` px wide at the measuring size fills `width`. */
export function fittedLogoSize(measured: number, width: number): number {
  return (LOGO_MEASURE_SIZE * width) / measured;
}

/** The row's box: at the measuring size, as wide as its content and unseen, until a size is fitted. */
export function logoRowBox(size: number | null, width: number): Pick<CSSProperties, 'fontSize' | 'width' | 'visibility'> {
  const measured = size !== null;
  return {
    fontSize: size ?? LOGO_MEASURE_SIZE,
    width: measured ? width : 'max-content',
    visibility: measured ? 'visible' : 'hidden',
  };
}

/** The row's classes: the entrance plays only once a size is fitted. */
export function logoRowClass(animate: boolean, measured: boolean): string {
  return `qvn-logo${animate && measured ? ' vq-play' : ''}`;
}
