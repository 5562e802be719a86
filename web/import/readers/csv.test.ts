import fc from 'fast-check';
import Papa from 'papaparse';
import { describe, expect, it } from 'vitest';
import { CSV_CELL_LIMIT, CSV_CHUNK, CSV_ROW_CELLS, parseCsv, walkCsv, walkCsvChunked } from './csv';
import { ConsoleReadError, turnsEvery } from './errors';

function rowsWithLines(text: string): [string[], number][] {
  const out: [string[], number][] = [];
  walkCsv(text, (cells, line) => out.push([cells, line]));
  return out;
}

async function chunked(text: string, size: number): Promise<[string[], number][]> {
  const out: [string[], number][] = [];
  await walkCsvChunked(text, (cells, line) => out.push([cells, line]), undefined, size);
  return out;
}

describe('a large text in turns', () => {
  it('takes a turn only once its budget of work is spent', async () => {
    const never = turnsEvery(60_000);
    expect(never()).toBeUndefined();
    const always = turnsEvery(0);
    const turn = always();
    expect(turn).toBeInstanceOf(Promise);
    await turn;
  });

  it.each([
    ['CR LF', '\r\n'],
    ['lone CRs', '\r'],
  ])('%s across the slice edges read as in one go', async (_name, end) => {
    // Rows of varied length, so row ends fall on and beside the edges of the slices; one LF as well.
    const rows = Array.from({ length: 150000 }, (_, i) => `${i},"cell ${i}${i % 97 === 0 ? '\r\nbroken' : ''}",${'z'.repeat(i % 13)}`);
    const text = rows.join(end) + '\nlast,row' + end;
    expect(text.length).toBeGreaterThan(2 * CSV_CHUNK);
    expect(await chunked(text, CSV_CHUNK)).toEqual(rowsWithLines(text));
  }, 60_000);
});

describe('parseCsv', () => {
  it.each([
    ['a,b\nc,d', [['a', 'b'], ['c', 'd']]],
    ['a,b\n', [['a', 'b']]],
    ['a\n\nb\n', [['a'], [''], ['b']]],
    ['"x, y","He said ""hi"""\n', [['x, y', 'He said "hi"']]],
    ['"two\nlines",z\n', [['two\nlines', 'z']]],
    ['a,,\n', [['a', '', '']]],
    ['', []],
  ])('%j', (text, rows) => {
    expect(parseCsv(text)).toEqual(rows);
  });

  it.each([
    ['LF', 'a,b\nc\nd'],
    ['CR LF', 'a,b\r\nc\r\nd'],
    ['CR', 'a,b\rc\rd'],
    ['mixed', 'a,b\rc\r\nd'],
  ])('%s each end a row', (_name, text) => {
    expect(rowsWithLines(text)).toEqual([
      [['a', 'b'], 1],
      [['c'], 2],
      [['d'], 3],
    ]);
  });

  it('keeps the breaks of a quoted cell as line feeds and counts their lines', () => {
    expect(rowsWithLines('"one\r\ntwo\rthree",x\r\nnext\r\n')).toEqual([
      [['one\ntwo\nthree', 'x'], 1],
      [['next'], 4],
      [[''], 5],
    ]);
  });

  it('keeps a quote inside an unquoted cell as written', () => {
    // An inch mark in a label must not swallow the rest of the file.
    expect(parseCsv('12" Fresnel,x\nnext\n')).toEqual([['12" Fresnel', 'x'], ['next']]);
  });

  it('refuses a quote that is never closed with the line where it opened', () => {
    const text = 'a,b\n"ok\nstill ok",c\nd,"never\nclosed\n';
    expect(() => parseCsv(text)).toThrowError(ConsoleReadError);
    try {
      parseCsv(text);
    } catch (e) {
      expect((e as ConsoleReadError).line).toBe(4);
    }
  });
});

const cell = fc.oneof(
  fc.stringMatching(/^[a-zA-Z0-9 _.?-]{0,6}$/),
  fc.string({ unit: fc.constantFrom('a', ',', '"', '\n', '\r\n', ' ', 'Ж'), maxLength: 8 }).map(
    (s) => `"${s.replace(/"/g, '""')}"`,
  ),
);
const table = fc.array(fc.array(cell, { minLength: 1, maxLength: 5 }), { minLength: 1, maxLength: 12 });
const breakChoice = fc.constantFrom('\n', '\r\n', '\r');

