import { describe, expect, it } from 'vitest';
import { backupPathFor, cutToBytes, fitFileName, NAME_MAX_BYTES, temporaryPathFor, utf8Bytes } from './fileNames';

/** A name of exactly `bytes` bytes: `unit` repeated, ASCII to fill, then ".tessary". */
function nameOf(bytes: number, unit: string): string {
  let stem = '';
  while (utf8Bytes(stem + unit) + 8 <= bytes) stem += unit;
  while (utf8Bytes(stem) + 8 < bytes) stem += 'x';
  return `${stem}.tessary`;
}

const MS = 1772445600000;

describe('cutting a text to a number of bytes', () => {
  it.each([
    ['Latin', 'abcdef', 4, 'abcd'],
    ['Cyrillic, cut between letters, never inside one', 'жжжж', 5, 'жж'],
    ['a letter with its combining accent kept whole', 'ee\u0301e\u0301', 3, 'e'],
    ['a family emoji kept whole', 'a👩‍👩‍👧b', 10, 'a'],
    ['nothing to cut', 'Гамлет', 12, 'Гамлет'],
  ])('%s', (_what, text, max, want) => {
    expect(cutToBytes(text, max)).toBe(want);
    expect(utf8Bytes(cutToBytes(text, max))).toBeLessThanOrEqual(max);
  });

  it('keeps the ending whole and cuts the stem before it', () => {
    const name = fitFileName('ж'.repeat(200), '.tessary');
    expect(name).toBe(`${'ж'.repeat(123)}.tessary`);
    expect(utf8Bytes(name)).toBe(254);
  });
});

describe('names beside a document', () => {
  const folder = '/home/u/Documents';

  it.each([
    [200, 'a'],
    [220, 'ж'],
    [236, 'a'],
    [237, 'ж'],
    [238, 'a'],
    [255, 'ж'],
  ])('a %d-byte name of %j gets a temporary file that fits, beside it', (bytes, unit) => {
    const name = nameOf(bytes, unit);
    expect(utf8Bytes(name)).toBe(bytes);
    const tmp = temporaryPathFor(`${folder}/${name}`, MS);
    const tmpName = tmp.slice(folder.length + 1);
    expect(tmp.startsWith(`${folder}/`)).toBe(true);
    expect(utf8Bytes(tmpName)).toBeLessThanOrEqual(NAME_MAX_BYTES);
    expect(tmpName.includes('.tmp-')).toBe(true);
    // Today's name wherever it fits; a short hidden one only where it does not.
    if (bytes + 18 <= NAME_MAX_BYTES) expect(tmpName).toBe(`${name}.tmp-${MS}`);
    else expect(tmpName).toMatch(new RegExp(`^\\.qvn-[0-9a-f]{8}\\.tmp-${MS}$`));
  });

  it('a Windows path keeps its folder and separators', () => {
    const name = nameOf(255, 'a');
    expect(temporaryPathFor(`C:\\Shows\\${name}`, MS)).toMatch(/^C:\\Shows\\\.qvn-[0-9a-f]{8}\.tmp-\d+$/);
    expect(backupPathFor(`C:\\Shows\\${name}`).startsWith('C:\\Shows\\')).toBe(true);
  });

  it.each([
    [200, 'a'],
    [251, 'ж'],
  ])('a %d-byte name of %j keeps its backup beside it as the name and ".bak"', (bytes, unit) => {
    const name = nameOf(bytes, unit);
    expect(backupPathFor(`${folder}/${name}`)).toBe(`${folder}/${name}.bak`);
  });

  it.each([
    [252, 'a'],
    [255, 'ж'],
  ])('a %d-byte name of %j gets a backup that fits: cut at a whole character, marked, with its extension', (bytes, unit) => {
    const name = nameOf(bytes, unit);
    const bak = backupPathFor(`${folder}/${name}`).slice(folder.length + 1);
    expect(utf8Bytes(bak)).toBeLessThanOrEqual(NAME_MAX_BYTES);
    const m = /^(.*)~([0-9a-f]{8})\.tessary\.bak$/.exec(bak);
    expect(m).not.toBeNull();
    expect(name.startsWith(m![1])).toBe(true);
    // The same each time: a later save finds and replaces it.
    expect(backupPathFor(`${folder}/${name}`)).toBe(`${folder}/${bak}`);
  });

  it('two long names alike up to the cut keep backups and temporary files of their own', () => {
    const stem = 'a'.repeat(250);
    const one = `${folder}/${stem}1.tessary`;
    const two = `${folder}/${stem}2.tessary`;
    expect(backupPathFor(one)).not.toBe(backupPathFor(two));
    expect(temporaryPathFor(one, MS)).not.toBe(temporaryPathFor(two, MS));
  });
});
