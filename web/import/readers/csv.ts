import { ConsoleReadError, turnsEvery } from './errors';

/** A row of cells and the line of the file it starts on (counted from 1). */
export type CsvRowSink = (cells: string[], line: number) => void;

/** Rows longer than this are no console export. */
export const CSV_ROW_LIMIT = 16 * 1024 * 1024;
/** A console writes labels and notes, never a cell of this size: an open quote is refused once its cell passes it. */
export const CSV_CELL_LIMIT = 1024 * 1024;
/** A console's widest section has a few dozen columns; a row wider than this is refused as soon as it gets there. */
export const CSV_ROW_CELLS = 1024;
/** The chunked read may yield to the interface thread between chunks of this many characters (once its time budget is spent). */
export const CSV_CHUNK = 64 * 1024;

const UNCLOSED_QUOTE =
  'A quoted cell that starts here is never closed — the file is cut off. Export it from the console again.';
const ROW_TOO_LONG = 'A row longer than 16 MB starts here — this is no console export.';
const QUOTED_TOO_LONG =
  'A quoted cell that starts here runs on for more than 1 MB — its closing quote is missing or the file is cut off. Export it from the console again.';
const CELL_TOO_LONG = 'A cell longer than 1 MB starts here — this is no console export.';
const TOO_MANY_CELLS = `This row has more than ${CSV_ROW_CELLS} columns — more than any console writes, so the file is not read. Export it from the console again.`;

const CR_BREAKS = /\r\n?/g;
const QUOTE = 34;
const COMMA = 44;
const LF = 10;
const CR = 13;
const OTHER_SPACE = /\s/;

// Where the parser stands between two characters.
const FIELD = 0; // before a cell
const PLAIN = 1; // in a cell that did not start with a quote
const QUOTED = 2; // in a quoted cell
const QUOTE_SEEN = 3; // a quote in a quoted cell: the next character says whether it closed the cell
const QUOTE_SPACES = 4; // that quote, then white space: the next other character says

/** White space that may stand between a closing quote and the comma or break after it. */
function isBlank(c: number): boolean {
  if (c === 32 || c === 9) return true;
  if (c === LF || c === CR || c < 11 || (c > 13 && c < 128)) return false;
  return OTHER_SPACE.test(String.fromCharCode(c));
}

/**
 * The rows of a text that arrives in pieces, each character read once: the parser keeps where it
 * stands (in a cell, in quotes, just after a quote) from one piece to the next, so a quoted cell, a
 * row or a CR LF may straddle any number of pieces. CR, LF and CR LF each end a row; a break inside
 * a quoted cell is kept as a line feed. A quote opens a quoted cell only at the cell's start (an inch
 * mark inside a label stays as written); inside one, two quotes are one, and a quote followed by a
 * comma, a break or the end (white space between allowed) closes it; any other quote is kept.
 * Each row reaches the sink with its line. A cell, a row or a row's width past what any console
 * writes is refused as soon as it gets there.
 */
export class CsvPieces {
  private state = FIELD;
  private row: string[] = [];
  private rowChars = 0;
  /** The open cell's text so far. */
  private cell = '';
  /** White space after a quote in a quoted cell, kept until it is known to be part of the cell. */
  private spaces = '';
  /** The line the open row starts on, the line at the cursor, the line the open cell starts on. */
  private rowLine = 1;
  private line = 1;
  private cellLine = 1;
  /** The piece before ended in a CR that ended a row or went into a quoted cell: an LF after it is the same break. */
  private skipLf = false;
  private read = false;
  private ended = false;

  constructor(private readonly sink: CsvRowSink) {}

  /** Reads the rows a piece completes; `last` ends the text. An unclosed quote is refused with its line. */
  push(piece: string, last = false): void {
    if (this.ended) throw new Error('the text has ended');
    this.ended = last;
    const s = piece;
    const n = s.length;
    let i = 0;
    if (n > 0) {
      this.read = true;
      if (this.skipLf && s.charCodeAt(0) === LF) i = 1;
      this.skipLf = false;
    }
    // Next comma, LF and CR from the cursor in this piece: -2 not looked for yet, -1 none.
    let comma = -2;
    let lf = -2;
    let cr = -2;
    while (i < n) {
      const state = this.state;
      if (state === FIELD) {
        this.cellLine = this.line;
        if (s.charCodeAt(i) === QUOTE) {
          this.state = QUOTED;
          i++;
        } else {
          this.state = PLAIN;
        }
      } else if (state === PLAIN) {
        if (comma !== -1 && comma < i) comma = s.indexOf(',', i);
        if (lf !== -1 && lf < i) lf = s.indexOf('\n', i);
        if (cr !== -1 && cr < i) cr = s.indexOf('\r', i);
        const brk = lf === -1 ? cr : cr === -1 ? lf : lf < cr ? lf : cr;
        if (comma !== -1 && (brk === -1 || comma < brk)) {
          this.endCell(this.cell === '' ? s.slice(i, comma) : this.cell + s.slice(i, comma));
          i = comma + 1;
          this.state = FIELD;
        } else if (brk !== -1) {
          this.endCell(this.cell === '' ? s.slice(i, brk) : this.cell + s.slice(i, brk));
          i = this.endRow(s, brk);
        } else {
          this.grow(s.slice(i), CELL_TOO_LONG);
          i = n;
        }
      } else if (state === QUOTED) {
        const q = s.indexOf('"', i);
        const end = q === -1 ? n : q;
        let run = s.slice(i, end);
        if (run.indexOf('\r') !== -1) {
          if (q === -1 && run.charCodeAt(run.length - 1) === CR) this.skipLf = true;
          run = run.replace(CR_BREAKS, '\n');
        }
        for (let at = run.indexOf('\n'); at !== -1; at = run.indexOf('\n', at + 1)) this.line++;
        this.grow(run, QUOTED_TOO_LONG);
        if (q === -1) {
          i = n;
        } else {
          i = q + 1;
          this.state = QUOTE_SEEN;
        }
      } else {
        if (state === QUOTE_SPACES) {
          let j = i;
          while (j < n && isBlank(s.charCodeAt(j))) j++;
          this.spaces += s.slice(i, j);
          if (this.cell.length + this.spaces.length > CSV_CELL_LIMIT) throw this.refusal(QUOTED_TOO_LONG, this.cellLine);
          i = j;
          if (i === n) break;
        }
        const c = s.charCodeAt(i);
        if (c === QUOTE && state === QUOTE_SEEN) {
          this.grow('"', QUOTED_TOO_LONG);
          i++;
          this.state = QUOTED;
        } else if (c === COMMA) {
          this.endCell(this.cell);
          i++;
          this.state = FIELD;
        } else if (c === LF || c === CR) {
          this.endCell(this.cell);
          i = this.endRow(s, i);
        } else if (state === QUOTE_SEEN && isBlank(c)) {
          this.state = QUOTE_SPACES;
        } else {
          // Not a closing quote: it and the white space after it belong to the cell.
          this.grow(`"${this.spaces}`, QUOTED_TOO_LONG);
          this.spaces = '';
          this.state = QUOTED;
        }
      }
    }
    if (last) this.finish();
  }

