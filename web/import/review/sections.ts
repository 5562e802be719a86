// The sections a merge walks, in table order.
export type MergeSectionKey = 'fixtures' | 'presets' | 'cues' | 'groups';

export interface MergeSectionInfo {
  key: MergeSectionKey;
  label: string;
  entity: string;
  keyWord: string;
}

export const mergeSections: readonly MergeSectionInfo[] = [
  { key: 'fixtures', label: 'FIXTURES', entity: 'FIXTURE', keyWord: 'CHANNEL' },
  { key: 'presets', label: 'PRESETS', entity: 'PRESET', keyWord: 'PRESET' },
  { key: 'cues', label: 'CUES', entity: 'CUE', keyWord: 'CUE' },
];

export const groupsMergeSection: MergeSectionInfo = { key: 'groups', label: 'GROUPS', entity: 'GROUP', keyWord: 'GROUP' };
