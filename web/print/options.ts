// The one record of choices that shapes a sheet, its defaults and normalisers,
// the section order, the papers and the paper of one print.
import type { SectionKey } from '../document';

export type SheetSectionFlags = Record<SectionKey, boolean>;

export type PageSize = 'A4' | 'Letter';
export type Orientation = 'landscape' | 'portrait';

export interface ExportOptions {
  sections: SheetSectionFlags;
  photos: boolean;
  pageSize: PageSize;
  orientation: Orientation;
}

/** The top-bar key that opened the export dialog. */
export type ExportAim = 'html' | 'print';

export interface SheetPaper {
  widthMm: number;
  heightMm: number;
  marginMm: number;
  label: string;
}

export const DEFAULT_EXPORT_OPTIONS: Readonly<ExportOptions> = Object.freeze({
  sections: Object.freeze({ cues: true, presets: true, groups: true, fixtures: true }),
  photos: true,
  pageSize: 'A4',
  orientation: 'landscape',
}) as Readonly<ExportOptions>;

export const sheetSections: readonly { key: SectionKey; label: string }[] = Object.freeze([
  { key: 'cues', label: 'CUES' },
  { key: 'presets', label: 'PRESETS' },
  { key: 'groups', label: 'GROUPS' },
  { key: 'fixtures', label: 'FIXTURES' },
]);

/** Width × height in portrait, millimetres. */
export const paperSizes: Readonly<Record<PageSize, { widthMm: number; heightMm: number }>> = Object.freeze({
  A4: Object.freeze({ widthMm: 210, heightMm: 297 }),
  Letter: Object.freeze({ widthMm: 216, heightMm: 279 }),
});

export const SHEET_MARGIN_MM = 12;

const recordOf = (value: unknown): Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};

export function normalizeSheetSections(value: unknown): SheetSectionFlags {
  const r = recordOf(value);
  const flag = (key: SectionKey) => (typeof r[key] === 'boolean' ? (r[key] as boolean) : true);
  return { cues: flag('cues'), presets: flag('presets'), groups: flag('groups'), fixtures: flag('fixtures') };
}

export function normalizeExportOptions(value: unknown): ExportOptions {
  const r = recordOf(value);
  return {
    sections: normalizeSheetSections(r.sections),
    photos: typeof r.photos === 'boolean' ? r.photos : true,
    pageSize: r.pageSize === 'A4' || r.pageSize === 'Letter' ? r.pageSize : 'A4',
    orientation: r.orientation === 'landscape' || r.orientation === 'portrait' ? r.orientation : 'landscape',
  };
}

export function sheetPaperFor(options?: Partial<ExportOptions> | null): SheetPaper {
  const pageSize = options?.pageSize ?? DEFAULT_EXPORT_OPTIONS.pageSize;
  const orientation = options?.orientation ?? DEFAULT_EXPORT_OPTIONS.orientation;
  const size = paperSizes[pageSize] ?? paperSizes.A4;
  const landscape = orientation === 'landscape';
  return {
    widthMm: landscape ? size.heightMm : size.widthMm,
    heightMm: landscape ? size.widthMm : size.heightMm,
    marginMm: SHEET_MARGIN_MM,
    label: `${pageSize} · ${orientation}`.toUpperCase(),
  };
}
