// The page's side of the packing worker: one worker, made on first use and
// again after a crash; requests are told apart by their ids. The page's
// client stops it as soon as nothing is pending: a worker kept alive held on
// to about 16 KB per photo after every build, never given back (19 MiB per
// save of a touring show), while a fresh one costs a build about 150 ms of
// cold code.
import { isRecord, type ShowPackage } from '../document';
import type { MissingPhoto } from './parse';
import { crcListOf, photoBlobList, rememberCrcList, rememberCrcsFor, type PhotoBytes } from './photoCrcs';
import { rememberSpansFor, withStoredMarks, type SpanList } from './photoSpans';
import type { ArchivePiece } from './zip/blobWriter';
import type { BuildRequest, BuiltReply, FinalReply, PackingReply, PackingRequest, ParsedReply, ParseRequest } from './protocol';
import type { BlockCrcs } from './zip/blockCrcs';

/** What the client needs of a background worker. */
export interface PackingWorkerLike {
  postMessage(message: unknown, transfer: Transferable[]): void;
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
  onmessageerror: ((event: MessageEvent) => void) | null;
  terminate(): void;
}

export type RequestKind = PackingRequest['kind'];

interface PendingRequest {
  kind: RequestKind;
  resolve: (reply: FinalReply) => void;
  reject: (error: Error) => void;
  onProgress?: (percent: number) => void;
}

/** Failures of builds that were given stand-ins for some photos' bytes. */
const wantsBytes = new WeakSet<object>();

export const CRASH_PREFIX = 'The packing worker crashed: ';
export const UNREADABLE_REPLY = 'The packing worker returned data that could not be read.';

/** The crash text for one request: only a save may say that nothing was written. */
export function crashText(kind: RequestKind, detail: string): string {
  const reason = detail || 'unknown error';
  return kind === 'parse'
    ? `${CRASH_PREFIX}${reason}. The file was not opened — try opening it again.`
    : `${CRASH_PREFIX}${reason}. Nothing was written — try saving again.`;
}


function messageOf(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}

export function createPackingWorker(): PackingWorkerLike {
  return new Worker(new URL('./zipWorker.ts', import.meta.url), { type: 'module' });
}

/** How long the page's packing worker may sit idle before it is stopped: only until the requests queued meanwhile. */
export const PACKING_IDLE_STOP_MS = 0;

export interface PackingClientOptions {
  /** Stop the worker once no request has been pending for this long; never, when not given. */
  idleStopMs?: number;
}

export class PackingWorkerClient {
  private worker: PackingWorkerLike | null = null;
  private nextId = 1;
  private readonly pending = new Map<number, PendingRequest>();
  private idleTimer: ReturnType<typeof setTimeout> | null = null;

  constructor(
    private readonly makeWorker: () => PackingWorkerLike = createPackingWorker,
    private readonly options: PackingClientOptions = {},
  ) {}

  /** The page's worker, started when there is none. */
  getPackingWorker(): PackingWorkerLike {
    if (this.worker) return this.worker;
    const worker = this.makeWorker();
    // Handlers act only while this worker is the client's: a forgotten
    // worker's late messages and failures are ignored.
    worker.onmessage = (event) => {
      if (this.worker === worker) this.onReply(event.data);
    };
    worker.onerror = (event) => {
      if (this.worker !== worker) return;
      const message = (event as Partial<ErrorEvent> | null)?.message;
      this.failAllPending((kind) => crashText(kind, typeof message === 'string' ? message : ''));
    };
    worker.onmessageerror = () => {
      if (this.worker === worker) this.failAllPending(UNREADABLE_REPLY);
    };
    this.worker = worker;
    return worker;
  }

