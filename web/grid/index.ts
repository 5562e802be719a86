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
  TileGridHandle,
  TileGridProps,
  TileGridRevealOptions,
} from './types';

export { LAYERS } from '../styles/layers';
export { isTabKey } from './keys';
export { lengthRefusal, pasteHandler, pasteLongText, useLengthGuard } from './longPaste';
export { createValueStore, type ValueSource, type ValueStore } from './valueStore';
export { UPDATE_WORD, revisionLabel, formatDate, formatStamp, makeId, hoverTitle, HOVER_TITLE_MAX_CHARS, drawnText, textRenderingFor, fieldMaxChars, keptNotice, keptText, splitLongText, LINE_MAX_CHARS, TEXT_MAX_CHARS } from './texts';

export {
  ROW_NUMBER_WIDTH,
  cellClass,
  cellVariant,
  tileGridTracks,
  tileGridTemplate,
  tileTextStyle,
  tileRowStyles,
} from './layout/tileLayout';

export { PopupFrame, type PopupFrameProps } from './popup/PopupFrame';
export { LayerHostContext } from './popup/TopLayer';
export { usePopupZoom, type PopupZoom } from './popup/usePopupZoom';
export { popupStyles } from './popup/popupStyles';

export { GroupFixturesContext, OpenFixtureContext, MODIFIER_KEY_LABEL, modifierKeyLabel } from './groups/contexts';

export { TileGrid } from './tileGrid/TileGrid';
export { makeBarShadowsAhead, makeListShadowsAhead } from './bars/listShadows';
export { makeTileAhead, tileMadeAhead, type TileAhead } from './tileGrid/tileAhead';
export { afterPicturesShown, noteListRoom } from './tileGrid/useRowWindow';
export { cellStyle } from './tileGrid/CellContent';
export {
  clickRowNumber,
  copyCell,
  gridDropTarget,
  isCellBlank,
  isCellDraggable,
  settableFields,
} from './tileGrid/gridLogic';
export { EDITOR_MIN_FONT } from './tileGrid/CellEditor';
export { PREVIEW_ZOOM } from './tileGrid/PickerPopup';
export { usePressDrag, PRESS_HOLD_MS, PRESS_SLOP, CLICK_EAT_MS, type PressDrag } from './drag/usePressDrag';
export { DragGhost, type DragGhostProps } from './drag/DragGhost';

export { ChoiceDialog, type ChoiceDialogProps, type DialogChoice } from './dialogs/ChoiceDialog';
export { choiceDialogStyles } from './dialogs/choiceDialogStyles';
export { DuplicateNumberDialog, type DuplicateNumberDialogProps } from './dialogs/DuplicateNumberDialog';
export { GroupHitDialog, type GroupHitDialogProps } from './dialogs/GroupHitDialog';
export { HistoryDialog, type HistoryDialogProps } from './dialogs/HistoryDialog';
export { WhoIsEditingDialog, type WhoIsEditingDialogProps } from './dialogs/WhoIsEditingDialog';

export { KEY_HEIGHT, SMALL_KEY_WIDTH, BAR_INSET, barFontSizes } from './bars/barConstants';
export { KeyButton, KeyStack, keyButtonStyle, type KeyButtonProps } from './bars/KeyButton';
export { SortMenu, nextSort, type SortMenuProps } from './bars/SortMenu';
export { TopBar, type TopBarProps } from './bars/TopBar';
export { SearchBar, type SearchBarProps } from './bars/SearchBar';
export { MergeBar, type MergeBarProps } from './bars/MergeBar';
export { BottomBar, type BottomBarProps } from './bars/BottomBar';

export { HintBar, splitHint, type HintBarProps } from './hints/HintBar';
export { DragDemo, type DragDemoProps } from './hints/DragDemo';

export {
  GroupMembersCell,
  GroupCountCell,
  GroupDescriptionCell,
  GroupMembersPreview,
  groupCountText,
  NO_MEMBERS_TEXT,
} from './groups/GroupCells';
