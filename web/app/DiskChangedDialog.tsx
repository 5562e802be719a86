import { ChoiceDialog } from '../grid/dialogs/ChoiceDialog';
import { choiceDialogStyles as s } from '../grid/dialogs/choiceDialogStyles';
import { diskChangePromptStore } from '../frame/store/diskChangePromptStore';

export function diskChangedNote(fileName: string): string {
  return `${fileName} was changed on disk after this window opened or saved it — perhaps by QUORVANE in another window. Saving here would replace those changes with this window's version.`;
}

/** The question before a save over a file that changed on disk; shown by the application root while one is pending. */
export function DiskChangedDialog({ fileName }: { fileName: string }) {
  const answer = diskChangePromptStore((st) => st.answer);
  return (
    <ChoiceDialog
      head="FILE CHANGED ON DISK"
      choices={[
        { label: 'CANCEL', hint: 'write nothing, keep editing', tone: 'cancel', onPick: () => answer('cancel') },
        { label: 'SAVE AS', hint: 'keep both: write to another file', tone: 'accent', onPick: () => answer('saveAs') },
        { label: 'SAVE ANYWAY', hint: 'replace it; the file on disk goes to .bak', onPick: () => answer('overwrite') },
      ]}
    >
      <p className="qvn-choice-note" style={s.note}>
        {diskChangedNote(fileName)}
      </p>
    </ChoiceDialog>
  );
}
