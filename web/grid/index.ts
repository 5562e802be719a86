// Shared editing surface of the screens: tile grid, popups, dialogs, bars, hints and group cells.
export type {
  CellVariant,
  ChromeTab,
  ColumnDef,
  DragState,
  DuplicateAnswer,
  DuplicateRule,
  EditorChrome,
  EditorTab,
  EditTarget,
  EntityLabel,
  GridDragSource,
  GridRow,
  KeyTone,
  PendingDuplicate,
  PickerProps,
  PressDragOptions,
  SortField,
  SortSpec,
  SortState,
  TileCell,
  TileField,
  TileGridProps,
} from './types';

export { LAYERS } from './layers';
export { UPDATE_WORD, revisionLabel, formatDate, formatStamp, makeId } from './texts';

export {
  ROW_NUMBER_WIDTH,
  cellVariant,
  tileGridTracks,
  tileGridTemplate,
  tileTextStyle,
  tileRowStyles,
} from './layout/tileLayout';

export { PopupFrame, type PopupFrameProps } from './popup/PopupFrame';
export { usePopupZoom, type PopupZoom } from './popup/usePopupZoom';
export { popupStyles } from './popup/popupStyles';

export { GroupFixturesContext, OpenFixtureContext, MODIFIER_KEY_LABEL, modifierKeyLabel } from './groups/contexts';
