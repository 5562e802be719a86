// The stored theme and the root attribute that switches the stylesheet's
// colours; free of React, since the page's first frame is dressed with them
// before any of the page's modules have loaded.
import { pageStorage, type PrefsStorage } from './storage';

export type ThemeName = 'dark' | 'light';

export const THEME_KEY = 'qvn-theme';

/** "light" only for exactly that text; anything else is the default dark. */
export function readTheme(storage: PrefsStorage = pageStorage): ThemeName {
  return storage.getItem(THEME_KEY) === 'light' ? 'light' : 'dark';
}

/** Switches every colour of the stylesheet. */
export function setThemeAttribute(theme: ThemeName, doc: Document | undefined = typeof document === 'undefined' ? undefined : document): void {
  doc?.documentElement.setAttribute('data-theme', theme);
}
