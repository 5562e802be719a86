// FIXTURES drawn ahead while SHOW INFO is shown: once the show tab has
// painted its pictures, the fixture table is drawn, laid out and given its
// first rows' pictures (decoded) out of sight, and the click on its tab only
// moves it into view. Drawn as the tab opened, the table's first frame cost
// three times a plain list's: its drawing, the styles and layout of every
// tile, and the pictures decoded only as they were painted.
import { startTransition, useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { afterPicturesShown } from '../grid';
import { PHOTO_ITSELF } from './PhotoCell';
import { shownTabContent } from './tabs/TabShell';
import type { EditorTab } from './tabs/tabs';

/** The tab drawn ahead, and the one it is drawn ahead of. */
export const AHEAD_TAB: EditorTab = 'fixtures';
const AHEAD_OF: EditorTab = 'show';

/**
 * The shown tab with the one drawn ahead: `ahead` turns on once the shown
 * tab's pictures are painted, and off with any change of tab, so a table that
 * was shown is never the one drawn ahead again (a tab opens anew each time).
 */
export function useTabAhead(hasShow: boolean): { tab: EditorTab; showTab: (key: EditorTab) => void; ahead: boolean } {
  const [tab, setTab] = useState<EditorTab>('show');
  const [ahead, setAhead] = useState(false);
  const showTab = useCallback((key: EditorTab) => {
    setAhead(false);
    setTab(key);
  }, []);
  useEffect(() => {
    if (tab !== AHEAD_OF || !hasShow) return;
    const box = shownTabContent();
    if (!box) return;
    // A transition: a click meanwhile is not held up by the drawing.
    return afterPicturesShown(box, () => startTransition(() => setAhead(true)));
  }, [tab, hasShow]);
  return { tab, showTab, ahead: ahead && tab === AHEAD_OF };
}

/**
 * The box of the tab drawn ahead: over the content box, out of sight while
 * ahead, in place once shown. Only its left edge moves, so the table is not
 * laid out again; its pictures are decoded once made. While ahead its keys
 * and fields are disabled by the fieldset, so Tab never takes the focus into
 * it: an inert box would restyle every tile as it is shown, a frame's time.
 */
export function TabAheadBox({ shown, inset, children }: { shown: boolean; inset: number; children: ReactNode }) {
  const box = useRef<HTMLFieldSetElement>(null);
  useEffect(() => {
    const root = box.current;
    if (!root || shown) return;
    // A photo shown itself while its picture is made is many times the picture: decoded only if it is shown.
    const decode = (img: HTMLImageElement) => {
      if (!img.closest(PHOTO_ITSELF)) img.decode().catch(() => undefined);
    };
    for (const img of Array.from(root.getElementsByTagName('img'))) if (img.complete) decode(img);
    const loaded = (e: Event) => {
      if (e.target instanceof HTMLImageElement) decode(e.target);
    };
    root.addEventListener('load', loaded, true);
    return () => root.removeEventListener('load', loaded, true);
  }, [shown]);
  return (
    <fieldset
      ref={box}
      className={shown ? undefined : 'qvn-tab-ahead'}
      disabled={!shown}
      aria-hidden={shown ? undefined : true}
      style={{ position: 'absolute', top: inset, bottom: inset, left: shown ? inset : -100000, width: `calc(100% - ${2 * inset}px)`, margin: 0, padding: 0, border: 0, minInlineSize: 0 }}
    >
      <div style={{ height: '100%', display: 'flex', flexDirection: 'column' }}>{children}</div>
    </fieldset>
  );
}
