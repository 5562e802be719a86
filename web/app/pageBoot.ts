// What the page's module does first, before the application's code is
// fetched: the window is put back where it was left, so that it has its size
// by the time the first frame (web/app/firstFrame.ts) is painted or
// soon after, and the application is loaded once that frame is up. The
// application's own chunk is kept out of this one: evaluating it holds the
// page for tens of milliseconds, which the first frame does not wait for.
import { printSheetParam } from '../print/printAddress';
import { installKeyShadowsLater } from '../styles/keyShadowsLater';
import { restoreWindowGeometry } from '../frame/geometry/windowGeometry';
import { whenBootDone } from './firstFrame';

export function bootPage(): void {
  const sheet = printSheetParam();
  if (sheet !== null && sheet !== '') {
    // The print page, or the application if this window is not the print window: startPage tells.
    void import('./pageStartup').then((m) => {
      m.startPage();
      installKeyShadowsLater();
    });
    return;
  }
  void restoreWindowGeometry();
  void whenBootDone(document)
    .then(() => import('./pageStartup'))
    .then((m) => {
      m.mountApplication();
      installKeyShadowsLater();
    });
}
