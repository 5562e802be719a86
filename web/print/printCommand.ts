// The print request of the print window's page, kept apart from the sheet
// builder so that the print page loads neither the builder nor its fonts.
import { printSheetCommand } from '../host';
import type { SheetPaper } from './options';

/**
 * Asks the shell to open the system print dialog over the window `label`;
 * fails with the shell's text. `photos`: the pack the printed pages take the
 * sheet's photos from.
 */
export async function printSheet(label: string, paper: SheetPaper, photos?: string | null): Promise<void> {
  await printSheetCommand({ label, widthMm: paper.widthMm, heightMm: paper.heightMm, marginMm: paper.marginMm, photos: photos ?? undefined });
}

/** The host event that tells the print window's page its print failed after the hand-over. */
export const PRINT_FAILED_EVENT = 'print_failed';

/** The host event that asks the print window's page for a part of its print (printParts.ts). */
export const PRINT_PART_EVENT = 'print_part';
