// The word mark: the ray, the name letter by letter and the slogan outline,
// fitted to a given width; the entrance itself lives in wordmark.css.
import { useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { fittedLogoSize, LOGO_MEASURE_SIZE, logoRowBox, logoRowClass } from './logoFit';
import { SLOGAN_OUTLINE, SLOGAN_VIEWBOX, SLOGAN_WORDS } from './sloganOutline';

export { LOGO_MEASURE_SIZE };
export const LOGO_RAY_HEIGHT = 2.15;
export const LOGO_RAY_WIDTH = Math.round(((2.15 * 639) / 765) * 10000) / 10000;
export const LOGO_NAME = 'QUORVANE';
export { SLOGAN_OUTLINE, SLOGAN_VIEWBOX };

const RAY_VIEWBOX = '192 132 639 765';
const RAY_POINTS = '831.06,131.97 192.13,896.65 658.48,896.53';
/** The lettering face at the measuring size: the fit waits for it, never for a fallback face. */
const NAME_FONT = `500 ${LOGO_MEASURE_SIZE}px "Saira Condensed"`;

function whenNameFontReady(go: () => void): void {
  const fonts = typeof document === 'undefined' ? undefined : document.fonts;
  if (!fonts || typeof fonts.check !== 'function' || fonts.check(NAME_FONT)) {
    go();
    return;
  }
  fonts.load(NAME_FONT).then(go, go);
}

export function LogoLockup({ animate, width }: { animate: boolean; width: number }) {
  const rowRef = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState<number | null>(null);

  useLayoutEffect(() => {
    if (size !== null) return;
    const row = rowRef.current;
    if (!row) return;
    let over = false;
    let observer: ResizeObserver | null = null;
    const measure = () => {
      if (over) return;
      // offsetWidth is in the row's own pixels, whatever layout zoom lies above it.
      const w = row.offsetWidth;
      if (w > 0) {
        over = true;
        observer?.disconnect();
        setSize(fittedLogoSize(w, width));
      }
    };
    whenNameFontReady(() => {
      measure();
      // Laid out nowhere yet (a hidden parent): fit on the first width it gets.
      if (!over && typeof ResizeObserver !== 'undefined') {
        observer = new ResizeObserver(measure);
        observer.observe(row);
      }
    });
    return () => {
      over = true;
      observer?.disconnect();
    };
  }, [size, width]);

  const measured = size !== null;
  const row: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    gap: '0.32em',
    lineHeight: 1,
    ...logoRowBox(size, width),
  };
  return (
    <div
      ref={rowRef}
      className={logoRowClass(animate, measured)}
      role="img"
      aria-label={LOGO_NAME}
      style={row}
      data-qvn-measured={measured ? 'true' : 'false'}
    >
      <svg
        className="vq-ray"
        viewBox={RAY_VIEWBOX}
        aria-hidden="true"
        focusable="false"
        style={{ width: `${LOGO_RAY_WIDTH}em`, height: `${LOGO_RAY_HEIGHT}em`, flex: 'none' }}
      >
        <polygon points={RAY_POINTS} />
      </svg>
      <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'flex-end', alignSelf: 'flex-end', gap: '0.16em', paddingBottom: '0.04em' }}>
        <span className="vq-name" aria-hidden="true">
          {[...LOGO_NAME].map((letter, i) => (
            <span key={i} style={{ '--i': i } as CSSProperties}>
              {letter}
            </span>
          ))}
        </span>
        {/* No width of its own: the name alone sets the column's width, and the slogan takes 90 % of it. */}
        <svg className="vq-slogan" viewBox={SLOGAN_VIEWBOX} role="img" aria-label={SLOGAN_WORDS} focusable="false" style={{ width: 0, minWidth: '90%', height: 'auto', aspectRatio: '946 / 49' }}>
          <path d={SLOGAN_OUTLINE} fillRule="evenodd" />
        </svg>
      </div>
    </div>
  );
}
