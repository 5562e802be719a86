import { describe, expect, it } from 'vitest';
import { DEFAULT_EXPORT_OPTIONS, normalizeExportOptions, normalizeSheetSections, sheetPaperFor } from './options';

describe('export options', () => {
  it.each([undefined, null, 7, 'A4', [], true])('%j normalises to the defaults', (value) => {
    expect(normalizeExportOptions(value)).toEqual(DEFAULT_EXPORT_OPTIONS);
  });

  it.each([
    [{ pageSize: 'a4' }, { pageSize: 'A4' }],
    [{ pageSize: 'A3' }, { pageSize: 'A4' }],
    [{ pageSize: 'Letter' }, { pageSize: 'Letter' }],
    [{ photos: 'yes' }, { photos: true }],
    [{ photos: false }, { photos: false }],
    [{ orientation: 'Portrait' }, { orientation: 'landscape' }],
    [{ orientation: 'portrait' }, { orientation: 'portrait' }],
  ])('%j reads as %j', (value, expected) => {
    expect(normalizeExportOptions(value)).toMatchObject(expected);
  });

  it('section flags: booleans kept, anything else on, other keys dropped', () => {
    expect(normalizeSheetSections({ groups: false })).toEqual({ cues: true, presets: true, groups: false, fixtures: true });
    expect(normalizeSheetSections({ cues: 0, presets: 'no', extra: false, fixtures: false })).toEqual({ cues: true, presets: true, groups: true, fixtures: false });
    expect(normalizeSheetSections('x')).toEqual({ cues: true, presets: true, groups: true, fixtures: true });
  });
});

describe('paper of a print', () => {
  it.each([
    ['A4', 'landscape', 297, 210, 'A4 · LANDSCAPE'],
    ['A4', 'portrait', 210, 297, 'A4 · PORTRAIT'],
    ['Letter', 'landscape', 279, 216, 'LETTER · LANDSCAPE'],
    ['Letter', 'portrait', 216, 279, 'LETTER · PORTRAIT'],
  ] as const)('%s %s', (pageSize, orientation, widthMm, heightMm, label) => {
    expect(sheetPaperFor({ pageSize, orientation })).toEqual({ widthMm, heightMm, marginMm: 12, label });
  });

  it('missing values come from the defaults', () => {
    expect(sheetPaperFor({})).toEqual({ widthMm: 297, heightMm: 210, marginMm: 12, label: 'A4 · LANDSCAPE' });
    expect(sheetPaperFor(null)).toEqual(sheetPaperFor({}));
  });
});
