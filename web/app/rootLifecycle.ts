import { getStartupFile, onCloseRequested, onFileDrag, windowDestroy, type Unlisten } from '../host';
import { autosaveIfChanged } from '../frame/files/autosaveTrigger';
import { AUTOSAVE_INTERVAL_MS, autosaveFailingNotice, autosaveSettled, onAutosaveFailing } from '../frame/files/autosave';
import { confirmDiscard, openDocument, openDocumentViaDialog, saveDocument } from '../frame/files/documentCommands';
import { fileOperationRunning } from '../frame/files/fileOps';
import { isDocumentPath } from '../frame/files/paths';
import { routeDroppedPhotos } from '../frame/files/photoDrop';
import { applyTheme, readTheme } from '../frame/prefs/theme';
import { uiPrefsStore } from '../frame/prefs/uiPrefsStore';
import { loadIdentity } from '../frame/settings/identity';
import { onSettingsSetAside, settingsSetAsideNotice } from '../frame/settings/settingsFile';
import { documentStore } from '../frame/store/documentStore';
import { commitOpenEdits } from '../frame/store/openEdit';
import { AUTOSAVE_BLUR_SPACING_MS, focusLossAutosave, startAutosaveTimer } from './autosaveTriggers';
import { handleCloseRequest } from './closeGuard';
import { handleFileDrag } from './dropRouting';
import { installFieldHistory, installShortcuts } from '../frame/keys';

export interface RootLifecycleOptions {
  setDropActive(active: boolean): void;
  /** The page window whose focus, keys and wheel the root watches. */
  target?: Window;
  now?: () => number;
}

/**
 * A host listener that can be dropped before the host has registered it; it
 * is then removed as soon as the registration completes.
 */
function hostListener(registration: Promise<Unlisten>): () => void {
  let dropped = false;
  let unlisten: Unlisten | null = null;
  registration.then(
    (u) => {
      if (dropped) void u().catch(() => undefined);
      else unlisten = u;
    },
    () => undefined,
  );
  return () => {
    dropped = true;
    if (unlisten) void unlisten().catch(() => undefined);
  };
}

async function openStartupFile(): Promise<void> {
  let path: string | null;
  try {
    path = await getStartupFile();
  } catch {
    return;
  }
  if (path !== null && isDocumentPath(path)) await openDocument(path);
}

/**
 * The start-up steps of the application root, in their order; the returned
 * function undoes the lasting ones (timer, drop and close listeners, focus,
 * keys and wheel). The window title is kept by the view itself.
 */
export function startRootLifecycle(options: RootLifecycleOptions): () => void {
  const target = options.target ?? window;
  const now = options.now ?? (() => Date.now());

  applyTheme(readTheme());
  const stopSetAside = onSettingsSetAside((s) => documentStore.getState().setNotice(settingsSetAsideNotice(s)));
  const stopFailing = onAutosaveFailing((reason) => documentStore.getState().setNotice(autosaveFailingNotice(reason)));
  void loadIdentity();
  const stopTimer = startAutosaveTimer(autosaveIfChanged, AUTOSAVE_INTERVAL_MS);
  void openStartupFile();

  const stopDrops = hostListener(
    onFileDrag((event) =>
      handleFileDrag(event, {
        setDropActive: options.setDropActive,
        routePhotos: routeDroppedPhotos,
        openDocument: (path) => void openDocument(path),
      }),
    ),
  );

  const stopCloseGuard = hostListener(
    onCloseRequested(() => {
      void handleCloseRequest({
        commitOpenEdits,
        isDirty: () => documentStore.getState().dirty,
        confirmDiscard,
        snapshotSettled: autosaveSettled,
        destroyWindow: () => windowDestroy(),
      });
    }),
  );

  const onFocusLost = focusLossAutosave(autosaveIfChanged, now, AUTOSAVE_BLUR_SPACING_MS);
  const onBlur = (e: Event) => {
    // Fields losing focus send blur too, but only in the capture phase.
    if (e.target === target) onFocusLost();
  };
  target.addEventListener('blur', onBlur);

  const fields = installFieldHistory(target);
  const stopShortcuts = installShortcuts(target, {
    open: () => void openDocumentViaDialog(),
    save: (saveAs) => void saveDocument(saveAs),
    undo: () => documentStore.getState().undo(),
    redo: () => documentStore.getState().redo(),
    zoom: (direction) => uiPrefsStore.getState().zoomActive(direction),
    fileOperationRunning,
  }, fields);

  return () => {
    stopSetAside();
    stopFailing();
    stopTimer();
    stopDrops();
    stopCloseGuard();
    target.removeEventListener('blur', onBlur);
    stopShortcuts();
    fields.stop();
  };
}