  /** Registers the request under its id and posts it, moving `transfer`; resolves with the final reply. */
  sendPackingRequest(
    request: PackingRequest,
    onProgress?: (percent: number) => void,
    transfer: Transferable[] = [],
  ): Promise<FinalReply> {
    return new Promise<FinalReply>((resolve, reject) => {
      this.cancelIdleStop();
      this.pending.set(request.id, { kind: request.kind, resolve, reject, onProgress });
      let worker: PackingWorkerLike;
      try {
        worker = this.getPackingWorker();
      } catch (e) {
        this.pending.delete(request.id);
        reject(new Error(crashText(request.kind, messageOf(e))));
        return;
      }
      try {
        worker.postMessage(request, transfer);
      } catch (e) {
        this.pending.delete(request.id);
        this.stopWhenIdle();
        reject(new Error(`The packing worker could not be given the request: ${messageOf(e)}`));
      }
    });
  }

  private cancelIdleStop(): void {
    if (this.idleTimer === null) return;
    clearTimeout(this.idleTimer);
    this.idleTimer = null;
  }

  /** Stops the worker after the idle time, unless a request comes first. */
  private stopWhenIdle(): void {
    const ms = this.options.idleStopMs;
    if (ms === undefined || this.pending.size > 0 || !this.worker || this.idleTimer !== null) return;
    this.idleTimer = setTimeout(() => {
      this.idleTimer = null;
      const idle = this.worker;
      if (this.pending.size > 0 || !idle) return;
      this.worker = null;
      try {
        idle.terminate();
      } catch {
        // already gone
      }
    }, ms);
  }

  /** Fails every pending request, forgets the worker; the next request starts a new one. */
  failAllPending(message: string | ((kind: RequestKind) => string)): void {
    const failed = [...this.pending.values()];
    this.pending.clear();
    this.cancelIdleStop();
    const old = this.worker;
    this.worker = null;
    if (old) {
      try {
        old.terminate();
      } catch {
        // already gone
      }
    }
    const errors = new Map<string, Error>();
    for (const p of failed) {
      const text = typeof message === 'function' ? message(p.kind) : message;
      let error = errors.get(text);
      if (!error) errors.set(text, (error = new Error(text)));
      p.reject(error);
    }
  }

  /**
   * Reads a package file's bytes (moved: the caller no longer holds them)
   * into a normalised document with photos as byte objects.
   */
  async requestParse(
    buffer: ArrayBuffer,
    onProgress?: (percent: number) => void,
    onNewerFormat?: (formatVersion: number) => void,
    onMissingPhotos?: (missing: MissingPhoto[]) => void,
    sourceFile?: string,
    blockCrcs?: BlockCrcs,
  ): Promise<ShowPackage> {
    const id = this.nextId++;
    const request: ParseRequest = { id, kind: 'parse', buffer };
    if (blockCrcs) request.blockCrcs = blockCrcs;
    const reply = (await this.sendPackingRequest(request, onProgress, [buffer])) as ParsedReply;
    if (reply.kind !== 'parsed' || !isRecord(reply.pkg)) throw new Error(UNREADABLE_REPLY);
    // Kept for the next save of these photos, which then need not be read to be checksummed.
    rememberCrcList(reply.pkg, reply.photoCrcs);
    // ...nor read at all, where they lie stored in the file they came from.
    if (sourceFile) rememberSpansFor(photoBlobList(reply.pkg), reply.photoSpans, sourceFile);
    if (typeof reply.newerFormat === 'number') onNewerFormat?.(reply.newerFormat);
    if (Array.isArray(reply.missingPhotos) && reply.missingPhotos.length > 0) onMissingPhotos?.(reply.missingPhotos);
    return reply.pkg;
  }

