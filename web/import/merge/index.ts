// The merge engine: pure, no React, no host.
export { fixtureTypeKey } from '../../document';
export {
  bindGroupRefs,
  makeImportedGroup,
  remapGroupMembers,
  type BoundGroup,
  type GroupBindReport,
  type GroupBindResult,
  type RemapMode,
} from './groupBinding';
export {
  PIPE_JOINER,
  splitPipeList,
  unionPipeList,
  mergeRowLabel,
  repeatedKeysText,
  notInFileText,
  NOT_IN_FILE_NAMED,
  groupLabel,
  shortList,
  groupSummaryLines,
  type SectionStats,
  type ImportSummary,
} from './texts';
export {
  ensureUniqueId,
  sameRowFields,
  consolePairKey,
  mergeRows,
  mergeFixtureRows,
  mergePresetRows,
  mergeCueRows,
  mergeGroupRows,
  combineFixture,
  combinePreset,
  combineCue,
  combineGroup,
  type MergeMode,
  type MergePair,
  type MergeRow,
  type MergeRowsResult,
} from './rows';
export { applyConsoleImport, applyImport, consoleGroupsReport, type ApplyImportResult, type KeepMine, type SectionReport } from './apply';
export {
  findConflicts,
  buildMergeReport,
  mergeSection,
  mergeFavorites,
  mergeDocuments,
  type SectionMergeMode,
  type MergeReport,
  type DocumentMergeModes,
} from './documents';
