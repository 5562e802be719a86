import { describe, expect, it } from 'vitest';
import { normalizeCue, normalizePreset } from './rows';
import { emptyCueRow, emptyPresetRow } from './newRecords';

describe.each([
  ['preset', emptyPresetRow, { number: '', name: '', description: '', notes: '' }, normalizePreset],
  ['cue', emptyCueRow, { number: '', action: '', time: '', notes: '' }, normalizeCue],
] as const)('empty %s row', (_name, make, texts, normalize) => {
  it('has empty texts, six empty photo slots, and neither id nor marks', () => {
    const row = make();
    expect(row).toEqual({ ...texts, photos: [null, null, null, null, null, null] });
    expect('id' in row).toBe(false);
    expect('photoMarks' in row).toBe(false);
  });

  it('is a fresh record each call, photo slots included', () => {
    const a = make();
    const b = make();
    expect(a).not.toBe(b);
    expect(a.photos).not.toBe(b.photos);
    a.photos[0] = { base64: 'x', mime: 'image/jpeg', ext: 'jpg' } as never;
    expect(make().photos[0]).toBeNull();
  });

  it('gets an id when the normaliser sees it', () => {
    const row = normalize(make());
    expect(row.id).toMatch(/\S/);
    expect(row.photoMarks).toHaveLength(6);
  });
});
