/**
 * Whether a key press is Tab. With Shift held, WebKitGTK names the key (the
 * keyboard's left tab) "Unidentified" to window listeners; its code still says
 * Tab (React's own key events name it from its key code).
 */
export function isTabKey(e: { key: string; code?: string }): boolean {
  return e.key === 'Tab' || (e.key === 'Unidentified' && e.code === 'Tab');
}

/**
 * Whether a key press is the keypad's decimal key typing something other
 * than a point: the Russian, German and most European layouts give it a
 * comma. The key's code names the key itself, whatever character it types.
 */
export function isKeypadDecimalOtherThanPoint(e: { key: string; code?: string; ctrlKey: boolean; altKey: boolean; metaKey: boolean }): boolean {
  return e.code === 'NumpadDecimal' && [...e.key].length === 1 && e.key !== '.' && !e.ctrlKey && !e.altKey && !e.metaKey;
}
