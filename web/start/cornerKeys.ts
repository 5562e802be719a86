// What the start screen's zoom label and theme key say: shared by the screen
// and by the page's first frame, which is dressed with them before React runs.
import type { ThemeName } from '../frame/prefs/themeName';
import { styleTokens as t } from '../styles/tokens';

export interface ZoomLabelLook {
  text: string;
  title: string;
  color: string;
}

/** "AUTO" in the faint colour while the screen follows the window, else the manual zoom in per cent. */
export function zoomLabelLook(openZoom: number | null): ZoomLabelLook {
  return openZoom === null
    ? { text: 'AUTO', title: 'Size follows the window', color: t.tl }
    : { text: `${Math.round(openZoom * 100)}%`, title: 'Back to window size', color: t.tm };
}

/** The theme key offers the other theme. */
export function themeKeyLook(theme: ThemeName): { glyph: string; title: string } {
  return theme === 'dark' ? { glyph: '☀', title: 'Light theme' } : { glyph: '☾', title: 'Dark theme' };
}
