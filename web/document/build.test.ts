import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { APP_VERSION, BUILD_COMMIT, BUILD_LABEL, BUILD_TIME } from './build';
import { EDIT_APP_STAMP, FORMAT_VERSION } from './constants';

function checkoutCommit(): string | null {
  try {
    return execFileSync('git', ['rev-parse', 'HEAD'], { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim();
  } catch {
    return null;
  }
}

describe('build constants', () => {
  it('a build from a git checkout carries the commit it was built from', () => {
    const head = checkoutCommit();
    if (head === null) {
      expect(BUILD_COMMIT).toBe('unknown');
      return;
    }
    expect(BUILD_COMMIT).toMatch(/^[0-9a-f]{7,40}$/);
    expect(head.startsWith(BUILD_COMMIT)).toBe(true);
  });

  it('the label is the commit, " · " and the build time to the minute', () => {
    expect(APP_VERSION).toBe('0.13.0');
    expect(BUILD_TIME).toMatch(/^20\d\d-(0[1-9]|1[0-2])-([0-2]\d|3[01]) ([01]\d|2[0-3]):[0-5]\d$/);
    const [commit, time, ...rest] = BUILD_LABEL.split(' · ');
    expect(rest).toEqual([]);
    expect(commit).toBe(BUILD_COMMIT);
    expect(time).toBe(BUILD_TIME);
    // Built just now, not a stale constant.
    expect(Math.abs(Date.parse(`${BUILD_TIME.replace(' ', 'T')}:00Z`) - Date.now())).toBeLessThan(24 * 3600 * 1000);
  });

  it('keep the edit stamp apart from the application version', () => {
    expect(FORMAT_VERSION).toBe(11);
    expect(EDIT_APP_STAMP).toEqual({ name: 'Quorvane', version: '0.1.0', platform: 'desktop' });
  });
});
