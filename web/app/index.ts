// The application root: page start-up, the root view and its crash screen,
// the overlays and questions over it, and the rules it runs by (title, drops,
// close guard, autosave triggers).
export { startPage } from './pageStartup';
export { AppRoot } from './AppRoot';
export { ErrorBoundary, CrashScreen, crashDetailsText, putAsideOnCrash, CRASH_HEADING, CRASH_NOTE, CRASH_NOTE_PUT_ASIDE } from './ErrorBoundary';
export { errorScreenStyles } from './errorScreenStyles';
export { windowTitleFor, documentTitleName, PRODUCT_TITLE } from './windowTitle';
export { handleFileDrag, type DropHandlers } from './dropRouting';
export { handleCloseRequest, type CloseGuardDeps } from './closeGuard';
export { AUTOSAVE_BLUR_SPACING_MS, focusLossAutosave, startAutosaveTimer } from './autosaveTriggers';
export { startRootLifecycle, type RootLifecycleOptions } from './rootLifecycle';
export { RootOverlays, BusyOverlay, ErrorBox, NoticeBox } from './RootOverlays';
export { rootOverlayStyles } from './rootOverlayStyles';
export { UnsavedChangesDialog, UNSAVED_CHANGES_NOTE } from './UnsavedChangesDialog';
export { DiskChangedDialog, diskChangedNote } from './DiskChangedDialog';
