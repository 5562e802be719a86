// The console import dialog and its pieces.
export { ConsoleImportDialog, LOCKED_NOTHING_IMPORTED, ImportSummaryTiles, RepeatedKeysLines, NotInFileLines, GroupSummaryNotes, SECTION_TONES, type ConsoleImportDialogProps } from './ConsoleImportDialog';
export { ColumnMappingTable, EOS_TARGET_FIELDS, NOT_IMPORTED, type EosTargetField } from './ColumnMappingTable';
export { HighlightedText } from './HighlightedText';
export { importTitle, newEmptyDocument, waitTwoFrames, IMPORT_KIND_LABELS, COPY_FEEDBACK_MS, type ImportStep, type ConsoleChoice } from './importModel';
