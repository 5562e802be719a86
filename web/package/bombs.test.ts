import { describe, expect, it } from 'vitest';
import { MAX_JSON_DEPTH, MAX_SHOW_JSON_BYTES, nestsDeeperThan, parsePackage } from './parse';
import { claimSize, foreignZip, type ForeignEntry } from './testing/samples';
import { INFLATION_ALLOWANCE, maxInflatedTotal, openArchive } from './zip/reader';

const parse = (bytes: Uint8Array) => parsePackage(bytes, { warn: () => {} });
const lists: ForeignEntry[] = [
  ['fixtures.json', []],
  ['presets.json', []],
];
const GiB = 1024 * 1024 * 1024;

describe('packages that would unpack to far more than they hold', () => {
  it('refuses photos that together unpack beyond the bound, before unpacking any', async () => {
    // Each photo passes the per-entry cap and the deflate ratio; together they would cost gigabytes.
    const photo = new Uint8Array(1024 * 1024);
    let bomb = foreignZip([
      ['show.json', { id: 's', title: 'bomb', photos: ['showphoto/a.jpg', 'showphoto/b.jpg', 'showphoto/c.jpg'] }],
      ...lists,
      ['showphoto/a.jpg', photo],
      ['showphoto/b.jpg', photo],
      ['showphoto/c.jpg', photo],
    ]);
    for (const name of ['showphoto/a.jpg', 'showphoto/b.jpg', 'showphoto/c.jpg']) bomb = claimSize(bomb, name, GiB - 1);
    await expect(parse(bomb)).rejects.toThrow(
      new RegExp(`^The package is damaged: its entries would unpack to \\d+ bytes, far more than a file of ${bomb.length} bytes can hold\\.$`),
    );
  });

  it('refuses a show.json beyond its bound', async () => {
    const bomb = claimSize(foreignZip([['show.json', `{"id":"s"${' '.repeat(100_000)}}`], ...lists]), 'show.json', MAX_SHOW_JSON_BYTES + 1);
    await expect(parse(bomb)).rejects.toThrow(/^The package is damaged: show\.json claims 134217729 bytes, more than any show holds\.$/);
  });

  it('reads a package inside the bounds, counting a repeated name once', async () => {
    const junk = new Uint8Array(4 * 1024 * 1024);
    const pkg = foreignZip([['show.json', { id: 's', title: 'ok' }], ...lists, ['junk.bin', junk]]);
    expect(openArchive(pkg).entries).toHaveLength(4);
    await expect(parse(pkg)).resolves.toMatchObject({ show: { title: 'ok' } });
    expect(maxInflatedTotal(1000)).toBe(4000 + INFLATION_ALLOWANCE);
    // Just over the bound by the declared size alone.
    const over = claimSize(pkg, 'junk.bin', maxInflatedTotal(pkg.length) - 2);
    await expect(parse(over)).rejects.toThrow(/^The package is damaged: its entries would unpack/);
  });
});

describe('entries nested deeper than any show', () => {
  const deep = (levels: number, inner = '1') => '['.repeat(levels) + inner + ']'.repeat(levels);

  it.each([
    ['show.json under a field', 'show.json', `{"id":"s","title":${deep(100_000)}}`],
    ['show.json as a whole', 'show.json', `{"id":"s","junk":{"a":${deep(100_000)}}}`],
    ['fixtures.json', 'fixtures.json', `[{"channel":"1","notes":${deep(300)}}]`],
    ['history.json', 'history.json', deep(100_000)],
  ])('refuses %s with its own message', async (_name, entry, json) => {
    const entries: ForeignEntry[] = [['show.json', { id: 's', title: 't' }], ...lists];
    const at = entries.findIndex(([n]) => n === entry);
    if (at >= 0) entries[at] = [entry, json];
    else entries.push([entry, json]);
    await expect(parse(foreignZip(entries))).rejects.toThrow(
      `The package is damaged: ${entry} nests deeper than ${MAX_JSON_DEPTH} levels, which no show does.`,
    );
  });

  it('counts brackets inside strings as text, and reads a show at the limit', async () => {
    const brackets = '[{'.repeat(50_000);
    const atLimit = `{"id":"s","title":"${brackets}","notes":"\\"[","x":${deep(MAX_JSON_DEPTH - 1)}}`;
    await expect(parse(foreignZip([['show.json', atLimit], ...lists]))).resolves.toMatchObject({ show: { title: brackets } });
    expect(nestsDeeperThan(deep(MAX_JSON_DEPTH), MAX_JSON_DEPTH)).toBe(false);
    expect(nestsDeeperThan(deep(MAX_JSON_DEPTH + 1), MAX_JSON_DEPTH)).toBe(true);
  });
});