  /**
   * Writes a document into a package's bytes; the document is not changed.
   * The answer may hold `pieces`: `buffer` is then only the package's own
   * bytes, to go between ranges of the file the photos lie in (given by
   * `photoSpans`, offsets of its photos' bytes in one file, as
   * `spanSourceOf` gives them) and the bytes of photos the page holds
   * (`photos`, the document's photo byte objects, numbered as the pieces
   * name them). `placed(file)` keeps where the photos lie in the package
   * once it is that file on disk.
   */
  async requestBuild(
    pkg: ShowPackage,
    onProgress?: (percent: number) => void,
    photoSpans?: SpanList,
  ): Promise<{ buffer: ArrayBuffer; fileName: string; pieces?: ArchivePiece[]; photos: PhotoBytes[]; placed: (file: string) => void }> {
    const photoCrcs = crcListOf(pkg);
    const request = (): BuildRequest => {
      const r: BuildRequest = { id: this.nextId++, kind: 'build', pkg };
      if (photoCrcs) r.photoCrcs = photoCrcs;
      if (photoSpans) r.photoSpans = photoSpans;
      return r;
    };
    // The photos as posted: the answer's checksums follow this order.
    const blobs = photoBlobList(pkg);
    const first = request();
    const marked = withStoredMarks(pkg, photoSpans, photoCrcs);
    if (marked) Object.assign(first, { pkg: marked, bytesLeftOut: true });
    let reply: BuiltReply;
    try {
      reply = (await this.sendPackingRequest(first, onProgress)) as BuiltReply;
    } catch (e) {
      // A build that needed the bytes left out is asked again with them (each photo's own, never the file it is a view of).
      if (!marked || !wantsBytes.has(e as object)) throw e;
      const again = request();
      again.pkg = withStoredMarks(pkg, undefined, undefined) ?? pkg;
      reply = (await this.sendPackingRequest(again, onProgress)) as BuiltReply;
    }
    if (reply.kind !== 'built' || !(reply.buffer instanceof ArrayBuffer)) throw new Error(UNREADABLE_REPLY);
    if (reply.pieces !== undefined && !validPieces(reply.pieces, reply.buffer.byteLength, blobs)) throw new Error(UNREADABLE_REPLY);
    rememberCrcsFor(blobs, reply.photoCrcs);
    const placed = (file: string) => rememberSpansFor(blobs, reply.photoAt ?? blobs.map(() => null), file);
    return { buffer: reply.buffer, fileName: String(reply.fileName), ...(reply.pieces ? { pieces: reply.pieces } : {}), photos: blobs, placed };
  }

  private onReply(data: unknown): void {
    if (!isRecord(data) || typeof data.id !== 'number') return;
    const pending = this.pending.get(data.id);
    if (!pending) return;
    const reply = data as unknown as PackingReply;
    if (reply.kind === 'progress') {
      try {
        pending.onProgress?.(reply.percent);
      } catch (e) {
        console.error(e);
      }
      return;
    }
    this.pending.delete(reply.id);
    this.stopWhenIdle();
    if (reply.kind === 'error') {
      const error = new Error(String(reply.message));
      if (reply.wantsBytes === true) wantsBytes.add(error);
      pending.reject(error);
    } else pending.resolve(reply);
  }
}

/** Pieces that use up exactly the body's bytes, each of whole numbers, and name only photos the page holds as bytes of that length. */
function validPieces(pieces: unknown, bodyLength: number, photos: readonly PhotoBytes[]): pieces is ArchivePiece[] {
  if (!Array.isArray(pieces)) return false;
  let used = 0;
  for (const p of pieces) {
    if (!Array.isArray(p) || p.length < 1 || p.length > 3 || !p.every((n) => Number.isSafeInteger(n) && n >= 0)) return false;
    if (p.length === 1) used += p[0];
    if (p.length === 2) {
      const held = photos[p[0]];
      if (!(held instanceof Uint8Array) || held.byteLength !== p[1]) return false;
    }
  }
  return used === bodyLength;
}

let shared: PackingWorkerClient | null = null;

/** The page's one packing client. */
export function packingWorkerClient(): PackingWorkerClient {
  if (!shared) shared = new PackingWorkerClient(createPackingWorker, { idleStopMs: PACKING_IDLE_STOP_MS });
  return shared;
}
