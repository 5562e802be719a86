/**
 * Whether a key press is Tab. With Shift held, WebKitGTK names the key (the
 * keyboard's left tab) "Unidentified" to window listeners; its code still says
 * Tab (React's own key events name it from its key code).
 */
export function isTabKey(e: { key: string; code?: string }): boolean {
  return e.key === 'Tab' || (e.key === 'Unidentified' && e.code === 'Tab');
}
