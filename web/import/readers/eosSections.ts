import { walkCsv, walkCsvPieces, type CsvRowSink } from './csv';
import { ConsoleReadError } from './errors';
import type { EosSection, EosSections } from './types';

/** The sections whose rows are read; any other (LEVELS can hold millions of rows) is walked past. */
export const EOS_READ_SECTIONS: ReadonlySet<string> = new Set(['CHANNELS', 'TARGETS']);

const BOM = '\uFEFF';

function separatorWord(cell: string): string | null {
  if (cell.includes(';')) return 'semicolons';
  if (cell.includes('\t')) return 'tabs';
  return null;
}

function separatorRefusal(word: string, line: number): ConsoleReadError {
  return new ConsoleReadError(
    `The cells are separated by ${word}, not commas — a spreadsheet has saved this file again. Export it from the console once more and open that file.`,
    line,
  );
}

function cutOff(name: string, line: number): ConsoleReadError {
  return new ConsoleReadError(
    `The ${name} section that starts here has no END_${name} line — the file is cut off. Export it from the console again.`,
    line,
  );
}

interface OpenSection {
  name: string;
  line: number;
  kept: boolean;
  header: string[] | null;
  rows: string[][];
  lines: number[];
}

/** Walks rows into sections; a cut-off read section or a re-saved file is refused with its line. */
class SectionWalker {
  readonly sections: Record<string, EosSection> = {};
  private open: OpenSection | null = null;

  readonly row: CsvRowSink = (cells, line) => {
    const raw = cells[0] ?? '';
    const first = raw.trim();
    if (first.startsWith('START_')) {
      const word = cells.length === 1 ? separatorWord(raw) : null;
      if (word) throw separatorRefusal(word, line);
      if (this.open?.kept) throw cutOff(this.open.name, this.open.line);
      const name = first.slice(6);
      this.open = { name, line, kept: EOS_READ_SECTIONS.has(name), header: null, rows: [], lines: [] };
      return;
    }
    const open = this.open;
    if (first.startsWith('END_')) {
      if (open?.kept) this.sections[open.name] = { header: open.header ?? [], rows: open.rows, lines: open.lines };
      this.open = null;
      return;
    }
    if (!open || !open.kept) return;
    if (open.header === null) {
      const word = cells.length === 1 ? separatorWord(raw) : null;
      if (word) throw separatorRefusal(word, line);
      open.header = cells.map((c) => c.trim());
      return;
    }
    for (let i = 0; i < cells.length; i++) {
      if (cells[i]!.trim() !== '') {
        open.rows.push(cells);
        open.lines.push(line);
        return;
      }
    }
  };

  finish(): EosSections {
    if (this.open?.kept) throw cutOff(this.open.name, this.open.line);
    return { sections: this.sections };
  }
}

function withoutBom(text: string): string {
  return text.startsWith(BOM) ? text.slice(1) : text;
}

/** The sections of an Eos export, read in one go. */
export function readEosSections(text: string): EosSections {
  const walker = new SectionWalker();
  walkCsv(withoutBom(text), walker.row);
  return walker.finish();
}

/** The same, yielding to the interface thread between chunks with the fraction read. */
export function readEosSectionsChunked(
  text: string,
  onProgress?: (fraction: number) => void,
  chunkSize?: number,
): Promise<EosSections> {
  return readEosSectionsPieces([text], onProgress, chunkSize);
}

/** The same for a text given in pieces, in order. */
export async function readEosSectionsPieces(
  pieces: readonly string[],
  onProgress?: (fraction: number) => void,
  chunkSize?: number,
): Promise<EosSections> {
  const walker = new SectionWalker();
  const first = pieces.findIndex((p) => p.length > 0);
  const text = first === -1 ? pieces : [...pieces.slice(0, first), withoutBom(pieces[first]!), ...pieces.slice(first + 1)];
  await walkCsvPieces(text, walker.row, onProgress, chunkSize);
  return walker.finish();
}
