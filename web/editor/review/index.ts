// The review of a document merge or a console import, run by the editor screen.
export {
  reviewStore,
  startDocumentMerge,
  startConsoleReview,
  settleConsoleGroups,
  consoleReviewSections,
  openReviewSection,
  openSectionChooser,
  pickPair,
  pickAll,
  applyReviewSection,
  endReview,
  reviewPropsFor,
  reviewPairs,
  type ReviewState,
  type MergeReviewProps,
  type SectionSets,
  type SettledGroups,
} from './flow';
export { writeEdit } from './writeEdit';
export { MergeSectionChooser, MergePairsList, type MergeSectionKey } from '../../import';
