export {
  confirmDiscard,
  newDocument,
  openDocument,
  openDocumentViaDialog,
  saveDocument,
  documentErrorText,
  newerFormatNotice,
} from './documentCommands';
export { DAMAGED_PACKAGE_TEXT, MISSING_PHOTOS_TITLE, missingPhotosText, openNotice, saveFileNameFor } from './documentTexts';
export {
  pickDocumentToOpen,
  readDocumentFile,
  pickDocumentSavePath,
  writeDocumentFile,
  defaultSaveFolder,
  defaultSavePath,
  rememberSaveFolder,
  pickImageFile,
  readClipboardPicture,
  readFileBytes,
  DOCUMENT_FILE_FILTERS,
  IMAGE_FILE_FILTERS,
  DOCUMENTS_SUBFOLDER,
  type FileFilter,
} from './documentFiles';
export {
  writeAutosave,
  peekAutosave,
  restoreAutosave,
  clearAutosave,
  autosavePath,
  photoByteSize,
  AUTOSAVE_INTERVAL_MS,
  type AutosavePeek,
  type AutosaveSnapshot,
  type RestoredSnapshot,
} from './autosave';
export { autosaveIfChanged } from './autosaveTrigger';
export { fileOperationRunning } from './fileOps';
export { hasDemoShow, demoShowName, loadDemoShow, openDemoShow, DEMO_DOCUMENTS } from './demoDocument';
export {
  baseName,
  folderOf,
  isWindowsPath,
  isDocumentPath,
  isPhotoPath,
  DOCUMENT_FILTER_EXTENSIONS,
  PHOTO_DROP_EXTENSIONS,
} from './paths';
export { registerPhotoDropTarget, routeDroppedPhotos } from './photoDrop';
export { backupPathFor, cutToBytes, failureNaming, fitFileName, NAME_MAX_BYTES, temporaryPathFor } from './fileNames';
