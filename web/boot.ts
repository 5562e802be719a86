// The page's first script, a plain one in the head, run before the body is
// read: the stored theme at once, then the start screen's first frame, drawn
// before the page's modules have loaded (web/app/firstFrame.ts). Built
// on its own by the page build; it must stay free of React and the stores.
import { showFirstFrame } from './app/firstFrame';
import { pageStorage } from './frame/prefs/storage';

void showFirstFrame({
  doc: document,
  storage: pageStorage,
  search: location.search,
  viewport: () => ({ width: window.innerWidth, height: window.innerHeight }),
  onResize: (listener) => {
    window.addEventListener('resize', listener);
    return () => window.removeEventListener('resize', listener);
  },
  reducedMotion: window.matchMedia('(prefers-reduced-motion: reduce)').matches,
  afterPaint,
});

// A hidden page paints nothing and runs no frame callbacks until it is shown:
// it does not wait for a frame that would hold the application back.
function afterPaint(run: () => void): void {
  let ran = false;
  const go = () => {
    if (ran) return;
    ran = true;
    document.removeEventListener('visibilitychange', hidden);
    run();
  };
  const hidden = () => {
    if (document.visibilityState === 'hidden') go();
  };
  if (document.visibilityState === 'hidden') return go();
  document.addEventListener('visibilitychange', hidden);
  requestAnimationFrame(() => setTimeout(go, 0));
}
