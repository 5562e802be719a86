// Typed page-side wrappers of every host command and own command. Later
// subsystems call only these; every failure arrives as one text.
export {
  currentWindowLabel,
  errorText,
  hostBridge,
  isInsideShell,
  NO_HOST_TEXT,
  resetHostBridge,
  setHostBridge,
  type HostBridge,
  type HostEventRecord,
} from './bridge';
export { HOST_COMMANDS, OWN_COMMANDS, type HostEventName } from './commands';
export {
  dirCreate,
  fileCopy,
  fileExists,
  fileBlockCrcs,
  BLOCK_CRC_BYTES,
  fileRead,
  fileReadRange,
  fileReadText,
  fileRemove,
  fileRename,
  fileSetAside,
  fileWrite,
  type FileStretch,
} from './files';
export { fileWriteFrom, isSourceFailure, type FilePiece, type WriteBody, type WriteSequel } from './files';
export { dialogOpenFile, dialogSaveFile, type FileFilter, type OpenDialogOptions } from './dialogs';
export { settingsGet, settingsOpen, settingsSet, type OpenedSettings, type SettingsHandle, type SettingsSetAside } from './settings';
export { folderPath, pathJoin, type FolderKind } from './paths';
export { linkOpen } from './links';
export {
  monitorList,
  monitorPrimary,
  webviewWindowOpen,
  windowDestroy,
  windowInnerSize,
  windowIsMaximized,
  windowIsMinimized,
  windowList,
  windowMaximize,
  windowOuterPosition,
  windowOuterSize,
  windowSetPosition,
  windowSetSize,
  windowSetTitle,
  type MonitorInfo,
  type PhysicalPosition,
  type PhysicalSize,
  type WebviewWindowOptions,
  type WindowTheme,
} from './windows';
export {
  listenHostEvent,
  onCloseRequested,
  onFileDrag,
  onWindowMoved,
  onWindowResized,
  subscribeHostEvent,
  type FileDropEvent,
  type HostSubscription,
  type Unlisten,
} from './events';
export {
  bookmarkCreate,
  bookmarkOpen,
  clipboardImage,
  getStartupFile,
  printPartCommand,
  printSheetCommand,
  viewPicture,
  type BookmarkOpenResult,
  type PrintPartArgs,
  type PrintSheetArgs,
  type ViewPicture,
} from './own';
