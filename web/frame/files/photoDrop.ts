import { isDocumentPath, isPhotoPath } from './paths';

type PhotoDropHandler = (paths: string[]) => void;

// One page-wide slot: the frames panel fills it while it is open.
let photoDropHandler: PhotoDropHandler | null = null;

/** Makes the handler the one photo drop target; the returned function removes it while it is still the one. */
export function registerPhotoDropTarget(handler: PhotoDropHandler): () => void {
  photoDropHandler = handler;
  return () => {
    if (photoDropHandler === handler) photoDropHandler = null;
  };
}

/**
 * Hands the dropped photos to the registered target; false when there is none
 * or no photo was dropped. A drop with neither a photo nor a document goes to
 * the target too, which refuses it as it refuses such a file from its dialog.
 */
export function routeDroppedPhotos(paths: readonly string[]): boolean {
  const handler = photoDropHandler;
  if (!handler || paths.length === 0) return false;
  const photos = paths.filter(isPhotoPath);
  if (photos.length > 0) handler(photos);
  else if (paths.some(isDocumentPath)) return false;
  else handler([...paths]);
  return true;
}
