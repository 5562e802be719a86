import { lazy, Suspense, useEffect, useState } from 'react';
import { windowSetTitle } from '../../host';
// The screen's own module: the folder's index also carries the help and feedback, which load later.
import { loadStartDialogs, REVEAL_END_MS, StartScreen } from '../../start/StartScreen';
import { RootOverlays } from '../dialogs/RootOverlays';
import { documentStore } from '../store/documentStore';
import { startRootLifecycle } from './rootLifecycle';
import { windowTitleFor } from './windowTitle';

// The editor, its tables, pickers and catalogues load apart from the start
// screen, so the first paint waits for none of them. They are fetched once the
// start screen's entrance is over: evaluating them is a long task that would
// stop the animation for a few frames. A show opened sooner loads them as its
// file is read, so the editor is ready when the show is.
const loadEditor = () => import('../../editor');
const EditorScreen = lazy(() => loadEditor().then((m) => ({ default: m.EditorScreen })));
const PREFETCH_MS = REVEAL_END_MS + 200;

const frameStyle = { height: '100%', minHeight: '100vh', position: 'relative' } as const;

/** The frame around the document store: start screen or editor, with the busy, error, notice and question layers over it. */
export function AppRoot() {
  const hasDocument = documentStore((st) => st.pkg !== null);
  // The title reads these; observing them draws the root again when they change.
  documentStore((st) => st.filePath);
  documentStore((st) => st.dirty);
  documentStore((st) => st.pkg?.show?.title);
  const [dropActive, setDropActive] = useState(false);

  useEffect(() => startRootLifecycle({ setDropActive }), []);
  useEffect(() => {
    const t = setTimeout(() => {
      void loadEditor().catch(() => undefined);
      void loadStartDialogs().catch(() => undefined);
    }, PREFETCH_MS);
    const opening = documentStore.subscribe((st) => {
      if (st.busy === null || st.pkg !== null) return;
      opening();
      void loadEditor().catch(() => undefined);
    });
    return () => {
      clearTimeout(t);
      opening();
    };
  }, []);

  useEffect(() => {
    windowSetTitle(windowTitleFor(documentStore.getState())).catch(() => undefined);
  });

  return (
    <div className="qvn-app" data-qvn-root="ready" style={frameStyle}>
      {hasDocument ? (
        <Suspense fallback={null}>
          <EditorScreen />
        </Suspense>
      ) : (
        <StartScreen dropActive={dropActive} />
      )}
      <RootOverlays />
    </div>
  );
}
