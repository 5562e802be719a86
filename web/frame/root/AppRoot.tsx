import { lazy, Suspense, useEffect, useState } from 'react';
import { windowSetTitle } from '../../host';
import { StartScreen } from '../../start';
import { RootOverlays } from '../dialogs/RootOverlays';
import { documentStore } from '../store/documentStore';
import { startRootLifecycle } from './rootLifecycle';
import { windowTitleFor } from './windowTitle';

// The editor, its tables, pickers and catalogues load apart from the start
// screen, so the first paint waits for none of them; they are fetched a
// moment after start-up, well before a show is opened by hand.
const loadEditor = () => import('../../editor');
const EditorScreen = lazy(() => loadEditor().then((m) => ({ default: m.EditorScreen })));
const EDITOR_PREFETCH_MS = 300;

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
    const t = setTimeout(() => void loadEditor().catch(() => undefined), EDITOR_PREFETCH_MS);
    return () => clearTimeout(t);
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
