import {
  EMPTY_FAVORITES,
  EMPTY_HISTORY,
  FORMAT_VERSION,
  isListedPhoto,
  isRecord,
  nestsDeeperThan,
  makeMeta,
  normalizePackage,
  readPhotoSlots,
  recordEntries,
  type MetaInput,
  type PhotoRef,
  type ShowPackage,
} from '../document';
import {
  CUES_ENTRY,
  FAVORITES_ENTRY,
  FIXTURES_ENTRY,
  GROUPS_ENTRY,
  HISTORY_ENTRY,
  LIST_SECTIONS,
  MANIFEST_ENTRY,
  PRESETS_ENTRY,
  REQUIRED_ENTRIES,
  SHOW_ENTRY,
  isNewerFormat,
  photoExtension,
  photoMimeType,
  type PhotoSection,
} from './layout';
import { rememberBlobCrc } from './photoCrcs';
import { rememberReadAt } from './photoSpans';
import { countListedPhotos } from './slots';
import { progressReporter } from './progress';
import { yieldControl, type YieldFn } from './yieldControl';
import { METHOD_STORE } from './zip/format';
import type { BlockCrcs } from './zip/blockCrcs';
import { ArchiveError, openArchive, type ZipArchive } from './zip/reader';

/** What `photoSink` learns of a photo besides its entry name and bytes. */
export interface PhotoSinkInfo {
  mime: string;
  ext: string;
  /** CRC-32 of the bytes, checked against the archive's. */
  crc: number;
  /** Where the bytes lie, as they are, in the package's bytes (stored entries only). */
  at?: number;
}

/** Turns a photo's bytes into the fields it is held by (the worker's sink gives a `blob`). */
export type PhotoSink = (entryName: string, bytes: Uint8Array, info: PhotoSinkInfo) => Partial<PhotoRef>;

/** A photo that a record lists but that could not be had from the archive. */
export interface MissingPhoto {
  /** The entry name the record lists. */
  entry: string;
  section: PhotoSection;
  /** Position of the record in its list, from 0 (0 for the show). */
  index: number;
  /** Slot number, from 1. */
  slot: number;
  /** Present when the entry is there but damaged: what is wrong with it. */
  damage?: string;
}

export interface ParseOptions {
  onProgress?: (percent: number) => void;
  onNewerFormat?: (formatVersion: number) => void;
  photoSink?: PhotoSink;
  /** Told of every listed photo that is missing or damaged, in reading order. */
  onMissingPhoto?: (missing: MissingPhoto) => void;
  /** Console line writer for the missing-photo warning. */
  warn?: (line: string) => void;
  yieldControl?: YieldFn;
  /** Checksums of the bytes' blocks, made while they were read: stored photos are checked by them. */
  blockCrcs?: BlockCrcs;
}

export const MISSING_PHOTO_WARNING = 'tessary: photo listed but missing in package: ';
export const DAMAGED_PHOTO_WARNING = 'tessary: photo damaged in package: ';

// show.json holds the show record: texts and, at most, six photos' marks of
// MAX_STROKES strokes of MAX_STROKE_NUMBERS numbers each, under 100 MB even
// then. Real shows hold kilobytes; more than this is a bomb.
export const MAX_SHOW_JSON_BYTES = 128 * 1024 * 1024;

/**
 * No entry of a show nests more than a few levels (a record, its marks, their strokes); one nested
 * deeper is a bomb: copying it to the page would overflow the stack.
 */
export const MAX_JSON_DEPTH = 256;

/** Photos found per yield while reading. */
const READ_YIELD_PERIOD = 12;

/** Holds the photo's bytes in a byte object typed with its MIME type, and keeps their checksum for the next save. */
export const blobPhotoSink: PhotoSink = (_name, bytes, { mime, crc, at }) => {
  const blob = new Blob([bytes as BlobPart], { type: mime });
  rememberBlobCrc(blob, crc);
  if (at !== undefined) rememberReadAt(blob, at);
  return { blob };
};

/**
 * Holds the photo's bytes as they were read: a stored photo as a view of
 * the package's own bytes (nothing is copied), a deflated one as the bytes
 * it unpacked to; their checksum and place are kept for the next save. The
 * packing worker's sink: byte objects of the web view would copy every
 * photo into another process, which takes seconds for a show's photos.
 */
export const bytesPhotoSink: PhotoSink = (_name, bytes, { crc, at }) => {
  rememberBlobCrc(bytes, crc);
  if (at !== undefined) rememberReadAt(bytes, at);
  return { bytes };
};

type Rec = Record<string, unknown>;


export { nestsDeeperThan };

async function readJson(archive: ZipArchive, name: string, text?: string): Promise<unknown> {
  const source = text ?? (await archive.readTextAsync(archive.findFile(name)!));
  if (nestsDeeperThan(source, MAX_JSON_DEPTH)) {
    throw new ArchiveError(`${name} nests deeper than ${MAX_JSON_DEPTH} levels, which no show does.`);
  }
  try {
    return JSON.parse(source);
  } catch (e) {
    throw new ArchiveError(`${name} is not valid JSON (${e instanceof Error ? e.message : String(e)}).`);
  }
}

/** The parsed entry, or undefined when the archive has no such file. */
async function readOptionalJson(archive: ZipArchive, name: string): Promise<unknown> {
  return archive.findFile(name) ? readJson(archive, name) : undefined;
}

const PHOTO_KEYS = new Set(['photos', 'photo1', 'photo2', 'photo3', '__proto__']);

