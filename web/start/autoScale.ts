import { useEffect, useState } from 'react';
import { autoScaleFor } from './scale';

export { AUTO_SCALE_BASE_HEIGHT, AUTO_SCALE_BASE_WIDTH, AUTO_SCALE_MAX, AUTO_SCALE_MIN, autoScaleFor } from './scale';

// Drawn at build time too (the page's first frame), where there is no window: that frame's scale is set when it is shown.
const windowScale = () => (typeof window === 'undefined' ? 1 : autoScaleFor(window.innerWidth, window.innerHeight));

export function useAutoScale(): number {
  const [factor, setFactor] = useState(windowScale);
  useEffect(() => {
    const onResize = () => setFactor(windowScale());
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return factor;
}
