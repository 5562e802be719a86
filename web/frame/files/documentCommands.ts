import { createNewDocument, type ShowPackage } from '../deps/model';
import { documentGeneration, documentStore } from '../store/documentStore';
import { holdBusyCard } from '../store/busyCardHold';
import { unsavedPromptStore } from '../store/unsavedPromptStore';
import { diskChangePromptStore } from '../store/diskChangePromptStore';
import { commitOpenEdits } from '../store/openEdit';
import { resolveRecentPath } from '../settings/recentFiles';
import { clearAutosave, releaseAutosave, writeAutosave } from './autosave';
import { changedOnDisk, pickDocumentSavePath, pickDocumentToOpen, readDocumentFile, startPackingWorker, writeDocumentFile } from './documentFiles';
import { documentErrorText, newerFormatNotice, openNotice, saveFileNameFor } from './documentTexts';
import type { MissingPhoto } from '../deps/packing';
import { afterRunning, exclusive, unlockedWhile } from './fileOps';
import { baseName } from './paths';

export { documentErrorText, newerFormatNotice };

const store = () => documentStore.getState();


async function pickTarget(pkg: ShowPackage): Promise<string | null> {
  try {
    return await pickDocumentSavePath(saveFileNameFor(pkg.show?.title));
  } catch {
    return null;
  }
}

/** Whether the file changed on disk since this program read or wrote it; a failing test counts as unchanged. */
async function changedSinceSeen(path: string): Promise<boolean> {
  try {
    return await changedOnDisk(path);
  } catch {
    return false;
  }
}

async function save(saveAs: boolean): Promise<void> {
  const { pkg, filePath } = store();
  if (!pkg) return;
  // Started while the disk is asked and any question is answered.
  startPackingWorker();
  const generation = documentGeneration();
  let target = filePath;
  if (saveAs || !target) {
    target = await pickTarget(pkg);
    if (!target) return;
  }
  // Another window (or program) saved over the file since this one saw it:
  // writing now would replace that work unseen, so the user chooses.
  let backupAgain = false;
  if (await changedSinceSeen(target)) {
    const answer = await diskChangePromptStore.getState().ask(baseName(target));
    if (answer === 'cancel') return;
    if (answer === 'saveAs') {
      const chosen = await pickTarget(pkg);
      if (!chosen) return;
      backupAgain = chosen === target;
      target = chosen;
    } else backupAgain = true;
  }
  const label = `Saving ${baseName(target)}…`;
  const showCard = holdBusyCard();
  store().setBusy({ label, percent: 0 });
  store().setError(null);
  try {
    // A build reports once per photo, and each figure redraws the window:
    // the busy card takes a new one at most every 100 ms.
    let shown = 0;
    let shownAt = performance.now();
    await writeDocumentFile(target, pkg, (percent) => {
      const now = performance.now();
      if (percent === shown || (now - shownAt < 100 && percent < 100)) return;
      shown = percent;
      shownAt = now;
      store().setBusy({ label, percent });
    }, showCard, backupAgain);
    // The file holds the work now: its snapshot goes.
    if (store().markSaved(target, { pkg, generation })) void clearAutosave();
  } catch (e) {
    store().setError(documentErrorText(e));
  } finally {
    store().setBusy(null);
    showCard();
  }
}

/**
 * True when the open document may be replaced or closed. A changed document
 * is put aside in the snapshot first, then the question is asked.
 */
async function confirm(insideFileOperation: boolean): Promise<boolean> {
  const { dirty, pkg, filePath } = store();
  if (!dirty) return true;
  if (pkg) await writeAutosave(pkg, filePath);
  const answer = await unlockedWhile(() => unsavedPromptStore.getState().ask());
  if (answer === 'cancel') return false;
  if (answer === 'discard') {
    // The work put aside stays for the start screen: the next document's snapshots go elsewhere.
    releaseAutosave();
    return true;
  }
  if (answer === 'save') {
    const saveIfChanged = async () => (store().dirty ? save(false) : undefined);
    if (insideFileOperation) await saveIfChanged();
    else await afterRunning(saveIfChanged);
    return !store().dirty;
  }
  return true;
}

export function confirmDiscard(): Promise<boolean> {
  commitOpenEdits();
  return confirm(false);
}

/** For the other document commands of this subsystem (the demo), inside their own file operation. */
export const confirmDiscardInsideFileOperation = (): Promise<boolean> => {
  commitOpenEdits();
  return confirm(true);
};

// Each command stores an open cell edit at once, before it waits for a running operation.
export function newDocument(): Promise<void> {
  commitOpenEdits();
  return exclusive(async () => {
    if (!(await confirm(true))) return;
    store().setDocument(createNewDocument(), null);
  });
}

async function open(path: string): Promise<void> {
  if (!(await confirm(true))) return;
  const resolved = await resolveRecentPath(path);
  const label = `Opening ${baseName(resolved)}…`;
  store().setBusy({ label, percent: 0 });
  store().setError(null);
  let newer = false;
  let missing: MissingPhoto[] = [];
  try {
    // A figure per photo read: the busy line is drawn again only when it changes.
    let shown = 0;
    const pkg = await readDocumentFile(
      resolved,
      (percent) => {
        if (percent === shown) return;
        shown = percent;
        store().setBusy({ label, percent });
      },
      () => {
        newer = true;
      },
      (m) => {
        missing = m;
      },
    );
    store().setDocument(pkg, resolved);
    const notice = openNotice(newer, missing, pkg);
    if (notice) store().setNotice(notice);
  } catch (e) {
    store().setError(documentErrorText(e));
  } finally {
    store().setBusy(null);
  }
}

export function openDocument(path: string): Promise<void> {
  commitOpenEdits();
  return exclusive(() => open(path));
}

export function openDocumentViaDialog(): Promise<void> {
  commitOpenEdits();
  return exclusive(async () => {
    let path: string | null;
    try {
      path = await pickDocumentToOpen();
    } catch {
      return;
    }
    if (path) await open(path);
  });
}

export function saveDocument(saveAs = false): Promise<void> {
  commitOpenEdits();
  return exclusive(() => save(saveAs));
}