/** The record's members without its photo fields, then the resolved `photos`. */
function rebuild(record: Rec, photos: (PhotoRef | null)[]): Rec {
  const out: Rec = {};
  for (const key of Object.keys(record)) if (!PHOTO_KEYS.has(key)) out[key] = record[key];
  out.photos = photos;
  return out;
}

/**
 * Reads a package's bytes into a normalised document. Photos are read one at
 * a time and held as whatever `photoSink` makes of them (never base64). Fails
 * with a message: "Package is missing " and the first missing required
 * entry, or a text beginning "The package is damaged: ".
 */
export async function parsePackage(bytes: ArrayBuffer | Uint8Array, options: ParseOptions = {}): Promise<ShowPackage> {
  const report = progressReporter(options.onProgress);
  const pause = options.yieldControl ?? yieldControl;
  const sink = options.photoSink ?? blobPhotoSink;
  const warn = options.warn ?? ((line: string) => console.warn(line));

  report(2);
  await pause();
  const base = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const archive = openArchive(base, { blockCrcs: options.blockCrcs });
  report(8);
  for (const name of REQUIRED_ENTRIES) {
    if (!archive.findFile(name)) throw new Error(`Package is missing ${name}`);
  }
  report(12);
  const showEntry = archive.findFile(SHOW_ENTRY)!;
  if (showEntry.size > MAX_SHOW_JSON_BYTES) {
    throw new ArchiveError(`${SHOW_ENTRY} claims ${showEntry.size} bytes, more than any show holds.`);
  }
  const texts: string[] = [];
  for (const name of REQUIRED_ENTRIES) texts.push(await archive.readTextAsync(archive.findFile(name)!));
  report(18);

  const showValue = await readJson(archive, SHOW_ENTRY, texts[0]);
  if (showValue === null) throw new ArchiveError(`${SHOW_ENTRY} holds null instead of the show record.`);
  const show: Rec = isRecord(showValue) ? showValue : {};
  const lists: Record<(typeof LIST_SECTIONS)[number], Rec[]> = {
    fixtures: recordEntries(await readJson(archive, FIXTURES_ENTRY, texts[1])),
    presets: recordEntries(await readJson(archive, PRESETS_ENTRY, texts[2])),
    cues: recordEntries(await readOptionalJson(archive, CUES_ENTRY)),
    groups: recordEntries(await readOptionalJson(archive, GROUPS_ENTRY)),
  };
  const favorites = await readOptionalJson(archive, FAVORITES_ENTRY);
  const manifest = await readOptionalJson(archive, MANIFEST_ENTRY);
  if (isRecord(manifest) && isNewerFormat(manifest.formatVersion)) options.onNewerFormat?.(manifest.formatVersion);
  const history = await readOptionalJson(archive, HISTORY_ENTRY);

  const listed = countListedPhotos(show, lists.fixtures, lists.presets, lists.cues, lists.groups);
  let done = 0;
  const count = () => {
    done += 1;
    if (listed > 0) report(22 + (78 * done) / listed);
  };

  const resolve = async (section: PhotoSection, index: number, record: Rec): Promise<Rec> => {
    const names = readPhotoSlots(record, isListedPhoto);
    const photos: (PhotoRef | null)[] = [null, null, null, null, null, null];
    for (let i = 0; i < names.length; i++) {
      const entryName = names[i];
      if (entryName === null) continue;
      const ext = photoExtension(entryName);
      const mime = photoMimeType(ext);
      const entry = archive.findFile(entryName);
      let data: Uint8Array | null = null;
      let crc = 0;
      let at: number | undefined;
      if (!entry) {
        warn(MISSING_PHOTO_WARNING + entryName);
        options.onMissingPhoto?.({ entry: entryName, section, index, slot: i + 1 });
      } else {
        try {
          data = archive.readBytes(entry);
          crc = entry.crc;
          // A stored entry is a view into the package's bytes.
          if (entry.method === METHOD_STORE && data.buffer === base.buffer) at = data.byteOffset - base.byteOffset;
        } catch (e) {
          // A damaged photo costs that photo only, never the document.
          const damage = e instanceof Error ? e.message : String(e);
          warn(`${DAMAGED_PHOTO_WARNING}${entryName} (${damage})`);
          options.onMissingPhoto?.({ entry: entryName, section, index, slot: i + 1, damage });
        }
      }
      if (data === null) {
        count();
        continue;
      }
      const fields = sink(entryName, data, at === undefined ? { mime, ext, crc } : { mime, ext, crc, at });
      data = null;
      count();
      photos[i] = { base64: '', mime, ext, ...fields };
      if (done % READ_YIELD_PERIOD === 0) await pause();
    }
    return rebuild(record, photos);
  };

  const showRecord = await resolve('show', 0, show);
  if (listed === 0) report(100);
  const rebuilt: Record<string, Rec[]> = {};
  for (const section of LIST_SECTIONS) {
    const out: Rec[] = [];
    const list = lists[section];
    for (let i = 0; i < list.length; i++) out.push(await resolve(section, i, list[i]));
    rebuilt[section] = out;
  }
  report(100);

  const present = (v: unknown) => v !== undefined && v !== null;
  const meta = present(manifest)
    ? makeMeta(manifest as MetaInput)
    : makeMeta({ showId: Object.prototype.hasOwnProperty.call(show, 'id') ? show.id : undefined });
  return normalizePackage({
    version: FORMAT_VERSION,
    meta,
    history: present(history) ? history : EMPTY_HISTORY,
    show: showRecord,
    fixtures: rebuilt.fixtures,
    presets: rebuilt.presets,
    cues: rebuilt.cues,
    groups: rebuilt.groups,
    favorites: present(favorites) ? favorites : EMPTY_FAVORITES,
  });
}
