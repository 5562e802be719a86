// The two moments the root puts unsaved work aside besides the question:
// a steady timer and the window losing focus.

export const AUTOSAVE_BLUR_SPACING_MS = 10000;

/** Runs the check every `intervalMs`; the returned function stops it. */
export function startAutosaveTimer(check: () => unknown, intervalMs: number): () => void {
  const timer = setInterval(() => {
    check();
  }, intervalMs);
  return () => clearInterval(timer);
}

/**
 * The focus-loss trigger: `write` starts a snapshot when the document needs
 * one and answers whether it did. Writes of this trigger are at least
 * `spacingMs` apart; the timer's writes do not count.
 */
export function focusLossAutosave(write: () => boolean, now: () => number, spacingMs = AUTOSAVE_BLUR_SPACING_MS): () => void {
  let lastWrite: number | null = null;
  return () => {
    const t = now();
    if (lastWrite !== null && t - lastWrite < spacingMs) return;
    if (write()) lastWrite = t;
  };
}
