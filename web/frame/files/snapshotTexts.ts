// What the window says of snapshots of unsaved work.
import { FORMAT_VERSION } from '../deps/model';
import { baseName } from './paths';
import type { SnapshotSetAside } from './snapshotReading';

/** What the window says of a damaged snapshot it set aside, in the words of the settings' notice. */
export function snapshotSetAsideNotice(s: SnapshotSetAside): { title: string; text: string } {
  return {
    title: 'Unsaved work set aside',
    text: `A snapshot of unsaved work could not be read (${s.reason}), so it cannot be offered for restore. The damaged file was kept as ${s.keptAs}.`,
  };
}

/** What the window says, once, when unsaved work cannot be put aside. */
export function autosaveFailingNotice(reason: string): { title: string; text: string } {
  return {
    title: 'Unsaved work is not being put aside',
    text: `QUORVANE cannot write its snapshot of unsaved work (${reason}), so a crash now would lose the changes since the last save. Save the show, or make room on the disk of the application data folder.`,
  };
}

export function restoreRefusalText(version: number): string {
  return `This unsaved work was made by a newer version of QUORVANE (data format ${version}, this one reads ${FORMAT_VERSION}). Update the app to restore it, or press DISCARD to drop it.`;
}

/** What the window says after restoring work whose file now holds another show. */
export function otherShowNotice(filePath: string): { title: string; text: string } {
  return {
    title: 'The file holds another show',
    text: `${baseName(filePath)} now holds another show, so the restored work took no photos from it. SAVE asks before it writes over that file.`,
  };
}
