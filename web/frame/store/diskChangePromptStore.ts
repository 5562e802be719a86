import { create } from 'zustand';

/** The answers of the question before a save over a file that changed on disk. */
export type DiskChangeAnswer = 'cancel' | 'saveAs' | 'overwrite';

export interface DiskChangePromptState {
  /** The file the pending question is about, or null when none is pending. */
  fileName: string | null;
  pending: ((answer: DiskChangeAnswer) => void) | null;
  /** Asks about the named file; a second question while one is open answers "cancel" at once. */
  ask: (fileName: string) => Promise<DiskChangeAnswer>;
  answer: (answer: DiskChangeAnswer) => void;
}

export const diskChangePromptStore = create<DiskChangePromptState>()((set, get) => ({
  fileName: null,
  pending: null,
  ask: (fileName) => {
    if (get().pending) return Promise.resolve<DiskChangeAnswer>('cancel');
    return new Promise<DiskChangeAnswer>((resolve) => set({ pending: resolve, fileName }));
  },
  answer: (answer) => {
    const pending = get().pending;
    if (!pending) return;
    set({ pending: null, fileName: null });
    pending(answer);
  },
}));
