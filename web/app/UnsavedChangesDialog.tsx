import { ChoiceDialog } from '../grid/dialogs/ChoiceDialog';
import { choiceDialogStyles as s } from '../grid/dialogs/choiceDialogStyles';
import { unsavedPromptStore } from '../frame/store/unsavedPromptStore';
import { autosaveFailure } from '../frame/files/autosave';

export const UNSAVED_CHANGES_NOTE =
  'This document has changes that are not written to disk. Unsaved work has just been put aside, so closing will not lose it — the start screen will offer to restore it next time.';

/** The note when the work could not be put aside just before the question. */
export function notPutAsideNote(reason: string): string {
  return `This document has changes that are not written to disk, and they could not be put aside (${reason}): closing without saving loses them.`;
}

/** The UNSAVED CHANGES question; shown by the application root while one is pending. */
export function UnsavedChangesDialog({ hasFile }: { hasFile: boolean }) {
  const answer = unsavedPromptStore((st) => st.answer);
  // The question follows the write of the snapshot: whether it worked is known by now.
  const failure = autosaveFailure();
  return (
    <ChoiceDialog
      head="UNSAVED CHANGES"
      choices={[
        { label: 'CANCEL', hint: 'stay in the document', tone: 'cancel', onPick: () => answer('cancel') },
        {
          label: 'CLOSE WITHOUT SAVING',
          hint: failure === null ? 'unsaved work stays recoverable' : 'the changes are lost',
          onPick: () => answer('discard'),
        },
        {
          label: 'SAVE',
          hint: hasFile ? 'write the file and close' : 'choose a file and close',
          tone: 'accent',
          onPick: () => answer('save'),
        },
      ]}
    >
      <p className="qvn-choice-note" style={s.note}>
        {failure === null ? UNSAVED_CHANGES_NOTE : notPutAsideNote(failure)}
      </p>
    </ChoiceDialog>
  );
}
