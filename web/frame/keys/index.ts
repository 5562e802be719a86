// The page's keyboard and wheel shortcuts, and what counts as a text field with an undo of its own.
export { shortcutForKey, runShortcutKey, runShortcutWheel, installShortcuts, isTextField, type ShortcutAction, type ShortcutHandlers } from './shortcuts';
