// Picture decoding off the page's thread. The page hands the worker the
// picture's bytes (a file piece by piece as it is read, so the page never
// holds or copies the whole file at once); the worker checks them through,
// refuses a picture cut short, and answers with the bitmap (moved, not
// copied) or the failure.
import { CHANGED_WHILE_READ, DECODER_STOPPED } from './intakeTexts';
import { checkPictureBytes, type PieceReader } from './pictureSource';

/** The picture's bytes in one: a view (its buffer is moved where it can be) or a byte object. */
export type PictureBytes = Uint8Array | Blob;

export type DecodeRequest =
  | { id: number; bytes: PictureBytes }
  | { id: number; size: number }
  | { id: number; piece: Uint8Array }
  | { id: number; end: true }
  | { id: number; abort: true };

/**
 * `refused`: the bytes failed a check, final; `error`: the bitmap decoder
 * failed and the bytes come back, for another way of decoding.
 */
export type DecodeReply = { id: number; bitmap: ImageBitmap } | { id: number; refused: string } | { id: number; error: string; bytes: PictureBytes };

/** A picture that failed the checks: no second way of decoding is tried. */
export class PictureRefused extends Error {}

/** The bitmap decoder failed; the bytes are handed back. */
export class DecodeFailed extends Error {
  constructor(
    message: string,
    readonly bytes: PictureBytes,
  ) {
    super(message);
  }
}

// Oriented as the camera meant it, the way an image element shows the same bytes.
export const ORIENTED: ImageBitmapOptions = { imageOrientation: 'from-image' };

type BitmapDecoder = (blob: Blob, options: ImageBitmapOptions) => Promise<ImageBitmap>;

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** Checks the bytes through and decodes them. */
export async function decodeChecked(bytes: PictureBytes, decode: BitmapDecoder): Promise<ImageBitmap> {
  try {
    checkPictureBytes(bytes instanceof Blob ? new Uint8Array(await bytes.arrayBuffer()) : bytes);
  } catch (e) {
    throw new PictureRefused(messageOf(e));
  }
  try {
    return await decode(bytes instanceof Blob ? bytes : new Blob([bytes as BlobPart]), ORIENTED);
  } catch (e) {
    throw new DecodeFailed(messageOf(e), bytes);
  }
}

/** A file's pieces laid into one buffer of its size; more or fewer bytes than that size mean the file changed. */
export class PieceAssembly {
  private readonly bytes: Uint8Array;
  private at = 0;
  private overrun = false;

  constructor(size: number) {
    this.bytes = new Uint8Array(size);
  }

  add(piece: Uint8Array): void {
    if (this.at + piece.byteLength > this.bytes.byteLength) this.overrun = true;
    else this.bytes.set(piece, this.at);
    this.at += piece.byteLength;
  }

  whole(): Uint8Array {
    if (this.overrun || this.at !== this.bytes.byteLength) throw new PictureRefused(CHANGED_WHILE_READ);
    return this.bytes;
  }
}

/** What a message moves rather than copies. */
const moved = (bytes: PictureBytes): Transferable[] => (bytes instanceof Blob ? [] : [bytes.buffer as ArrayBuffer]);

/** The worker's side of the messages, as the entry file hands it its global scope. */
export interface DecoderScope {
  onmessage: ((e: MessageEvent<DecodeRequest>) => void) | null;
  postMessage(message: DecodeReply, transfer?: Transferable[]): void;
  createImageBitmap: BitmapDecoder;
}

export function decodeInWorker(scope: DecoderScope): void {
  const assemblies = new Map<number, PieceAssembly>();
  const answer = (id: number, work: () => Promise<ImageBitmap>) =>
    work().then(
      (bitmap) => scope.postMessage({ id, bitmap }, [bitmap]),
      (err: unknown) => {
        if (err instanceof DecodeFailed) scope.postMessage({ id, error: err.message, bytes: err.bytes }, moved(err.bytes));
        else scope.postMessage({ id, refused: messageOf(err) });
      },
    );
  const decode: BitmapDecoder = (b, o) => scope.createImageBitmap(b, o);
  scope.onmessage = (e) => {
    const m = e.data;
    if ('bytes' in m) void answer(m.id, () => decodeChecked(m.bytes, decode));
    else if ('size' in m) assemblies.set(m.id, new PieceAssembly(m.size));
    else if ('piece' in m) assemblies.get(m.id)?.add(m.piece);
    else if ('abort' in m) assemblies.delete(m.id);
    else {
      const assembly = assemblies.get(m.id);
      assemblies.delete(m.id);
      if (assembly) void answer(m.id, async () => decodeChecked(assembly.whole(), decode));
    }
  };
}

export interface DecoderLike {
  onmessage: ((e: MessageEvent<DecodeReply>) => void) | null;
  onerror: ((e: ErrorEvent) => void) | null;
  postMessage(message: DecodeRequest, transfer?: Transferable[]): void;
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

  /** The bitmap of the bytes. A view's buffer moves to the worker where it can: the caller keeps no use of it. */
  decode(bytes: PictureBytes): Promise<ImageBitmap> {
    const worker = this.workerOrNull();
    if (!worker) return decodeChecked(bytes, (b, o) => createImageBitmap(b, o));
    const id = this.nextId++;
    const done = this.awaitReply(id);
    send(worker, { id, bytes }, moved(bytes));
    return done;
  }

  /** The bitmap of a file read piece by piece: each piece goes to the worker as it arrives. */
  async decodePieces(read: PieceReader): Promise<ImageBitmap> {
    const worker = this.workerOrNull();
    if (!worker) {
      let assembly: PieceAssembly | null = null;
      await read((size) => {
        const a = (assembly = new PieceAssembly(size));
        return (piece) => a.add(piece);
      });
      if (!assembly) throw new PictureRefused(CHANGED_WHILE_READ);
      return decodeChecked((assembly as PieceAssembly).whole(), (b, o) => createImageBitmap(b, o));
    }
    const id = this.nextId++;
    // Answered (or failed, should the worker die) whenever it comes; awaited once every piece is sent.
    const done = this.awaitReply(id);
    done.catch(() => undefined);
    let opened = false;
    try {
      await read((size) => {
        opened = true;
        worker.postMessage({ id, size });
        return (piece) => send(worker, { id, piece }, [piece.buffer as ArrayBuffer]);
      });
    } catch (e) {
      this.pending.delete(id);
      if (opened) worker.postMessage({ id, abort: true });
      throw e;
    }
    if (!opened) {
      this.pending.delete(id);
      throw new PictureRefused(CHANGED_WHILE_READ);
    }
    worker.postMessage({ id, end: true });
    return done;
  }

  private awaitReply(id: number): Promise<ImageBitmap> {
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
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
      else waiting.reject(new DecodeFailed(reply.error, reply.bytes));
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

/** Posts the message moving what it can; bytes the host's page extension made cannot be moved and are copied. */
function send(worker: DecoderLike, message: DecodeRequest, transfer: Transferable[]): void {
  try {
    worker.postMessage(message, transfer);
  } catch {
    worker.postMessage(message);
  }
}

let shared: PictureDecoder | null = null;

/** The page's one picture decoder. */
export function pictureDecoder(): PictureDecoder {
  shared ??= new PictureDecoder();
  return shared;
}
