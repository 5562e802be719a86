import { adoptSnapshot, otherShowNotice, restoreAutosave, writeAutosave, type AutosavePeek } from '../frame/files/autosave';
import { failureText, MISSING_PHOTOS_TITLE } from '../frame/files/documentTexts';
import { baseName } from '../frame/files/paths';
import { documentStore } from '../frame/store/documentStore';

const two = (n: number) => String(n).padStart(2, '0');

/** "dd.mm hh:mm" in local time, "—" for a text that is not a date. */
export function formatSnapshotTime(at: unknown): string {
  const d = typeof at === 'string' || typeof at === 'number' ? new Date(at) : new Date(NaN);
  if (Number.isNaN(d.getTime())) return '—';
  return `${two(d.getDate())}.${two(d.getMonth() + 1)} ${two(d.getHours())}:${two(d.getMinutes())}`;
}

export function restoreHead(peek: AutosavePeek): string {
  return `UNSAVED WORK FROM ${formatSnapshotTime(peek.at)}`;
}

export function restoreSubLine(peek: AutosavePeek): string {
  const title = typeof peek.title === 'string' ? peek.title : '';
  const path = typeof peek.filePath === 'string' ? peek.filePath : '';
  const name = title !== '' ? title : path !== '' ? baseName(path) : 'UNTITLED';
  const suffix =
    path === '' ? ' · text only, never saved to a file' : peek.savedFileUnreadable ? ' · the saved file cannot be read' : ' · photos will be taken from the saved file';
  return `${name.toUpperCase()}${suffix}`;
}

const photosText = (n: number) => (n === 1 ? '1 PHOTO' : `${n} PHOTOS`);

/** The photos a restore cannot bring back, said before RESTORE; null when it brings back every one. */
export function restoreMissingLine(peek: AutosavePeek): string | null {
  const path = typeof peek.filePath === 'string' ? peek.filePath : '';
  if (path === '' || peek.missingPhotos <= 0) return null;
  const n = peek.missingPhotos;
  if (peek.savedFileUnreadable) return `${n === peek.photos && n > 1 ? 'ALL ' : ''}${photosText(n)} WILL BE MISSING: THE FILE IS GONE OR CANNOT BE READ`;
  return `${photosText(n)} ADDED AFTER THE LAST SAVE WILL BE MISSING`;
}

const noticeText = (n: number) =>
  `${n === 1 ? '1 photo' : `${n} photos`} of the unsaved work could not be brought back from the saved file. The show was restored without ${n === 1 ? 'it' : 'them'}.`;

/**
 * RESTORE: the snapshot becomes the open document, marked changed. The
 * snapshot is written again from the restored document rather than deleted:
 * until the first save it is the only copy of that work, and a crash in the
 * next autosave interval must still offer it.
 */
export async function restoreUnsavedWork(which?: AutosavePeek): Promise<void> {
  try {
    const restored = await restoreAutosave(which);
    if (!restored) return;
    documentStore.getState().setDocument(restored.pkg, restored.filePath, true);
    // A file that now holds another show explains every photo it could not give back.
    if (restored.fileHoldsOtherShow && restored.filePath) documentStore.getState().setNotice(otherShowNotice(restored.filePath));
    else if (restored.photosMissing > 0) documentStore.getState().setNotice({ title: MISSING_PHOTOS_TITLE, text: noticeText(restored.photosMissing) });
    // The restored snapshot becomes this program's own: rewritten in place, not copied.
    await adoptSnapshot(restored);
    await writeAutosave(restored.pkg, restored.filePath);
  } catch (e) {
    documentStore.getState().setError(failureText(e));
  }
}
