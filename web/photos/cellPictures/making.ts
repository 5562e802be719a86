// Small pictures for table cells, made off the page's thread: the worker
// decodes a photo, scales it to cover the cell and answers with it encoded
// as PNG (lossless, so the cell shows the scaled photo as drawn). Display
// only: nothing made here reaches a document or a file.
import { coverSize, type PixelSize } from './coverSize';

/** The photo's bytes: a copy of its range (moved to the worker) or the web view's byte object. */
export type SourceBytes = Uint8Array | Blob;

export interface MakeRequest {
  id: number;
  bytes: SourceBytes;
  mime: string;
  box: PixelSize;
}

/** `whole`: the photo is no larger than the cell (or cannot be drawn here): the cell shows the photo itself. */
export type MakeReply = { id: number; picture: Blob; size: PixelSize } | { id: number; whole: true } | { id: number; error: string };

interface Canvas2D {
  imageSmoothingEnabled: boolean;
  imageSmoothingQuality: string;
  drawImage(image: ImageBitmap, dx: number, dy: number, dw: number, dh: number): void;
}

interface Canvas {
  getContext(kind: '2d'): Canvas2D | null;
  convertToBlob(options: { type: string }): Promise<Blob>;
}

export interface MakerScope {
  onmessage: ((e: MessageEvent<MakeRequest>) => void) | null;
  postMessage(message: MakeReply): void;
  createImageBitmap(blob: Blob, options: ImageBitmapOptions): Promise<ImageBitmap>;
  /** Absent where the worker cannot draw. */
  OffscreenCanvas?: new (w: number, h: number) => Canvas;
}

// Oriented as the camera meant it, the way an image element shows the same bytes.
const ORIENTED: ImageBitmapOptions = { imageOrientation: 'from-image' };

/** One small picture, or `whole` when there is nothing to gain. */
export async function makeSmall(scope: MakerScope, m: MakeRequest): Promise<MakeReply> {
  const Offscreen = scope.OffscreenCanvas;
  if (!Offscreen) return { id: m.id, whole: true };
  const blob = m.bytes instanceof Blob ? m.bytes : new Blob([m.bytes as BlobPart], { type: m.mime });
  const full = await scope.createImageBitmap(blob, ORIENTED);
  try {
    const size = coverSize({ w: full.width, h: full.height }, m.box);
    if (!size) return { id: m.id, whole: true };
    const canvas = new Offscreen(size.w, size.h);
    const g = canvas.getContext('2d');
    if (!g) return { id: m.id, whole: true };
    g.imageSmoothingEnabled = true;
    g.imageSmoothingQuality = 'high';
    g.drawImage(full, 0, 0, size.w, size.h);
    return { id: m.id, picture: await canvas.convertToBlob({ type: 'image/png' }), size };
  } finally {
    full.close();
  }
}

export function makeInWorker(scope: MakerScope): void {
  scope.onmessage = (e) => {
    const m = e.data;
    makeSmall(scope, m).then(
      (reply) => scope.postMessage(reply),
      (err: unknown) => scope.postMessage({ id: m.id, error: err instanceof Error ? err.message : String(err) }),
    );
  };
}
