// What this subsystem takes from the document model, in one place.
export type { ShowPackage, PackageMeta, PackageHistory, HistorySection, Author, AppStamp, PhotoRef } from '../../document';
export {
  normalizePackage,
  makeMeta,
  touchMeta,
  releaseRevision,
  unlockMeta,
  recordHistory,
  changedSections,
  emptyPhotoSlots,
  EMPTY_HISTORY,
  EMPTY_FAVORITES,
  FORMAT_VERSION,
  EDIT_APP_STAMP,
  createNewDocument,
  isRecord,
  nestsDeeperThan,
} from '../../document';
