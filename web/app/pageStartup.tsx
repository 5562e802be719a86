import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
// The address alone: the print page itself is loaded only by the print window.
import { PRINT_WINDOW_LABEL, printSheetParam } from '../print/printAddress';
import { currentWindowLabel } from '../host';
import { restoreWindowGeometry } from '../frame/geometry/windowGeometry';
import { startFramePage } from '../frame/page/framePage';
import { AppRoot } from './AppRoot';
import { ErrorBoundary } from './ErrorBoundary';
import { noticePageStopped } from './pageStopped';

/** The page's whole start in one call: the print page when the print window's address names a sheet, else the application. */
export function startPage(rootElement: HTMLElement | null = document.getElementById('root')): void {
  const sheet = printSheetParam();
  // Only the print window shows a sheet. The shell lets no window load another
  // address, but should one still arrive elsewhere it opens the application,
  // not a print page that reads (and removes) whatever file it names.
  if (sheet !== null && sheet !== '' && currentWindowLabel() === PRINT_WINDOW_LABEL) {
    void import('../print/printPage').then((m) => m.runPrintWindow(sheet));
    return;
  }
  void restoreWindowGeometry();
  mountApplication(rootElement);
}

/**
 * The application in the root element, once the window's geometry is on its
 * way: the root's earlier content (the page's first frame) goes in the same
 * task, so no frame shows between the two.
 */
export function mountApplication(rootElement: HTMLElement | null = document.getElementById('root')): void {
  // The frame's state of this page: backups, snapshot, settings, identity.
  startFramePage();
  noticePageStopped();
  if (!rootElement) return;
  // Drawn in this task rather than the scheduler's next one, which waits behind the
  // page's load steps: the frame painted next already holds the start screen.
  const root = createRoot(rootElement);
  flushSync(() =>
    root.render(
      <ErrorBoundary>
        <AppRoot />
      </ErrorBoundary>,
    ),
  );
}
