// Scaling photos to the printed cell in workers: the worker side
// (`scaleForPrint`) and the page side (`workerResizer`), which keeps a few
// workers busy and hands each a photo at a time, so no more than a few photos
// are decoded at once.
import { cellCrop, PRINTED_CELL_PX, printedSize } from './printedSize';
import type { PrintResizer } from './printSize';

// Oriented as the camera meant it, as the sheet's image element shows the same bytes.
const ORIENTED: ImageBitmapOptions = { imageOrientation: 'from-image' };
/** JPEG quality of a scaled photo: no loss the paper shows. */
export const PRINTED_JPEG_QUALITY = 0.92;

export type ScaleRequest = { id: number; bytes: Uint8Array };
export type ScaleReply = { id: number; bytes: Uint8Array | null };

export interface ScaleScope {
  onmessage: ((e: MessageEvent<ScaleRequest>) => void) | null;
  postMessage(message: ScaleReply, transfer?: Transferable[]): void;
}

/** The JPEG of what the cell shows of a picture, at the printed size; null when it is small enough already or cannot be decoded. */
export async function scaleBytes(bytes: Uint8Array): Promise<Uint8Array | null> {
  let bitmap: ImageBitmap;
  try {
    bitmap = await createImageBitmap(new Blob([bytes as BlobPart]), ORIENTED);
  } catch {
    return null;
  }
  try {
    if (!printedSize(bitmap.width, bitmap.height)) return null;
    // Only what the cell shows: the print lays the picture over the whole
    // cell, with nothing to cut away (a cut costs the page a layer of its own).
    const crop = cellCrop(bitmap.width, bitmap.height);
    const canvas = new OffscreenCanvas(PRINTED_CELL_PX.width, PRINTED_CELL_PX.height);
    const g = canvas.getContext('2d');
    if (!g) return null;
    g.imageSmoothingEnabled = true;
    g.imageSmoothingQuality = 'high';
    g.drawImage(bitmap, crop.x, crop.y, crop.width, crop.height, 0, 0, PRINTED_CELL_PX.width, PRINTED_CELL_PX.height);
    const blob = await canvas.convertToBlob({ type: 'image/jpeg', quality: PRINTED_JPEG_QUALITY });
    return new Uint8Array(await blob.arrayBuffer());
  } catch {
    return null;
  } finally {
    bitmap.close();
  }
}

export function scaleForPrint(scope: ScaleScope): void {
  scope.onmessage = (e) => {
    const { id, bytes } = e.data;
    void scaleBytes(bytes).then((out) => scope.postMessage({ id, bytes: out }, out ? [out.buffer] : []));
  };
}

const WORKERS = 3;

/**
 * A resizer over up to three workers, ended by `close`. A worker that fails
 * to start or dies leaves its photos printed as they are.
 */
export function workerResizer(makeWorker: () => Worker = () => new Worker(new URL('./printSizeWorker.ts', import.meta.url), { type: 'module' })): PrintResizer & {
  close(): void;
} {
  type Job = { bytes: Uint8Array; resolve: (b: Uint8Array | null) => void };
  const queue: Job[] = [];
  const workers: { worker: Worker | null; job: Job | null }[] = [];
  let nextId = 0;
  const pump = (slot: { worker: Worker | null; job: Job | null }) => {
    if (slot.job || !slot.worker) return;
    const job = queue.shift();
    if (!job) return;
    slot.job = job;
    // A copy: the photo's bytes may be a view of the whole show's file.
    const copy = job.bytes.slice();
    slot.worker.postMessage({ id: nextId++, bytes: copy } satisfies ScaleRequest, [copy.buffer]);
  };
  const fail = (slot: { worker: Worker | null; job: Job | null }) => {
    slot.job?.resolve(null);
    slot.job = null;
    slot.worker?.terminate();
    slot.worker = null;
    // With no worker left, what waits is printed as it is.
    if (workers.every((w) => !w.worker)) for (const j of queue.splice(0)) j.resolve(null);
  };
  const start = () => {
    const slot: { worker: Worker | null; job: Job | null } = { worker: null, job: null };
    try {
      slot.worker = makeWorker();
    } catch {
      return slot;
    }
    slot.worker.onmessage = (e: MessageEvent<ScaleReply>) => {
      slot.job?.resolve(e.data.bytes);
      slot.job = null;
      pump(slot);
    };
    slot.worker.onerror = () => fail(slot);
    return slot;
  };
  const resize = (bytes: Uint8Array) =>
    new Promise<Uint8Array | null>((resolve) => {
      if (workers.length === 0) for (let i = 0; i < WORKERS; i++) workers.push(start());
      if (workers.every((w) => !w.worker)) return resolve(null);
      queue.push({ bytes, resolve });
      for (const w of workers) pump(w);
    });
  return Object.assign(resize, {
    close() {
      for (const w of workers) fail(w);
      workers.length = 0;
    },
  });
}
