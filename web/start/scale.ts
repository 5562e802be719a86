// The start screen's automatic scale, apart from its hook: the page's first
// frame is drawn at this scale before any React code has loaded.
export const AUTO_SCALE_BASE_WIDTH = 1040;
export const AUTO_SCALE_BASE_HEIGHT = 720;
export const AUTO_SCALE_MIN = 0.8;
export const AUTO_SCALE_MAX = 2;

/** The tighter of the two directions decides, within 0.8..2. */
export function autoScaleFor(width: number, height: number): number {
  const f = Math.min(width / AUTO_SCALE_BASE_WIDTH, height / AUTO_SCALE_BASE_HEIGHT);
  return Math.min(AUTO_SCALE_MAX, Math.max(AUTO_SCALE_MIN, Number.isFinite(f) ? f : 1));
}
