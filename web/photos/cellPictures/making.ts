// Small pictures for table cells, made off the page's thread: the worker
// decodes a photo, scales it to cover the cell and answers with it encoded
// as PNG (lossless, so the cell shows the scaled photo as drawn). Display
// only: nothing made here reaches a document or a file.
//
// For a cell with rounded corners the picture is the cell's own size, cut
// as the cell's cover would cut it, with its corners clear: the cell need not
// clip it, and a rounded clip costs every repaint of a scrolled list.
import { ORIENTED } from '../intake/decoding';
import { coverSize, type CellBox, type PixelSize } from './coverSize';

/** The photo's bytes: a copy of its range (moved to the worker) or the web view's byte object. */
export type SourceBytes = Uint8Array | Blob;

export interface MakeRequest {
  id: number;
  bytes: SourceBytes;
  mime: string;
  box: CellBox;
}

/**
 * `whole`: the photo is no larger than the cell (or cannot be drawn here): the cell shows the photo itself.
 * `rounded`: the picture is the box's size with its corners clear.
 */
export type MakeReply = { id: number; picture: Blob; size: PixelSize; rounded?: boolean } | { id: number; whole: true } | { id: number; error: string };

interface Canvas2D {
  imageSmoothingEnabled: boolean;
  imageSmoothingQuality: string;
  drawImage(image: ImageBitmap | Canvas, dx: number, dy: number, dw: number, dh: number): void;
  drawImage(image: ImageBitmap | Canvas, sx: number, sy: number, sw: number, sh: number, dx: number, dy: number, dw: number, dh: number): void;
  beginPath?(): void;
  roundRect?(x: number, y: number, w: number, h: number, r: number): void;
  clip?(): void;
}

interface Canvas {
  readonly width: number;
  readonly height: number;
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

/** The sizes of halving `from` while each stays at least twice `to` on both sides. */
export function halvings(from: PixelSize, to: PixelSize): PixelSize[] {
  const out: PixelSize[] = [];
  let { w, h } = from;
  while (w >= 2 * to.w && h >= 2 * to.h) {
    w = Math.round(w / 2);
    h = Math.round(h / 2);
    out.push({ w, h });
  }
  return out;
}

/** One small picture, or `whole` when there is nothing to gain. */
export async function makeSmall(scope: MakerScope, m: MakeRequest): Promise<MakeReply> {
  const Offscreen = scope.OffscreenCanvas;
  if (!Offscreen) return { id: m.id, whole: true };
  const blob = m.bytes instanceof Blob ? m.bytes : new Blob([m.bytes as BlobPart], { type: m.mime });
  const full = await scope.createImageBitmap(blob, ORIENTED);
  try {
    const size = coverSize({ w: full.width, h: full.height }, m.box);
    if (!size) return { id: m.id, whole: true };
    // Halved step by step first, each step averaging 2 × 2 pixels, as an image element's
    // downscaling does: one draw from the full size would skip pixels and show grain.
    let from: ImageBitmap | Canvas = full;
    let w = full.width;
    let h = full.height;
    for (const step of halvings({ w, h }, size).concat([size])) {
      const canvas = new Offscreen(step.w, step.h);
      const g = canvas.getContext('2d');
      if (!g) return { id: m.id, whole: true };
      g.imageSmoothingEnabled = true;
      g.imageSmoothingQuality = 'medium';
      g.drawImage(from, 0, 0, step.w, step.h);
      from = canvas;
      w = step.w;
      h = step.h;
    }
    const r = m.box.r ?? 0;
    if (r > 0) {
      // The middle of the cover, as the cell's `object-fit: cover` shows it, and the corners cut as its clip would.
      const cut = new Offscreen(m.box.w, m.box.h);
      const g = cut.getContext('2d');
      if (g?.roundRect && g.beginPath && g.clip) {
        // Drawn through the rounded clip, as the cell's own clip would draw it: the painter's clip edges match it.
        g.beginPath();
        g.roundRect(0, 0, m.box.w, m.box.h, r);
        g.clip();
        g.imageSmoothingEnabled = true;
        g.imageSmoothingQuality = 'medium';
        g.drawImage(from, (w - m.box.w) / 2, (h - m.box.h) / 2, m.box.w, m.box.h, 0, 0, m.box.w, m.box.h);
        return { id: m.id, picture: await cut.convertToBlob({ type: 'image/png' }), size: { w: m.box.w, h: m.box.h }, rounded: true };
      }
    }
    return { id: m.id, picture: await (from as Canvas).convertToBlob({ type: 'image/png' }), size: { w, h } };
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
