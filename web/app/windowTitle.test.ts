import { describe, expect, it } from 'vitest';
import { makeShow } from '../frame/testing/fixtures';
import { windowTitleFor } from './windowTitle';

const untitled = makeShow({ show: { title: '' } });
const hamlet = makeShow();

describe('window title', () => {
  it.each([
    ['no document', { pkg: null, filePath: null, dirty: false }, 'QUORVANE'],
    ['a new untitled document before the first edit', { pkg: untitled, filePath: null, dirty: false }, 'untitled — QUORVANE'],
    ['the same after an edit', { pkg: untitled, filePath: null, dirty: true }, '● untitled — QUORVANE'],
    ['a path-less show uses its title', { pkg: hamlet, filePath: null, dirty: false }, 'Hamlet — QUORVANE'],
    ['a saved document with changes shows the file name with extension', { pkg: hamlet, filePath: '/home/u/Documents/Act One.tessary', dirty: true }, '● Act One.tessary — QUORVANE'],
    ['a Windows path', { pkg: hamlet, filePath: 'C:\\Shows\\b.pallomir', dirty: false }, 'b.pallomir — QUORVANE'],
  ])('%s', (_, state, expected) => {
    expect(windowTitleFor(state)).toBe(expected);
  });
});
