// The records the program makes from nothing: the document of NEW and the
// empty rows that ADD and the console readers start from.
import { EMPTY_FAVORITES, EMPTY_HISTORY, FORMAT_VERSION, NEW_DOCUMENT_APP_STAMP } from './constants';
import { makeId } from './ids';
import { normalizeNumberKey } from './keys';
import { makeMeta } from './meta';
import { normalizePackage } from './package';
import { emptyPhotoSlots } from './photos';
import type { Cue, Fixture, Group, MarksSlot, Preset, ShowPackage } from './types';

/** The empty document of NEW: a new show id, revision 0, no rows. */
export function createNewDocument(): ShowPackage {
  return normalizePackage({
    version: FORMAT_VERSION,
    meta: makeMeta({ app: NEW_DOCUMENT_APP_STAMP }),
    history: EMPTY_HISTORY,
    show: { title: '', photos: emptyPhotoSlots() },
    fixtures: [],
    presets: [],
    cues: [],
    favorites: EMPTY_FAVORITES,
  });
}

/** A row as made before the normaliser or the merge gives it an id and its marks slots. */
export type NewRow<T extends { id: string; photoMarks: MarksSlot[] }> = Omit<T, 'id' | 'photoMarks'> & {
  id?: string;
  photoMarks?: MarksSlot[];
};
export type PresetRow = NewRow<Preset>;
export type CueRow = NewRow<Cue>;

/** A new fixture: the keys the table does not fill stay absent until the package is next normalised. */
export function emptyFixtureRow(): Fixture {
  return {
    id: makeId('fx'),
    channel: '',
    dmx: '',
    type: '',
    name: '',
    brand: '',
    position: '',
    gel: '',
    focus: '',
    notes: '',
    photos: emptyPhotoSlots(),
  } as unknown as Fixture;
}

/** A new preset row, made alike by the editor's ADD and the console readers. */
export function emptyPresetRow(): PresetRow {
  return { number: '', name: '', description: '', notes: '', photos: emptyPhotoSlots() };
}

/** A new cue row, made alike by the editor's ADD and the console readers. */
export function emptyCueRow(): CueRow {
  return { number: '', action: '', time: '', notes: '', photos: emptyPhotoSlots() };
}

/** A new group numbered one above the largest whole group number. */
export function newGroupRow(groups: readonly unknown[] | null | undefined): Group {
  let top = 0;
  for (const g of Array.isArray(groups) ? groups : []) {
    const v = g !== null && typeof g === 'object' ? (g as { number?: unknown }).number : undefined;
    const n = Number(normalizeNumberKey(typeof v === 'string' ? v : typeof v === 'number' ? String(v) : ''));
    const whole = Number.isFinite(n) ? Math.floor(n) : 0;
    if (whole > top) top = whole;
  }
  return {
    id: makeId('grp'),
    number: String(top + 1),
    name: '',
    description: '',
    notes: '',
    members: [],
    photos: emptyPhotoSlots(),
    photoMarks: emptyPhotoSlots(),
  } as Group;
}
