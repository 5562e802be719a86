import { emptyPhotoSlots, type Cue, type MarksSlot, type Preset } from '../../document';

/** A row as made before the normaliser or the merge gives it an id and its marks slots. */
export type NewRow<T extends { id: string; photoMarks: MarksSlot[] }> = Omit<T, 'id' | 'photoMarks'> & {
  id?: string;
  photoMarks?: MarksSlot[];
};
export type PresetRow = NewRow<Preset>;
export type CueRow = NewRow<Cue>;

/** A new preset row, made alike by the editor's ADD and the console readers. */
export function emptyPresetRow(): PresetRow {
  return { number: '', name: '', description: '', notes: '', photos: emptyPhotoSlots() };
}

/** A new cue row, made alike by the editor's ADD and the console readers. */
export function emptyCueRow(): CueRow {
  return { number: '', action: '', time: '', notes: '', photos: emptyPhotoSlots() };
}
