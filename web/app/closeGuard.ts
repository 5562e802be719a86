export interface CloseGuardDeps {
  /** Stores typed text not yet committed, before the unsaved flag is read. */
  commitOpenEdits?(): void;
  isDirty(): boolean;
  /** Puts the changes aside and asks; true when the document may go. */
  confirmDiscard(): Promise<boolean>;
  /** Completes when the snapshot writes and removals in flight have ended. */
  snapshotSettled(): Promise<void>;
  destroyWindow(): Promise<void>;
}

/** The user asked to close the window: close at once when nothing is unsaved, else only after the question allows it. */
export async function handleCloseRequest(deps: CloseGuardDeps): Promise<void> {
  deps.commitOpenEdits?.();
  if (deps.isDirty() && !(await deps.confirmDiscard())) return;
  // A save just made starts the removal of the snapshot; the window must not
  // go (taking the page with it) before that removal, or a write still in
  // flight, has reached the disk, or the next start offers the saved work back.
  await deps.snapshotSettled();
  try {
    await deps.destroyWindow();
  } catch {
    // the window stays; the user can ask again
  }
}
