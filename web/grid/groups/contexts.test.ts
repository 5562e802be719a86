import { describe, expect, it } from 'vitest';
import { modifierKeyLabel } from './contexts';

describe('modifierKeyLabel', () => {
  it.each([
    ['MacIntel', 'CMD'],
    ['macOS', 'CMD'],
    ['Linux x86_64', 'CTRL'],
    ['Win32', 'CTRL'],
    ['', 'CTRL'],
    [undefined, 'CTRL'],
  ])('%j → %s', (platform, label) => {
    expect(modifierKeyLabel(platform)).toBe(label);
  });
});
