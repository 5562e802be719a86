import { describe, expect, it } from 'vitest';
import { autoScaleFor } from './autoScale';

describe('automatic start-screen scale', () => {
  it.each([
    [900, 600, 600 / 720],
    [2560, 1440, 2],
    [1040, 720, 1],
    [832, 2000, 0.8],
    [3000, 576, 0.8],
    [2080, 1440, 2],
    [1300, 900, 1.25],
  ])('%i × %i → %f', (w, h, f) => expect(autoScaleFor(w, h)).toBeCloseTo(f, 10));
});
