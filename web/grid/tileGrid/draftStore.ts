import { useSyncExternalStore } from 'react';

/** The in-cell editor's text, held apart so a keystroke redraws only the editor and the picker. */
export interface DraftStore {
  get(): string;
  set(text: string): void;
  subscribe(listener: () => void): () => void;
}

export function createDraftStore(): DraftStore {
  let text = '';
  const listeners = new Set<() => void>();
  return {
    get: () => text,
    set(next) {
      if (next === text) return;
      text = next;
      for (const l of [...listeners]) l();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export function useDraft(store: DraftStore): string {
  return useSyncExternalStore(store.subscribe, store.get, store.get);
}
