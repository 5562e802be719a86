import Papa from 'papaparse';
import { ConsoleReadError, nextTurn } from './errors';

/** A row of cells and the line of the file it starts on (counted from 1). */
export type CsvRowSink = (cells: string[], line: number) => void;

/** Rows longer than this are no console export; refusing them keeps a crafted file from a quadratic re-read. */
export const CSV_ROW_LIMIT = 16 * 1024 * 1024;
/** The chunked read yields to the interface thread between chunks of this many characters. */
export const CSV_CHUNK = 1024 * 1024;

const UNCLOSED_QUOTE =
  'A quoted cell that starts here is never closed — the file is cut off. Export it from the console again.';
const ROW_TOO_LONG = 'A row longer than 16 MB starts here — this is no console export.';

/** CR, LF and CR LF each end a row; a break inside a quoted cell is kept as a line feed. */
function oneLineBreak(text: string): string {
  return text.indexOf('\r') === -1 ? text : text.replace(/\r\n?/g, '\n');
}

function breaksIn(cells: string[]): number {
  let n = 0;
  for (let i = 0; i < cells.length; i++) {
    const cell = cells[i]!;
    let at = cell.indexOf('\n');
    while (at !== -1) {
      n++;
      at = cell.indexOf('\n', at + 1);
    }
  }
  return n;
}

/** Feeds papaparse's rows to a sink with their lines and turns an unclosed quote into a refusal. */
class RowCounter {
  line = 1;

  constructor(private readonly sink: CsvRowSink) {}

  take(results: Papa.ParseResult<string[]>): void {
    const rows = results.data;
    const unclosed = results.errors.find((e) => e.code === 'MissingQuotes');
    for (let i = 0; i < rows.length; i++) {
      const cells = rows[i]!;
      if (unclosed && unclosed.row === i) {
        // The open cell is the row's last; its line is the row's plus the breaks of the cells before it.
        throw new ConsoleReadError(UNCLOSED_QUOTE, this.line + breaksIn(cells.slice(0, -1)));
      }
      this.sink(cells, this.line);
      this.line += 1 + breaksIn(cells);
    }
  }
}

const PAPA_CONFIG = {
  delimiter: ',',
  newline: '\n' as const,
  quoteChar: '"',
  escapeChar: '"',
  header: false,
  dynamicTyping: false,
  skipEmptyLines: false,
  comments: false as const,
};

/** Walks every row in one go. */
export function walkCsv(text: string, sink: CsvRowSink): void {
  const counter = new RowCounter(sink);
  Papa.parse<string[]>(oneLineBreak(text), {
    ...PAPA_CONFIG,
    chunk: (results: Papa.ParseResult<string[]>) => counter.take(results),
    complete: () => undefined,
  });
}

/**
 * Walks every row in chunks, giving the interface thread a turn and the fraction read between them.
 * A quoted cell or a line break may straddle two chunks; papaparse carries the open row over.
 */
export async function walkCsvChunked(
  text: string,
  sink: CsvRowSink,
  onProgress?: (fraction: number) => void,
  chunkSize: number = CSV_CHUNK,
): Promise<void> {
  const source = oneLineBreak(text);
  const counter = new RowCounter(sink);
  let parser: Papa.Parser | null = null;
  let done = false;
  let fed = 0;
  let cursor = 0;
  Papa.parse<string[]>(source, {
    ...PAPA_CONFIG,
    chunkSize,
    chunk: (results: Papa.ParseResult<string[]>, handle: Papa.Parser) => {
      counter.take(results);
      fed = Math.min(source.length, fed + chunkSize);
      cursor = results.meta.cursor;
      if (fed - cursor > CSV_ROW_LIMIT) throw new ConsoleReadError(ROW_TOO_LONG, counter.line);
      parser = handle;
      handle.pause();
    },
    complete: () => {
      done = true;
    },
  });
  while (!done && parser) {
    onProgress?.(source.length === 0 ? 1 : Math.min(1, cursor / source.length));
    await nextTurn();
    const p: Papa.Parser = parser;
    parser = null;
    p.resume();
  }
  onProgress?.(1);
}

/** The rows of a CSV text; a final line feed adds no empty row. */
export function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  walkCsv(text, (cells) => {
    rows.push(cells);
  });
  const last = rows[rows.length - 1];
  if (last && last.length === 1 && last[0] === '' && /[\r\n]$/.test(text)) rows.pop();
  return rows;
}
