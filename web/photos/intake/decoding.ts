// Picture decoding off the page's thread: the page hands a byte object to a
// worker, which reads it through, refuses a picture cut short, and answers
// with the bitmap (moved, not copied) or the failure.
import { DECODER_STOPPED } from './intakeTexts';
import { checkPictureBytes } from './pictureSource';

export interface DecodeRequest {
  id: number;
  blob: Blob;
}

/** `refused`: the bytes failed a check, final; `error`: the bitmap decoder failed, another way may serve. */
export type DecodeReply = { id: number; bitmap: ImageBitmap } | { id: number; refused: string } | { id: number; error: string };

/** A picture that failed the checks: no second way of decoding is tried. */
export class PictureRefused extends Error {}

// Oriented as the camera meant it, the way an image element shows the same bytes.
export const ORIENTED: ImageBitmapOptions = { imageOrientation: 'from-image' };

type BitmapDecoder = (blob: Blob, options: ImageBitmapOptions) => Promise<ImageBitmap>;

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** Reads the bytes through, checks them, and decodes them. */
export async function decodeChecked(blob: Blob, decode: BitmapDecoder): Promise<ImageBitmap> {
  try {
    checkPictureBytes(new Uint8Array(await blob.arrayBuffer()));
  } catch (e) {
    throw new PictureRefused(messageOf(e));
  }
  return decode(blob, ORIENTED);
}

/** The worker's side of the messages, as the entry file hands it its global scope. */
export interface DecoderScope {
  onmessage: ((e: MessageEvent<DecodeRequest>) => void) | null;
  postMessage(message: DecodeReply, transfer?: Transferable[]): void;
  createImageBitmap: BitmapDecoder;
}

export function decodeInWorker(scope: DecoderScope): void {
  scope.onmessage = (e) => {
    const { id, blob } = e.data;
    decodeChecked(blob, (b, o) => scope.createImageBitmap(b, o)).then(
      (bitmap) => scope.postMessage({ id, bitmap }, [bitmap]),
      (err: unknown) => scope.postMessage(err instanceof PictureRefused ? { id, refused: err.message } : { id, error: messageOf(err) }),
    );
  };
}

export interface DecoderLike {
  onmessage: ((e: MessageEvent<DecodeReply>) => void) | null;
  onerror: ((e: ErrorEvent) => void) | null;
  postMessage(message: DecodeRequest): void;
  terminate(): void;
}

function startDecoder(): DecoderLike | null {
  if (typeof Worker === 'undefined') return null;
  try {
    return new Worker(new URL('./decodeWorker.ts', import.meta.url), { type: 'module' });
  } catch {
    return null;
  }
}

interface Waiting {
  resolve: (b: ImageBitmap) => void;
  reject: (e: Error) => void;
}

/**
 * The page's decoder: one worker, started on first use and again after it
 * failed. Without workers the page decodes on its own thread.
 */
export class PictureDecoder {
  private worker: DecoderLike | null = null;
  private nextId = 1;
  private readonly pending = new Map<number, Waiting>();

  constructor(private readonly start: () => DecoderLike | null = startDecoder) {}

  decode(blob: Blob): Promise<ImageBitmap> {
    const worker = this.workerOrNull();
    if (!worker) return decodeChecked(blob, (b, o) => createImageBitmap(b, o));
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      worker.postMessage({ id, blob });
    });
  }

  private workerOrNull(): DecoderLike | null {
    if (this.worker) return this.worker;
    const worker = this.start();
    if (!worker) return null;
    worker.onmessage = (e) => {
      const reply = e.data;
      const waiting = this.pending.get(reply.id);
      if (!waiting) {
        if ('bitmap' in reply) reply.bitmap.close();
        return;
      }
      this.pending.delete(reply.id);
      if ('bitmap' in reply) waiting.resolve(reply.bitmap);
      else if ('refused' in reply) waiting.reject(new PictureRefused(reply.refused));
      else waiting.reject(new Error(reply.error));
    };
    // A worker that dies (out of memory, say) fails what it held; the next decode starts another.
    worker.onerror = () => {
      if (this.worker !== worker) return;
      this.worker = null;
      worker.terminate();
      const failed = [...this.pending.values()];
      this.pending.clear();
      for (const p of failed) p.reject(new PictureRefused(DECODER_STOPPED));
    };
    this.worker = worker;
    return worker;
  }
}

let shared: PictureDecoder | null = null;

/** The page's one picture decoder. */
export function pictureDecoder(): PictureDecoder {
  shared ??= new PictureDecoder();
  return shared;
}
