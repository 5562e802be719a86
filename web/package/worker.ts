// The packing worker's message loop. It runs inside the worker (zipWorker.ts)
// and, in tests, inside a stand-in that delivers messages the same way.
import { isRecord } from '../document';
import { buildPackage, blobPhotoSource } from './build';
import { bytesPhotoSink, parsePackage, type MissingPhoto } from './parse';
import { crcListOf, photoBlobList, rememberCrcList, type PhotoBytes } from './photoCrcs';
import { heldIndexOf, readSpanListOf, withStandIns } from './photoSpans';
import type { PackingReply } from './protocol';
import type { BlockCrcs } from './zip/blockCrcs';

export interface PackingWorkerScope {
  postMessage(message: unknown, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent) => void) | null;
}

export type PostReply = (reply: PackingReply, transfer?: Transferable[]) => void;

function messageOf(e: unknown): string {
  if (e instanceof Error && e.message) return e.message;
  if (typeof e === 'object' && e !== null && typeof (e as { message?: unknown }).message === 'string') {
    const m = (e as { message: string }).message;
    if (m) return m;
  }
  return String(e);
}


function exactBuffer(data: Uint8Array): ArrayBuffer {
  const whole = data.byteOffset === 0 && data.byteLength === data.buffer.byteLength && data.buffer instanceof ArrayBuffer;
  return whole ? (data.buffer as ArrayBuffer) : (data.slice().buffer as ArrayBuffer);
}

function asPackageBytes(value: unknown): Uint8Array | null {
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  return null;
}

function isBlockCrcs(v: unknown): v is BlockCrcs {
  return isRecord(v) && v.crcs instanceof Uint32Array && typeof v.blockBytes === 'number';
}

/** The offsets posted beside a document for its photo byte objects; a list that does not fit is ignored. */
function spansByBlob(blobs: PhotoBytes[], list: unknown): Map<PhotoBytes, number> | undefined {
  if (!Array.isArray(list) || list.length !== blobs.length) return undefined;
  const out = new Map<PhotoBytes, number>();
  list.forEach((at, i) => {
    if (typeof at === 'number' && Number.isSafeInteger(at) && at >= 0) out.set(blobs[i], at);
  });
  return out.size > 0 ? out : undefined;
}

/** Handles one request; every failure, whatever the input, ends in an "error" reply. */
export async function handlePackingRequest(request: unknown, post: PostReply): Promise<void> {
  if (!isRecord(request) || typeof request.id !== 'number') return; // nobody to answer
  const id = request.id;
  const progress = (percent: number) => post({ id, kind: 'progress', percent });
  let final: { reply: PackingReply; transfer?: Transferable[] };
  let standIns = 0;
  try {
    if (request.kind === 'parse') {
      const bytes = asPackageBytes(request.buffer);
      if (!bytes) throw new Error('The package\'s bytes did not reach the packing worker.');
      let newer: number | undefined;
      const missing: MissingPhoto[] = [];
      const pkg = await parsePackage(bytes, {
        onProgress: progress,
        onNewerFormat: (v) => (newer = v),
        onMissingPhoto: (m) => missing.push(m),
        photoSink: bytesPhotoSink,
        ...(isBlockCrcs(request.blockCrcs) ? { blockCrcs: request.blockCrcs } : {}),
      });
      const reply: PackingReply = { id, kind: 'parsed', pkg };
      if (newer !== undefined) reply.newerFormat = newer;
      if (missing.length > 0) reply.missingPhotos = missing;
      const crcs = crcListOf(pkg);
      if (crcs) reply.photoCrcs = crcs;
      const spans = readSpanListOf(pkg);
      if (spans) reply.photoSpans = spans;
      // The photos' bytes go back with the document: the package's bytes (which stored photos are views of) and what deflated ones unpacked to.
      const buffers = new Set<ArrayBuffer>();
      for (const b of photoBlobList(pkg)) if (b instanceof Uint8Array && b.buffer instanceof ArrayBuffer) buffers.add(b.buffer);
      final = { reply, transfer: [...buffers] };
    } else {
      const posted = request.bytesLeftOut === true ? withStandIns(request.pkg) : { pkg: request.pkg, standIns: 0 };
      standIns = posted.standIns;
      const pkg = posted.pkg;
      rememberCrcList(pkg, request.photoCrcs);
      const blobs = photoBlobList(pkg);
      const sourceAt = spansByBlob(blobs, request.photoSpans);
      const built = await buildPackage(pkg as never, {
        onProgress: progress,
        photoSource: blobPhotoSource,
        heldIndex: heldIndexOf,
        ...(sourceAt ? { sourceAt: (blob: PhotoBytes) => sourceAt.get(blob) } : {}),
      });
      const buffer = exactBuffer(built.data);
      const reply: PackingReply = { id, kind: 'built', buffer, fileName: built.fileName };
      const crcs = crcListOf(pkg);
      if (crcs) reply.photoCrcs = crcs;
      if (built.pieces) reply.pieces = built.pieces;
      if (built.dataAt.size > 0) reply.photoAt = blobs.map((b) => built.dataAt.get(b) ?? null);
      final = { reply, transfer: [buffer] };
    }
  } catch (e) {
    final = { reply: { id, kind: 'error', message: messageOf(e), ...(standIns > 0 ? { wantsBytes: true as const } : {}) } };
  }
  try {
    post(final.reply, final.transfer);
  } catch (e) {
    // The result could not be cloned for the page; the request must still end.
    try {
      post({ id, kind: 'error', message: `The packing worker could not hand over its result: ${messageOf(e)}` });
    } catch {
      // Nothing more can reach the page.
    }
  }
}

/**
 * The packing worker's message loop on the worker's global scope: each
 * request runs on its own, so several may be in progress at once.
 */
export class PackingWorker {
  constructor(private readonly scope: PackingWorkerScope) {
    scope.onmessage = (event) => {
      void this.handle(event.data);
    };
  }

  handle(request: unknown): Promise<void> {
    return handlePackingRequest(request, (reply, transfer) => this.scope.postMessage(reply, transfer ?? []));
  }
}

/** Installs the message loop on a worker's global scope. */
export function startPackingWorker(scope: PackingWorkerScope): PackingWorker {
  return new PackingWorker(scope);
}
