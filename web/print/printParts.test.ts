// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { layOutNearGroups } from './nearGroups';
import { markPart, nextStart, pageHeight, pagesOf, printInParts, sheetUnits } from './printParts';

/** A cover, a section of `tiles` tiles in groups of `group`, and an empty section. */
function sheet(tiles: number, group: number): void {
  document.head.innerHTML = '';
  const groups: string[] = [];
  for (let i = 0; i < tiles; i += group) {
    const inside = Array.from({ length: Math.min(group, tiles - i) }, (_, k) => `<div class="tile" id="t${i + k}"></div>`).join('');
    groups.push(`<div class="tiles">${inside}</div>`);
  }
  document.body.innerHTML =
    '<section class="sheet" id="cover"><div class="cover"></div><footer></footer></section>' +
    `<section class="sheet" id="fixtures"><header></header>${groups.join('')}<footer></footer></section>` +
    '<section class="sheet" id="cues"><header></header><div class="sub">—</div><footer></footer></section>';
}

const off = () =>
  Array.from(document.querySelectorAll('[data-qvn-off]')).map((e) => e.id || (e.className ? `${e.parentElement!.id}>.${e.className}` : `${e.parentElement!.id}>${e.localName}`));

describe('the parts of a sheet', () => {
  it('are its tiles and its sections without tiles, in order', () => {
    sheet(5, 2);
    const units = sheetUnits(document);
    expect(units.map((u) => u.el.id)).toEqual(['cover', 't0', 't1', 't2', 't3', 't4', 'cues']);
    expect(units.map((u) => [u.firstOfSection, u.lastOfSection])).toEqual([
      [true, true],
      [true, false],
      [false, false],
      [false, false],
      [false, false],
      [false, true],
      [true, true],
    ]);
  });

  it.each([
    ['the cover and the first tiles: the later groups, the footer and the later sections', 0, 3, ['fixtures>.tiles', 'fixtures>.tiles', 'fixtures>footer', 'cues']],
    ['a group from the middle: the header, the other groups, the footer and the other sections', 3, 5, ['cover', 'fixtures>header', 'fixtures>.tiles', 'fixtures>.tiles', 'fixtures>footer', 'cues']],
    ['tiles from within a group to the end: the tile before them in it, the first group, the header and the cover', 4, 7, ['cover', 'fixtures>header', 'fixtures>.tiles', 't2']],
    ['the whole sheet: nothing', 0, 7, []],
  ])('a part leaves out of the print %s', (_what, from, to, left) => {
    sheet(5, 2);
    const units = sheetUnits(document);
    markPart(units, from, to);
    expect(off().sort()).toEqual([...left].sort());
    // Its last section breaks to no page after it.
    expect(Array.from(document.querySelectorAll('[data-qvn-part-end]'))).toEqual([units[to - 1].section]);
  });
});

describe('where a part ends', () => {
  it.each([
    ['sections a page apart', [0, 743, 1486], 743],
    ['a section and pushed tiles', [0, 743 * 2, 743 * 3, 743 * 5], 743],
    ['fractions of a pixel', [0, 742.5, 1485], 742.5],
    ['one start', [0], null],
    ['starts that are no whole pages apart', [0, 743, 1000], null],
  ])('reads the page height from %s', (_what, starts, height) => {
    expect(pageHeight(starts)).toBe(height);
  });

  it.each([
    ['at the last tile at a page top', [0, 100, 743, 800, 1486, 1500], { unit: 4, keep: 2 }],
    ['never at the part first tile', [0, 100, 200], null],
    ['a tile a hair off a page top is no start', [0, 742.9, 800], null],
    ['within a layout unit of one is', [0, 743 + 1 / 64, 800], { unit: 1, keep: 1 }],
  ])('starts the next part %s', (_what, tops, next) => {
    expect(nextStart(tops, 743)).toEqual(next);
  });

  it('counts the pages a layout fills', () => {
    expect(pagesOf(743, 743)).toBe(1);
    expect(pagesOf(743.01, 743)).toBe(1);
    expect(pagesOf(744, 743)).toBe(2);
    expect(pagesOf(0, 743)).toBe(1);
  });
});