describe('chunked reading', () => {
  it('gives the same rows and lines for any chunk size, quoted text included', async () => {
    await fc.assert(
      fc.asyncProperty(table, breakChoice, fc.integer({ min: 1, max: 40 }), async (rows, br, size) => {
        const text = rows.map((r) => r.join(',')).join(br) + br;
        const whole = rowsWithLines(text);
        expect(await chunked(text, size)).toEqual(whole);
        // And the same cells as papaparse gives for the text with one kind of break.
        const flat = text.replace(/\r\n?/g, '\n');
        expect(whole.map(([c]) => c)).toEqual(Papa.parse<string[]>(flat, { delimiter: ',', newline: '\n' }).data);
      }),
      { numRuns: 100 },
    );
  });

  it("gives papaparse's cells for rough quoting too: inch marks, stray quotes, blanks after a closing quote", async () => {
    const rough = fc.oneof(
      cell,
      fc.constantFrom('12" Fresnel', '"a"  ', '"a"\t', '"a" b"', 'x"y', '"say ""hi"""', '""', '"'),
      fc.string({ unit: fc.constantFrom('a', '"', ' ', '\t'), maxLength: 6 }),
    );
    const roughTable = fc.array(fc.array(rough, { minLength: 1, maxLength: 5 }), { minLength: 1, maxLength: 8 });
    await fc.assert(
      fc.asyncProperty(roughTable, breakChoice, fc.integer({ min: 1, max: 40 }), async (rows, br, size) => {
        const text = rows.map((r) => r.join(',')).join(br) + br;
        const papa = Papa.parse<string[]>(text.replace(/\r\n?/g, '\n'), { delimiter: ',', newline: '\n' });
        if (papa.errors.some((e) => e.code === 'MissingQuotes')) {
          expect(() => rowsWithLines(text)).toThrowError(ConsoleReadError);
          await expect(chunked(text, size)).rejects.toBeInstanceOf(ConsoleReadError);
        } else {
          const whole = rowsWithLines(text);
          expect(whole.map(([c]) => c)).toEqual(papa.data);
          expect(await chunked(text, size)).toEqual(whole);
        }
      }),
      { numRuns: 300 },
    );
  });

  it('refuses an unclosed quote in any chunking on the same line', async () => {
    const text = 'a\nb\n"c\nd\ne';
    for (const size of [1, 2, 3, 5, 100]) {
      await expect(chunked(text, size)).rejects.toMatchObject({ line: 3 });
    }
  });

  it('reports growing fractions and ends at 1', async () => {
    const text = 'a,b\n'.repeat(1000);
    const seen: number[] = [];
    await walkCsvChunked(text, () => undefined, (f) => seen.push(f), 500);
    expect(seen.length).toBeGreaterThan(5);
    expect(seen).toEqual([...seen].sort((x, y) => x - y));
    expect(seen[seen.length - 1]).toBe(1);
  });
});

describe('what no console writes', () => {
  const HANG_GUARD_MS = 5000;

  it('refuses an open quote as soon as its cell passes the limit, with the line it opened on', async () => {
    // A quote opened on line 3 and never closed, then 15 MB of rows.
    const text = 'START_CHANNELS\r\nCHANNEL,LABEL\r\n1,"never closed\r\n' + '2,a row of the file,x,y\r\n'.repeat(650_000);
    expect(text.length).toBeGreaterThan(15 * 1024 * 1024);
    const fractions: number[] = [];
    const started = performance.now();
    const read = walkCsvChunked(text, () => undefined, (f) => fractions.push(f));
    await expect(read).rejects.toMatchObject({ line: 3, message: expect.stringContaining('more than 1 MB') });
    expect(performance.now() - started).toBeLessThan(HANG_GUARD_MS);
    // Refused once the cell passed its limit, not at the end of the text.
    expect(fractions[fractions.length - 1]).toBeLessThan(0.1);
  }, 30_000);

  it('reads a long quoted cell below the limit across many small pieces', async () => {
    const long = 'x'.repeat(CSV_CELL_LIMIT - 10) + '\r\n"';
    const text = `a,"${long.replace(/"/g, '""')}",b\r\nnext\r\n`;
    const rows = await chunked(text, 997);
    expect(rows.map(([c, line]) => [c.map((v) => v.length), line])).toEqual([
      [[1, long.length - 1, 1], 1],
      [[4], 3],
      [[0], 4],
    ]);
    expect(rows[0]![0][1]!.endsWith('x\n"')).toBe(true);
  });

  it.each([
    ['one over the limit', CSV_ROW_CELLS + 1],
    ['a million and two', 1_000_002],
  ])('refuses a row of %s cells at once, with its line', async (_name, cells) => {
    const header = 'COLUMN,'.repeat(cells - 1) + 'COLUMN';
    const text = `START_CHANNELS\n${header}\n${header}\nEND_CHANNELS\n`;
    const fractions: number[] = [];
    const started = performance.now();
    await expect(walkCsvChunked(text, () => undefined, (f) => fractions.push(f))).rejects.toMatchObject({
      line: 2,
      message: expect.stringContaining(`more than ${CSV_ROW_CELLS} columns`),
    });
    expect(performance.now() - started).toBeLessThan(HANG_GUARD_MS);
    if (cells > 100_000) expect(fractions[fractions.length - 1] ?? 0).toBeLessThan(0.1);
  });

  it('reads a row of exactly the widest width', () => {
    const row = Array.from({ length: CSV_ROW_CELLS }, (_, i) => String(i));
    expect(parseCsv(`${row.join(',')}\n`)).toEqual([row]);
  });
});
