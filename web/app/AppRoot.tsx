import { useEffect, useState } from 'react';
import { windowSetTitle } from '../host';
// The screen's own module: the folder's index also carries the help and feedback, which load later.
import { loadStartDialogs, REVEAL_END_MS, StartScreen } from '../start/StartScreen';
import { loadEditorFaces } from '../styles/faces';
import { RootOverlays } from './RootOverlays';
import { documentStore } from '../frame/store/documentStore';
import { startRootLifecycle } from './rootLifecycle';
import { windowTitleFor } from './windowTitle';

// The editor, its tables, pickers and catalogues load apart from the start
// screen, so the first paint waits for none of them. They are fetched once the
// start screen's entrance is over: evaluating them is a long task that would
// stop the animation for a few frames. A show opened sooner loads them as its
// file is read, so the editor is ready when the show is.
type EditorModule = typeof import('../editor');
let editorModule: EditorModule | null = null;
const loadEditor = () => {
  loadEditorFaces();
  return import('../editor').then((m) => {
    editorModule = m;
    return m;
  });
};
const PREFETCH_MS = REVEAL_END_MS + 200;

// The first tab's shadow pictures, drawn ahead of the first show: a few
// milliseconds each, which its first drawing would otherwise wait for.
let shadowsDrawn = false;
function drawShadowsAhead(m: EditorModule): void {
  if (shadowsDrawn) return;
  shadowsDrawn = true;
  m.makeShowTabShadowsAhead();
}

/**
 * The editor's module once it is loaded: at once when it already is. Not a
 * lazy component under a suspense boundary: React holds back content that
 * replaces a suspense fallback until 300 ms after the fallback was shown, so
 * an open whose editor loaded meanwhile still waited that long on a blank
 * window.
 */
function useEditorModule(wanted: boolean): EditorModule | null {
  // Drawn again once the module is there.
  const [, setLoads] = useState(0);
  const [failure, setFailure] = useState<{ error: unknown } | null>(null);
  useEffect(() => {
    if (!wanted || editorModule) return;
    let live = true;
    loadEditor().then(
      () => {
        if (live) setLoads((n) => n + 1);
      },
      (error: unknown) => {
        if (live) setFailure({ error });
      },
    );
    return () => {
      live = false;
    };
  }, [wanted]);
  // A module that cannot load is the error boundary's, as a crash of the editor is.
  if (failure) throw failure.error;
  return editorModule;
}

const frameStyle = { height: '100%', minHeight: '100vh', position: 'relative' } as const;

/** The frame around the document store: start screen or editor, with the busy, error, notice and question layers over it. */
export function AppRoot() {
  const hasDocument = documentStore((st) => st.pkg !== null);
  // The title reads these; observing them draws the root again when they change.
  documentStore((st) => st.filePath);
  documentStore((st) => st.dirty);
  documentStore((st) => st.pkg?.show?.title);
  const [dropActive, setDropActive] = useState(false);
  const editor = useEditorModule(hasDocument);

  useEffect(() => startRootLifecycle({ setDropActive }), []);
  useEffect(() => {
    const t = setTimeout(() => {
      void loadEditor().then(drawShadowsAhead, () => undefined);
      void loadStartDialogs().catch(() => undefined);
    }, PREFETCH_MS);
    let loading = false;
    const opening = documentStore.subscribe((st) => {
      if (st.busy === null || st.pkg !== null) return;
      if (!loading) {
        loading = true;
        void loadEditor().catch(() => undefined);
      }
      // Progress comes once the file is read and its parse has begun off this
      // thread: the shadows are drawn then, holding up neither the bytes' arrival nor the show.
      if (st.busy.percent > 0) {
        opening();
        void loadEditor().then(drawShadowsAhead, () => undefined);
      }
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
        editor && <editor.EditorScreen />
      ) : (
        <StartScreen dropActive={dropActive} />
      )}
      <RootOverlays />
    </div>
  );
}
