// The page's keyboard and wheel shortcuts, what counts as a text field with an undo of its own, and that undo.
export { shortcutForKey, runShortcutKey, runShortcutWheel, installShortcuts, isTextField, type ShortcutAction, type ShortcutHandlers } from './shortcuts';
export { installFieldHistory, historyField, FIELD_HISTORY_STEPS, FIELD_HISTORY_CHARS, type FieldHistory } from './fieldHistory';
