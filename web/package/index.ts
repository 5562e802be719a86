// Document packages: the .tessary layout, its reader and writer (run inside
// the packing worker) and the page's client of that worker.
export * from './layout';
export { packageFileName, DEFAULT_FILE_STEM } from './fileName';
export { countListedPhotos, writtenPhotoMarks } from './slots';
export { probeCompressible, compressionSample, PROBE_MIN_BYTES, PROBE_RATIO, type CompressionSample } from './probe';
export {
  parsePackage,
  blobPhotoSink,
  bytesPhotoSink,
  MISSING_PHOTO_WARNING,
  DAMAGED_PHOTO_WARNING,
  type ParseOptions,
  type PhotoSink,
  type PhotoSinkInfo,
  type MissingPhoto,
} from './parse';
export { buildPackage, blobPhotoSource, type BuildOptions, type BuildResult, type PhotoSource } from './build';
export { DAMAGED_PREFIX } from './zip/reader';
export type * from './protocol';
export { PackingWorker, startPackingWorker, handlePackingRequest, type PackingWorkerScope, type PostReply } from './worker';
export {
  PackingWorkerClient,
  packingWorkerClient,
  createPackingWorker,
  crashText,
  CRASH_PREFIX,
  UNREADABLE_REPLY,
  type PackingWorkerLike,
  type RequestKind,
} from './client';
export { spanSourceOf, photoSpanOf, type SpanList } from './photoSpans';
export { knownBlobCrc, photoBytesOf, photoBytesSize, type PhotoBytes } from './photoCrcs';
export { crc32 } from './zip/crc32';
export type { ArchivePiece } from './zip/blobWriter';
