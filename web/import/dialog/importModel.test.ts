import { describe, expect, it } from 'vitest';
import { baseName } from '../../frame/files';
import { importTitle, mainKeyLabel, newEmptyDocument } from './importModel';

describe('import titles', () => {
  it.each([
    ['  Hamlet  ', 'x.xml', 'Hamlet'],
    ['', 'rig.patch.xml', 'rig.patch'],
    ['', '.xml', 'UNTITLED'],
    ['', 'show.', 'show.'],
    ['', 'plain', 'plain'],
  ])('source %j, file %j → %j', (sourceTitle, file, title) => expect(importTitle({ sourceTitle }, file)).toBe(title));

  it('the file name is the last segment, either slash', () => {
    expect(baseName('C:\\shows\\rig.xml')).toBe('rig.xml');
    expect(baseName('/home/u/rig.csv')).toBe('rig.csv');
  });

  it('a new show is an empty, unlocked document of revision 0 with the title and the desktop stamp', () => {
    const pkg = newEmptyDocument('Rig');
    expect(pkg.show.title).toBe('Rig');
    expect(pkg.meta).toMatchObject({ revision: 0, locked: false, app: { name: 'Quorvane', version: '', platform: 'desktop' } });
    expect([pkg.fixtures, pkg.presets, pkg.cues, pkg.groups]).toEqual([[], [], [], []]);
  });

  it.each([
    [0, 'IMPORT'],
    [1, 'REVIEW 1 CHANGE…'],
    [4, 'REVIEW 4 CHANGES…'],
  ])('%i changes → %s', (n, label) => expect(mainKeyLabel(n)).toBe(label));
});