  private finish(): void {
    switch (this.state) {
      case QUOTED:
        throw this.refusal(UNCLOSED_QUOTE, this.cellLine);
      case FIELD:
        // After a comma the row has one more, empty cell; after a break the text gives one empty row, as a whole-text read does.
        if (!this.read) return;
        this.endCell('');
        break;
      default:
        this.endCell(this.cell);
    }
    this.sink(this.row, this.rowLine);
  }

  private refusal(text: string, line: number): ConsoleReadError {
    return new ConsoleReadError(text, line);
  }

  /** Adds text to the open cell, refusing a cell or row past its limit. */
  private grow(text: string, tooLong: string): void {
    this.cell += text;
    if (this.cell.length > CSV_CELL_LIMIT) throw this.refusal(tooLong, this.cellLine);
    if (this.rowChars + this.cell.length > CSV_ROW_LIMIT) throw this.refusal(ROW_TOO_LONG, this.rowLine);
  }

  private endCell(text: string): void {
    if (this.row.length >= CSV_ROW_CELLS) throw this.refusal(TOO_MANY_CELLS, this.rowLine);
    this.row.push(text);
    this.rowChars += text.length;
    if (this.rowChars > CSV_ROW_LIMIT) throw this.refusal(ROW_TOO_LONG, this.rowLine);
    this.cell = '';
    this.spaces = '';
  }

  /** Hands the row on at the break at `at`; the position after the break. */
  private endRow(s: string, at: number): number {
    const row = this.row;
    const line = this.rowLine;
    this.row = [];
    this.rowChars = 0;
    this.line++;
    this.rowLine = this.line;
    this.state = FIELD;
    let next = at + 1;
    if (s.charCodeAt(at) === CR) {
      if (next === s.length) this.skipLf = true;
      else if (s.charCodeAt(next) === LF) next++;
    }
    this.sink(row, line);
    return next;
  }
}

/** Walks every row in one go. */
export function walkCsv(text: string, sink: CsvRowSink): void {
  const rows = new CsvPieces(sink);
  for (let from = 0; ; from += CSV_CHUNK) {
    const last = from + CSV_CHUNK >= text.length;
    rows.push(text.slice(from, from + CSV_CHUNK), last);
    if (last) return;
  }
}

/**
 * Walks the rows of a text given in pieces (a decoder's output, in order), chunk by chunk, giving
 * the interface thread a turn once a turn's budget is spent and the fraction read between chunks.
 */
export async function walkCsvPieces(
  pieces: readonly string[],
  sink: CsvRowSink,
  onProgress?: (fraction: number) => void,
  chunkSize: number = CSV_CHUNK,
): Promise<void> {
  const turn = turnsEvery();
  const rows = new CsvPieces(sink);
  let total = 0;
  for (const p of pieces) total += p.length;
  let read = 0;
  if (total === 0) rows.push('', true);
  for (let i = 0; i < pieces.length; i++) {
    const piece = pieces[i]!;
    for (let from = 0; from < piece.length; from += chunkSize) {
      const to = Math.min(piece.length, from + chunkSize);
      read += to - from;
      rows.push(piece.slice(from, to), read === total);
      if (read === total) break;
      onProgress?.(read / total);
      await turn();
    }
  }
  onProgress?.(1);
}

/**
 * Walks every row in chunks, giving the interface thread a turn and the fraction read between them.
 * A quoted cell or a line break may straddle two chunks.
 */
export function walkCsvChunked(
  text: string,
  sink: CsvRowSink,
  onProgress?: (fraction: number) => void,
  chunkSize: number = CSV_CHUNK,
): Promise<void> {
  return walkCsvPieces([text], sink, onProgress, chunkSize);
}

/** The rows of a CSV text; a final line feed adds no empty row. */
export function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  walkCsv(text, (cells) => {
    rows.push(cells);
  });
  const last = rows[rows.length - 1];
  const end = text.charCodeAt(text.length - 1);
  if (last && last.length === 1 && last[0] === '' && (end === LF || end === CR)) rows.pop();
  return rows;
}
