// Editor screens: the editor with its five tabs, the entity table and the column sets of the four lists.
export { EditorScreen, chromeSignature } from './EditorScreen';
export { makeShowTabShadowsAhead } from './showTab';
export { EntityTable, type EntityTableProps, type RevealRequest, type PruneRule } from './EntityTable';
export type { MergeReviewProps, ReviewState } from './review';
export { LockedShowDialog, releasedLine } from './LockedShowDialog';
export {
  editorTabs,
  editorTabCount,
  fixtureSortFields,
  presetSortFields,
  groupSortFields,
  cueSortFields,
  fixtureSearchFields,
  presetSearchFields,
  groupSearchFields,
  cueSearchFields,
  type EditorTab,
  type EntityLabel,
  type ListTab,
  type SortField,
} from './tabs/tabs';
export {
  fixtureColumns,
  fixtureTiles,
  fixtureDuplicateRule,
  barTracks,
  whenNotBlank,
  dotSuffix,
  PlaceholderWord,
  GelCellView,
  GoboCellView,
  GoboPreviewView,
  CELL_SWATCH_SIZE,
} from './columns/fixtureColumns';
export { presetColumns, presetTiles, presetDuplicateRule, groupColumns, groupTiles, groupDuplicateRule } from './columns/presetGroupColumns';
export {
  cueColumns,
  cueTiles,
  cueDuplicateRule,
  cueNumberLabel,
  cueTimeFontSize,
  CueActionView,
  CueTimeView,
  CUE_TIME_GRID_FONT_SIZE,
  CUE_TIME_FIT_WIDTH,
} from './columns/cueColumns';
export { PhotoCell } from './PhotoCell';
