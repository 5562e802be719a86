// What the print window's address says: kept apart from the print page itself,
// which the main window's start never needs.
import type { SheetPaper } from './options';

/** The "sheet" value of the page's address, null when the key is absent. */
export function printSheetParam(search: string = typeof location === 'undefined' ? '' : location.search): string | null {
  return new URLSearchParams(search).get('sheet');
}

/** The "photos" value of the page's address: the pack of the sheet's photos; null without one. */
export function printPhotosParam(search: string = typeof location === 'undefined' ? '' : location.search): string | null {
  return new URLSearchParams(search).get('photos') || null;
}

function positive(text: string | null, fallback: number): number {
  const n = Number(text ?? '');
  return Number.isFinite(n) && n > 0 ? n : fallback;
}

/** The paper of the print, from the address's "w", "h", "m" and "paper" (A4 landscape, margin 12, by default). */
export function printPaperFromAddress(search: string = typeof location === 'undefined' ? '' : location.search): SheetPaper {
  const q = new URLSearchParams(search);
  return {
    widthMm: positive(q.get('w'), 297),
    heightMm: positive(q.get('h'), 210),
    marginMm: positive(q.get('m'), 12),
    label: q.get('paper') || 'A4 · LANDSCAPE',
  };
}

/** The print window's label: only that window shows a sheet. */
export const PRINT_WINDOW_LABEL = 'print';
