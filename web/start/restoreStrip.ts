import { adoptSnapshot, otherShowNotice, restoreAutosave, writeAutosave, type AutosavePeek } from '../frame/files/autosave';
import { failureText } from '../frame/files/documentTexts';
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
  const suffix = path !== '' ? ' · photos will be taken from the saved file' : ' · text only, never saved to a file';
  return `${name.toUpperCase()}${suffix}`;
}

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
    documentStore.getState().setDocument(restored.pkg, restored.filePath);
    documentStore.setState({ dirty: true });
    if (restored.fileHoldsOtherShow && restored.filePath) documentStore.getState().setNotice(otherShowNotice(restored.filePath));
    // The restored snapshot becomes this program's own: rewritten in place, not copied.
    await adoptSnapshot(restored);
    await writeAutosave(restored.pkg, restored.filePath);
  } catch (e) {
    documentStore.getState().setError(failureText(e));
  }
}
