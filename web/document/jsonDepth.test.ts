import { describe, expect, it } from 'vitest';
import { nestsDeeperThan } from './jsonDepth';

describe('nestsDeeperThan', () => {
  it.each([
    ['[[]]', 2, false],
    ['[[[]]]', 2, true],
    ['{"a":{"b":[1]}}', 3, false],
    ['{"a":{"b":[1]}}', 2, true],
    // Brackets inside strings, escaped quotes included, are text.
    ['["[[[[", "\\"[[["]', 1, false],
    // A stray closing bracket first gives back no depth to spend later.
    [']]][[[', 2, true],
    ['[]][[', 2, false],
    ['', 0, false],
  ])('%j with limit %i: %s', (text, limit, deeper) => expect(nestsDeeperThan(text, limit)).toBe(deeper));
});
