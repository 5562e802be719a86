// The bars' properties for tests: a show, its tabs and a handler that does nothing for every key.
import type { EditorChrome } from '../types';

// TZ is Europe/Moscow (UTC+3).
export function testChrome(over: Partial<EditorChrome> = {}): EditorChrome {
  const noop = () => {};
  return {
    title: 'Hamlet',
    dirty: false,
    savedAt: null,
    meta: { modified: '2025-03-10T05:07:00.000Z', revision: 0 } as EditorChrome['meta'],
    tabs: [
      { key: 'show', label: 'SHOW INFO', accent: 'var(--tx)', count: '' },
      { key: 'cues', label: 'CUES', accent: 'var(--cue-tx)', count: '0' },
      { key: 'fixtures', label: 'FIXTURES', accent: 'var(--edit-tx)', count: '12' },
    ],
    tab: 'fixtures',
    onTab: noop,
    onNew: noop,
    onOpen: noop,
    onMerge: noop,
    onImport: noop,
    onHtml: noop,
    onPrint: noop,
    onSave: noop,
    onSaveAs: noop,
    canUndo: false,
    canRedo: true,
    onUndo: noop,
    onRedo: noop,
    theme: 'dark',
    onToggleTheme: noop,
    onHelp: noop,
    signature: 'Ana',
    onWho: noop,
    onHistory: noop,
    onFeedback: noop,
    onClose: noop,
    ...over,
  };
}
