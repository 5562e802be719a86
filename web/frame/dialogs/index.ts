export { ChoiceDialog, type ChoiceDialogProps, type DialogChoice } from './ChoiceDialog';
export { choiceDialogStyles } from './choiceDialogStyles';
export { UnsavedChangesDialog, UNSAVED_CHANGES_NOTE } from './UnsavedChangesDialog';
export { RootOverlays, BusyOverlay, ErrorBox, NoticeBox } from './RootOverlays';
export { rootOverlayStyles } from './rootOverlayStyles';
export { DiskChangedDialog, diskChangedNote } from './DiskChangedDialog';
