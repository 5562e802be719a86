// Printing and export: the export dialog, the EXPORT HTML and PRINT roads, and
// the print window's page. The sheet builder and its fonts (about half a
// megabyte) load on the first export or print, not with the page.
import type { ShowPackage } from '../document';
import type { ExportOptions } from './options';

export {
  DEFAULT_EXPORT_OPTIONS,
  normalizeExportOptions,
  normalizeSheetSections,
  paperSizes,
  sheetPaperFor,
  sheetSections,
  SHEET_MARGIN_MM,
  type ExportAim,
  type ExportOptions,
  type Orientation,
  type PageSize,
  type SheetPaper,
  type SheetSectionFlags,
} from './options';
export { EXPORT_PREFS_KEY, loadExportPrefs, saveExportPrefs } from './exportPrefs';
export { ExportDialog, releaseKeyText, type ExportDialogProps } from './ExportDialog';
export { installPrintBar, printPaperFromAddress, printSheetParam, runPrintWindow, waitForSheetReady } from './printPage';
export { printSheet } from './printCommand';

const roads = () => import('./roads');

/** EXPORT HTML: the save dialog, then the sheet written there; null when cancelled. */
export async function exportSheetHtml(pkg: ShowPackage, options?: Partial<ExportOptions> | null): Promise<string | null> {
  return (await roads()).exportSheetHtml(pkg, options);
}

/** PRINT: the sheet to the temporary folder and a print window that prints it. */
export async function printPackage(pkg: ShowPackage, options?: Partial<ExportOptions> | null): Promise<void> {
  return (await roads()).printPackage(pkg, options);
}
