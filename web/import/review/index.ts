// Merge review views: the section chooser, the pairs of one section, show cards and summary tiles.
export { mergeSections, groupsMergeSection, type MergeSectionInfo, type MergeSectionKey } from './sections';
export type { MergeSource } from './mergeSource';
export { reportSection, type MergeSectionRows, type ReviewReport } from './reportSection';
export { SummaryTile, type SummaryTileProps, type SummaryHalf } from './SummaryTile';
export { MergeShowCard, showCountsLine, type MergeShowCardProps } from './MergeShowCard';
export { MergeSectionChooser, chooserSections, groupsWaitForFixtures, type MergeSectionChooserProps } from './MergeSectionChooser';
export { pairKeyLabel } from './pairKeyLabel';
export { MergePairsList, pairLayout, type MergePairsListProps } from './MergePairsList';
export { MergePairRow, cellDiffers, PAIR_PHOTO_KEY, type MergePairRowProps } from './MergePairRow';
export { MergePairThumb, type MergePairThumbProps } from './MergePairThumb';
export { unshownChanges, fieldLabel } from './unshownChanges';
