import { useCallback, useLayoutEffect, useState } from 'react';
import { pageStorage, tryWrite, type PrefsStorage } from './storage';
import { readTheme, setThemeAttribute, THEME_KEY, type ThemeName } from './themeName';

export { readTheme, THEME_KEY, type ThemeName } from './themeName';

/** Switches every colour of the stylesheet and remembers the choice. */
export function applyTheme(theme: ThemeName, storage: PrefsStorage = pageStorage): void {
  setThemeAttribute(theme);
  tryWrite(storage, THEME_KEY, theme);
}

export interface ThemeHolder {
  theme: ThemeName;
  toggleTheme: () => void;
}

/** A view's theme: starts from the stored one and applies itself on show and on every change. */
export function useTheme(): ThemeHolder {
  const [theme, setTheme] = useState<ThemeName>(() => readTheme());
  // Before paint, so the view never shows a frame in the other theme.
  useLayoutEffect(() => {
    applyTheme(theme);
  }, [theme]);
  const toggleTheme = useCallback(() => setTheme((t) => (t === 'dark' ? 'light' : 'dark')), []);
  return { theme, toggleTheme };
}
