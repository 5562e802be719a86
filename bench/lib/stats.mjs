// Figures shared by the benchmarks, in plain JavaScript so that the drivers
// run by Node and the TypeScript benchmarks (bundled) both import it.

/** The middle value; the mean of the two middle ones for an even count. */
export function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}
