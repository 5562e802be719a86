export { emptyPresetRow, emptyCueRow, type NewRow, type PresetRow, type CueRow } from './emptyRows';
