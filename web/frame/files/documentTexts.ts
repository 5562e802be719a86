import type { ShowPackage } from '../deps/model';
import { DAMAGED_PREFIX, recordLabel, type MissingPhoto } from '../deps/packing';
import type { Notice } from '../store/types';
import { fitFileName } from './fileNames';
import { baseName } from './paths';

const DAMAGED_LEAD = 'The file is corrupted or is not a Tessary package';

export const DAMAGED_PACKAGE_TEXT = `${DAMAGED_LEAD} (required data missing).`;

export const newerFormatNotice: Notice = {
  title: 'Made in a newer version',
  text: 'This file was made in a newer version of QUORVANE. You can read it, but some of its data is not shown here and will be lost if you save. Update the app to keep it.',
};

/** The text of any failure: an error's message, else the value as text. */
export function failureText(failure: unknown): string {
  if (failure instanceof Error && failure.message) return failure.message;
  if (failure && typeof failure === 'object' && typeof (failure as { message?: unknown }).message === 'string') {
    const m = (failure as { message: string }).message;
    if (m) return m;
  }
  return String(failure);
}

/**
 * User-facing text of a failed open or save. A package without its required
 * entries reads as damaged; so does one the reader found broken, followed by
 * what the reader found.
 */
export function documentErrorText(failure: unknown): string {
  const text = failureText(failure);
  if (/\bmissing (show|fixtures|presets)\.json/i.test(text)) return DAMAGED_PACKAGE_TEXT;
  if (text.startsWith(DAMAGED_PREFIX)) {
    const detail = text.slice(DAMAGED_PREFIX.length).trim();
    return detail ? `${DAMAGED_LEAD}: ${detail}` : `${DAMAGED_LEAD}.`;
  }
  return text;
}

/** Records named in full in the missing-photos notice; the rest are counted. */
const NAMED_RECORDS = 3;

function recordOf(pkg: ShowPackage | null, m: MissingPhoto): unknown {
  if (!pkg) return undefined;
  return m.section === 'show' ? pkg.show : (pkg[m.section] as unknown[] | undefined)?.[m.index];
}

function joinNames(names: string[]): string {
  return names.length < 2 ? names.join('') : `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`;
}

/**
 * What the user is told when an opened file lists photos it lacks (or holds
 * damaged): how many, and which records, the first few by name.
 */
export function missingPhotosText(missing: readonly MissingPhoto[], pkg: ShowPackage | null): string {
  const n = missing.length;
  const labels: string[] = [];
  for (const m of missing) {
    const label = recordLabel(m.section, m.index, recordOf(pkg, m));
    if (!labels.includes(label)) labels.push(label);
  }
  const named = labels.slice(0, NAMED_RECORDS);
  const more = labels.length - named.length;
  if (more > 0) named.push(`${more} more record${more === 1 ? '' : 's'}`);
  const damaged = missing.filter((m) => m.damage !== undefined).length;
  const state = damaged === 0 ? 'missing from it' : damaged === n ? 'damaged' : 'missing or damaged';
  const one = n === 1;
  return (
    `${n} photo${one ? '' : 's'} listed in this file ${one ? 'is' : 'are'} ${state}: ${joinNames(named)}. ` +
    `The show opened without ${one ? 'it' : 'them'}.`
  );
}

export const MISSING_PHOTOS_TITLE = 'Photos missing';

/**
 * The notice after an open: the newer-format notice, the missing-photos
 * notice, both in one card, or none.
 */
export function openNotice(newer: boolean, missing: readonly MissingPhoto[], pkg: ShowPackage | null): Notice | null {
  const photos = missing.length > 0 ? missingPhotosText(missing, pkg) : null;
  if (newer) return photos ? { title: newerFormatNotice.title, text: `${newerFormatNotice.text} ${photos}` } : newerFormatNotice;
  return photos ? { title: MISSING_PHOTOS_TITLE, text: photos } : null;
}

/**
 * File name proposed by the save dialog: the title (not trimmed) with unsafe
 * runs replaced by "_", cut at a whole character where the name would not fit
 * on a disk.
 */
export function saveFileNameFor(title: unknown): string {
  const t = typeof title === 'string' && title !== '' ? title : 'show';
  return fitFileName(t.replace(/[\\/:*?"<>|]+/g, '_'), '.tessary');
}

/**
 * Why SAVE ANYWAY wrote nothing: the file on disk holds work this program
 * never saw, and its backup, the only other copy of that work, could not be
 * made.
 */
export function unseenWorkNotBackedUpText(path: string, backupPath: string, reason: string): string {
  return (
    `Nothing was saved: ${baseName(path)} was changed on disk after this window opened or saved it, and its backup ` +
    `${baseName(backupPath)} could not be made (${reason}), so saving over it would lose those changes. ` +
    'Use SAVE AS to save this window\'s version under another name.'
  );
}
