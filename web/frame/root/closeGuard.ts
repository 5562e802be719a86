export interface CloseGuardDeps {
  /** Stores typed text not yet committed, before the unsaved flag is read. */
  commitOpenEdits?(): void;
  isDirty(): boolean;
  /** Puts the changes aside and asks; true when the document may go. */
  confirmDiscard(): Promise<boolean>;
  destroyWindow(): Promise<void>;
}

/** The user asked to close the window: close at once when nothing is unsaved, else only after the question allows it. */
export async function handleCloseRequest(deps: CloseGuardDeps): Promise<void> {
  deps.commitOpenEdits?.();
  if (deps.isDirty() && !(await deps.confirmDiscard())) return;
  try {
    await deps.destroyWindow();
  } catch {
    // the window stays; the user can ask again
  }
}
