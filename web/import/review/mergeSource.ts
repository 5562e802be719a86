import type { ShowPackage } from '../../document';
import type { ApplyImportResult, MergeReport } from '../merge';
import type { ParsedImport } from '../readers';

/** What is being merged: another document, or a console export under review (whose groups come later). */
export interface MergeSource {
  incoming: ShowPackage;
  report: MergeReport | ApplyImportResult['report'];
  name: string;
  sameShow: boolean;
  console?: { parsed: ParsedImport };
}
