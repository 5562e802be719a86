export {
  documentStore,
  documentGeneration,
  editAuthor,
  heldLockedEdit,
  onHeldEditSettled,
  unreleasedSections,
  EDIT_APP_STAMP,
  UNDO_LIMIT,
  type DocumentState,
  type HeldEditListener,
  type PackageEdit,
  type SavedWrite,
} from './documentStore';
export { unsavedPromptStore, type UnsavedAnswer, type UnsavedPromptState } from './unsavedPromptStore';
export type { BusyStatus, LockedEditChoice, Notice } from './types';
export { commitOpenEdits, registerOpenEdit } from './openEdit';
export { busyCardHoldStore, holdBusyCard, BUSY_CARD_HOLD_MS } from './busyCardHold';