describe('the print in parts', () => {
  const asked: { part: number; keep: number; done?: boolean }[] = [];
  const ask = async (a: { part: number; keep: number; done?: boolean }) => {
    asked.push({ part: a.part, keep: a.keep, ...(a.done ? { done: true } : {}) });
  };

  it('shows the printer one part, and ends once a part reaches the end', async () => {
    sheet(5, 2);
    asked.length = 0;
    const refused: string[] = [];
    const { onPart } = printInParts(document, 'print', { ask, refuse: (m) => refused.push(m) });
    onPart({ part: 1, pages: 0, units: 10 });
    expect(asked).toEqual([{ part: 1, keep: 0 }]);
    expect(off()).toEqual([]);
    onPart({ part: 2, pages: 4 });
    expect(asked[1]).toEqual({ part: 2, keep: 4, done: true });
    expect(refused).toEqual([]);
  });

  it('holds the tiles of far groups outside the part apart while it prints, and puts them back in order', () => {
    sheet(9, 2);
    asked.length = 0;
    // The last group lies near the view: it keeps its tiles, which the printer alone is not shown.
    const near = document.getElementById('t8')!.parentElement!;
    near.setAttribute('data-qvn-near', '');
    const parts = printInParts(document, 'print', { ask });
    // The cover and t0–t2: t3 shares a group with t2, and is hidden from the printer alone.
    parts.onPart({ part: 1, pages: 0, units: 4 });
    const shown = () => Array.from(document.querySelectorAll('.tile')).map((t) => t.id);
    expect(shown()).toEqual(['t0', 't1', 't2', 't3', 't8']);
    expect(near.hasAttribute('data-qvn-off')).toBe(true);
    parts.stop();
    expect(shown()).toEqual(['t0', 't1', 't2', 't3', 't4', 't5', 't6', 't7', 't8']);
    expect(off()).toEqual([]);
  });

  it("skips on screen the part's groups far from the view while it prints, and lets them go far after it", () => {
    sheet(6, 2);
    asked.length = 0;
    const groups = Array.from(document.querySelectorAll('.tiles'));
    // The first group lies near the view.
    const stop = layOutNearGroups(document, (targets, seen) => {
      targets.forEach((g) => seen(g, g === groups[0]));
      return () => undefined;
    });
    const parts = printInParts(document, 'print', { ask });
    parts.onPart({ part: 1, pages: 0, units: 100 });
    const marks = () => groups.map((g) => [g.hasAttribute('data-qvn-near'), g.hasAttribute('data-qvn-printing')]);
    // All are laid out on screen before the print; those far from the view are skipped there after it.
    expect(marks()).toEqual([
      [true, false],
      [true, true],
      [true, true],
    ]);
    parts.stop();
    expect(marks()).toEqual([
      [true, false],
      [false, false],
      [false, false],
    ]);
    stop();
  });

  it('a print given up without its end leaves the next print the whole sheet to part', () => {
    sheet(9, 2);
    asked.length = 0;
    const parts = printInParts(document, 'print', { ask });
    parts.onPart({ part: 1, pages: 0, units: 3 });
    // Asked again from the start, as a second print is, with the first's last part still shown.
    parts.onPart({ part: 1, pages: 0, units: 100 });
    expect(Array.from(document.querySelectorAll('.tile'))).toHaveLength(9);
    expect(off()).toEqual([]);
  });

  it('refuses to go on when it never saw the part laid out for paper', () => {
    sheet(5, 2);
    asked.length = 0;
    const refused: string[] = [];
    const { onPart } = printInParts(document, 'print', { ask, refuse: (m) => refused.push(m) });
    onPart({ part: 1, pages: 0, units: 3 });
    expect(off().length).toBeGreaterThan(0);
    onPart({ part: 2, pages: 2 });
    expect(refused).toEqual(['the print window saw no layout of part 1']);
    expect(asked).toEqual([{ part: 1, keep: 0 }]);
    // And the printer is shown the whole sheet again.
    expect(off()).toEqual([]);
  });

  it('shows the printer the whole sheet again once the print fails', () => {
    sheet(5, 2);
    asked.length = 0;
    const parts = printInParts(document, 'print', { ask });
    parts.onPart({ part: 1, pages: 0, units: 3 });
    expect(off().length).toBeGreaterThan(0);
    parts.stop();
    expect(off()).toEqual([]);
    expect(document.querySelectorAll('[data-qvn-part-end]')).toHaveLength(0);
  });

  it('takes a rest of less than a quarter part into the part before it', () => {
    sheet(12, 4);
    asked.length = 0;
    const { onPart } = printInParts(document, 'print', { ask });
    // 14 units in parts of 12: the two left go with the first part, which is then the whole sheet.
    onPart({ part: 1, pages: 0, units: 12 });
    expect(off()).toEqual([]);
    onPart({ part: 2, pages: 6 });
    expect(asked).toEqual([
      { part: 1, keep: 0 },
      { part: 2, keep: 6, done: true },
    ]);
  });

  it('ignores an ask it cannot read', () => {
    asked.length = 0;
    const { onPart } = printInParts(document, 'print', { ask });
    onPart(null);
    onPart({ part: 0 });
    onPart({ part: 'x' });
    expect(asked).toEqual([]);
  });
});
