// The keys' shadow picture is the page's first canvas, which costs more than
// a frame; the start screen's first frame holds no key. So it is drawn once
// the first frame is up, or at once when a key comes into the page sooner (a
// question, the restore strip, the crash screen) so no key shows without it.
import { installShadows } from './shadows';

export interface KeyShadowsDeps {
  doc: Document;
  afterFirstFrame: (run: () => void) => void;
  install: () => void;
}

const pageDeps = (): KeyShadowsDeps => ({
  doc: document,
  afterFirstFrame: (run) => requestAnimationFrame(() => setTimeout(run, 0)),
  install: installShadows,
});

export function installKeyShadowsLater(deps: KeyShadowsDeps = pageDeps()): void {
  const { doc, afterFirstFrame, install } = deps;
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    watch.disconnect();
    install();
  };
  // Mutation callbacks run before the frame that would paint the key.
  const watch = new MutationObserver(() => {
    if (doc.querySelector('.qvn-key')) run();
  });
  watch.observe(doc.documentElement, { childList: true, subtree: true, attributes: true, attributeFilter: ['class'] });
  if (doc.querySelector('.qvn-key')) run();
  else afterFirstFrame(run);
}
