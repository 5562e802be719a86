import type { FileDropEvent } from '../host';
import { isDocumentPath } from '../frame/files/paths';

export interface DropHandlers {
  setDropActive(active: boolean): void;
  /** Hands photos to the frames panel's drop target; false when it took none. */
  routePhotos(paths: readonly string[]): boolean;
  openDocument(path: string): void;
}

/** Files dragged over or dropped on the window: photos to the open panel, else the first document opens. */
export function handleFileDrag(event: FileDropEvent, h: DropHandlers): void {
  switch (event.type) {
    case 'enter':
    case 'over':
      h.setDropActive(true);
      return;
    case 'leave':
      h.setDropActive(false);
      return;
    case 'drop': {
      h.setDropActive(false);
      if (h.routePhotos(event.paths)) return;
      const doc = event.paths.find(isDocumentPath);
      if (doc !== undefined) h.openDocument(doc);
      return;
    }
  }
}
