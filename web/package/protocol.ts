// Messages between the page and the packing worker. Every reply carries the
// id of the request it answers; a request gets any number of progress
// replies, then exactly one final reply.
import type { ShowPackage } from '../document';
import type { MissingPhoto } from './parse';
import type { CrcList } from './photoCrcs';
import type { SpanList } from './photoSpans';
import type { ArchivePiece } from './zip/blobWriter';
import type { BlockCrcs } from './zip/blockCrcs';

export interface ParseRequest {
  id: number;
  kind: 'parse';
  /** Exactly the bytes of a package file; moved to the worker. */
  buffer: ArrayBuffer;
  /** The CRC-32 of each block of the bytes, where the shell made them as it read the file. */
  blockCrcs?: BlockCrcs;
}

export interface BuildRequest {
  id: number;
  kind: 'build';
  pkg: ShowPackage;
  /** Checksums known for the document's photo byte objects, in document order; absent when none is. */
  photoCrcs?: CrcList;
  /** Offsets of the photo byte objects' bytes in one file on disk, in document order: the build may then give pieces. */
  photoSpans?: SpanList;
  /** True when photos placed by `photoSpans` go as marks of their size, without their bytes (see photoSpans.ts). */
  bytesLeftOut?: true;
}

export type PackingRequest = ParseRequest | BuildRequest;

export interface ProgressReply {
  id: number;
  kind: 'progress';
  percent: number;
}

export interface ParsedReply {
  id: number;
  kind: 'parsed';
  pkg: ShowPackage;
  /** The manifest's `formatVersion` when it is newer than this program's; else absent. */
  newerFormat?: number;
  /** Listed photos that were missing or damaged; absent when there were none. */
  missingPhotos?: MissingPhoto[];
  /** Checksums of the photo byte objects, checked while reading, in document order; absent without photos. */
  photoCrcs?: CrcList;
  /** Offsets of the photo byte objects' bytes stored in the package read, in document order; absent when none is stored. */
  photoSpans?: SpanList;
}

export interface BuiltReply {
  id: number;
  kind: 'built';
  /** The package's bytes; moved to the page. */
  buffer: ArrayBuffer;
  fileName: string;
  /** Checksums known for the request's photo byte objects after the build, in document order; absent when none is. */
  photoCrcs?: CrcList;
  /** With them, `buffer` is only the package's own bytes, which these place between ranges of the spans' file. */
  pieces?: ArchivePiece[];
  /** Offsets of the photo byte objects' bytes stored in the package built, in document order. */
  photoAt?: SpanList;
}

export interface ErrorReply {
  id: number;
  kind: 'error';
  message: string;
  /** A build given stand-ins for some photos' bytes failed: it may work with the bytes. */
  wantsBytes?: true;
}

export type PackingReply = ProgressReply | ParsedReply | BuiltReply | ErrorReply;
export type FinalReply = ParsedReply | BuiltReply | ErrorReply;
