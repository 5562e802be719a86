// The page's first frame as markup, drawn when the page is built: the
// application root as it first draws itself, with nothing open and no
// preference stored (web/app/firstFrame.ts dresses it for the start at
// hand). Never part of the page's own code.
import { renderToStaticMarkup } from 'react-dom/server';
import { AppRoot } from './AppRoot';
import { ErrorBoundary } from './ErrorBoundary';
import { FIRST_FRAME_ATTRIBUTE } from './firstFrame';

const READY_MARK = ' data-qvn-root="ready"';

export function firstFrameMarkup(): string {
  const html = renderToStaticMarkup(
    <ErrorBoundary>
      <AppRoot />
    </ErrorBoundary>,
  );
  // Not the application root yet: what waits for the root (tests, the bench) waits for the one that replaces it.
  const at = html.indexOf(READY_MARK);
  if (at < 0 || html.indexOf(READY_MARK, at + 1) >= 0) throw new Error('first frame: the application root mark was not found once');
  return `${html.slice(0, at)} ${FIRST_FRAME_ATTRIBUTE}=""${html.slice(at + READY_MARK.length)}`;
}
