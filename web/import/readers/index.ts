// Console export readers: pure, no React, no host. DOMParser and timers are their only platform objects.
export type * from './types';
export { EOS_MAPPED_FIELDS } from './types';
export { ConsoleReadError, errorLine, nextTurn, turnsEvery, TURN_BUDGET_MS, runSteps, runStepsInTurns } from './errors';
export { CHANNEL_LIST_WALK_LIMIT, expandChannelList } from './channelList';
export { parseCsv, walkCsv, walkCsvChunked, walkCsvPieces, CsvPieces, CSV_CHUNK, CSV_ROW_LIMIT, CSV_CELL_LIMIT, CSV_ROW_CELLS, type CsvRowSink } from './csv';
export { MAX_DMX_UNIVERSE, MAX_ABSOLUTE_DMX, eosAddress, refusedAddressesText } from './consoleAddress';
export { readEosSections, readEosSectionsChunked, readEosSectionsPieces, EOS_READ_SECTIONS } from './eosSections';
export {
  readEosExport,
  readEosExportChunked,
  eosCell,
  eosColumnStats,
  defaultEosMapping,
  readEosRows,
  buildEosImport,
  eosShowTitle,
  formatEosCueTime,
  eosSeconds,
  tidyEosText,
  eosChannelText,
  detectMangledText,
  isFullyMangled,
  mangledLabelsNotice,
  cueListsLine,
  type EosCueList,
  type EosStats,
  type EosRows,
  type EosCueTimes,
  type MangledKind,
  type MangledLabelsNotice,
} from './eos';
export {
  parseMa2Patch,
  parseMa2PatchInTurns,
  parseMa2Sequence,
  isMa2GroupExport,
  parseMa2Groups,
  parseMa2GroupsInTurns,
  hasMa2Root,
  ma2FileKind,
  ma2CueNumber,
  MA2_CUES_PER_TURN,
  type Ma2PatchResult,
  type Ma2SequenceResult,
  type Ma2GroupsResult,
} from './ma2';
export { parseXmlText } from './xml';
export { exportEncoding, declaredEncoding, unknownEncodingText, undecodableText, DECLARATION_REACH, type ExportEncoding } from './encoding';
export {
  isEosExport,
  isFastFocusPiece,
  parseConsoleExport,
  parseConsoleExportPieces,
  remapEosColumns,
  narrowImport,
  importSectionOnly,
  importGroupsOnly,
  FAST_FOCUS_TEXT,
  UNKNOWN_EXPORT_TEXT,
  ALL_GROUPS_EMPTY_TEXT,
  UTF16_TEXT,
  looksLikeUtf16,
  ma2OtherKindText,
  ma3Text,
  ma3DataVersion,
  usittAsciiText,
  usittAsciiConsole,
  type ImportSectionKey,
} from './consoleExport';
export {
  splitHighlights,
  maMacroLines,
  ma3ExportLines,
  buildMaExportGuide,
  buildEosExportGuide,
  ENCODING_HINT_WORDS,
  MA_EXPORT_FILES,
  type ExportGuide,
  type GuideLine,
  type GuideLineKind,
  type HighlightRun,
  type MaGuidePart,
} from './guides';
