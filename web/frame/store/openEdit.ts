// A view with typed text not yet stored (an open cell editor) registers how to
// store it. The document commands and the close guard run these first, as a
// focus loss would, so the unsaved flag they read includes that text.
// The autosave timer never runs them: it must not take the focus from a field.

type OpenEditCommit = () => void;

const commits = new Set<OpenEditCommit>();

/** Registers a commit; the returned function removes it. */
export function registerOpenEdit(commit: OpenEditCommit): () => void {
  commits.add(commit);
  return () => {
    commits.delete(commit);
  };
}

/** Stores every open edit now. A failing view does not stop the others. */
export function commitOpenEdits(): void {
  for (const commit of [...commits]) {
    try {
      commit();
    } catch (e) {
      console.error('open edit commit failed', e);
    }
  }
}
