import { pageSlot } from '../page/framePage';
import { isDocumentPath, isPhotoPath } from './paths';

type PhotoDropHandler = (paths: string[]) => void;

// One page-wide target: the frames panel takes it while it is open.
const target = pageSlot(() => ({ handler: null as PhotoDropHandler | null }));

/** Makes the handler the one photo drop target; the returned function removes it while it is still the one. */
export function registerPhotoDropTarget(handler: PhotoDropHandler): () => void {
  const page = target();
  page.handler = handler;
  return () => {
    if (page.handler === handler) page.handler = null;
  };
}

/**
 * Hands the dropped photos to the registered target; false when there is none
 * or no photo was dropped. A drop with neither a photo nor a document goes to
 * the target too, which refuses it as it refuses such a file from its dialog.
 */
export function routeDroppedPhotos(paths: readonly string[]): boolean {
  const handler = target().handler;
  if (!handler || paths.length === 0) return false;
  const photos = paths.filter(isPhotoPath);
  if (photos.length > 0) handler(photos);
  else if (paths.some(isDocumentPath)) return false;
  else handler([...paths]);
  return true;
}
