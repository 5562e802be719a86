import { FORMAT_VERSION, normalizePackage, type PhotoRef, type ShowPackage } from '../document';
import { packageFileName } from './fileName';
import { photoLabel } from './labels';
import {
  CUES_ENTRY,
  FAVORITES_ENTRY,
  FIXTURES_ENTRY,
  GROUPS_ENTRY,
  HISTORY_ENTRY,
  LIST_SECTIONS,
  MANIFEST_ENTRY,
  PACKAGE_EXTENSIONS,
  PRESETS_ENTRY,
  SHOW_ENTRY,
  formatJson,
  photoEntryName,
  type PhotoSection,
} from './layout';
import { compressionSample, probeCompressible } from './probe';
import { progressReporter } from './progress';
import { writtenPhotoMarks } from './slots';
import { yieldControl, type YieldFn } from './yieldControl';
import { base64ByteLength, decodeBase64 } from './zip/base64';
import { METHOD_DEFLATE, METHOD_STORE, type ZipMethod } from './zip/format';
import { HeldBytes, SourceRange, ZipBlobWriter, type ArchivePiece } from './zip/blobWriter';
import { ZipWriter, archiveSize, prepareEntry, type PreparedEntry } from './zip/writer';
import { knownBlobCrc, photoBytesOf, photoBytesSize, rememberComputedCrc, type PhotoBytes } from './photoCrcs';

/** Bytes of a photo, or nothing when the photo holds none that the source can give. */
export type PhotoSource = (photo: PhotoRef) => Promise<Uint8Array | ArrayBuffer | null | undefined>;

export interface BuildOptions {
  onProgress?: (percent: number) => void;
  photoSource?: PhotoSource;
  yieldControl?: YieldFn;
  /** Date stamped on the entries. */
  date?: Date;
  /**
   * Offsets at which photo byte objects' bytes lie, stored, in the file the
   * document was read from (or last saved to). With it a build may give
   * `pieces`: such photos are then ranges of that file, never read here.
   */
  sourceAt?: (blob: PhotoBytes) => number | undefined;
  /**
   * The number of the page's photo (among the document's photo byte
   * objects) whose bytes a byte object stands in for, where the page holds
   * them itself. With it a build may give `pieces` in which such photos are
   * pieces of their own, for the page to write.
   */
  heldIndex?: (blob: PhotoBytes) => number | undefined;
}

export interface BuildResult {
  /** The package's bytes; with `pieces`, only its own bytes, which the pieces place between ranges of the source file. */
  data: Uint8Array;
  fileName: string;
  /** The package as the body's bytes between ranges of the source file, when `sourceAt` placed photos there. */
  pieces?: ArchivePiece[];
  /** Where each photo byte object's bytes lie, stored, in the package built (photos not stored are absent). */
  dataAt: Map<PhotoBytes, number>;
}

/** Photos fetched at once; the next batch starts when the whole batch is in. */
const FETCH_BATCH = 32;
/** Records of a list written per yield. */
const WRITE_YIELD_PERIOD = 12;

/** Bytes of the photo's byte object: its `bytes` as they are, or its `blob`'s, read. */
export const blobPhotoSource: PhotoSource = async (photo) => {
  const bytes = photoBytesOf(photo);
  if (bytes instanceof Uint8Array) return bytes;
  return bytes ? new Uint8Array(await bytes.arrayBuffer()) : undefined;
};

interface PlannedPhoto {
  section: PhotoSection;
  index: number;
  /** From 1. */
  slot: number;
  record: unknown;
  photo: PhotoRef;
  name: string;
}

const SAFE_EXT = /^[A-Za-z0-9]{1,16}$/;

// An extension goes into an entry name; anything but letters and digits (a
// point, a slash) would change the name's meaning, so it falls back to the
// photo's type.
function extensionOf(photo: PhotoRef): string {
  if (typeof photo.ext === 'string' && SAFE_EXT.test(photo.ext)) return photo.ext;
  switch (photo.mime) {
    case 'image/png':
      return 'png';
    case 'image/webp':
      return 'webp';
    case 'image/jpeg':
      return 'jpg';
    default:
      return 'bin';
  }
}

function hasBase64(photo: PhotoRef): boolean {
  return typeof photo.base64 === 'string' && photo.base64 !== '';
}

function recordsOf(pkg: ShowPackage, section: PhotoSection): readonly { photos: (PhotoRef | null)[] }[] {
  return section === 'show' ? [pkg.show] : pkg[section];
}

function planPhotos(pkg: ShowPackage): PlannedPhoto[] {
  const out: PlannedPhoto[] = [];
  for (const section of ['show', ...LIST_SECTIONS] as PhotoSection[]) {
    const records = recordsOf(pkg, section);
    for (let index = 0; index < records.length; index++) {
      const record = records[index];
      record.photos.forEach((photo, i) => {
        if (!photo) return;
        const name = photoEntryName(section, index, i + 1, extensionOf(photo));
        out.push({ section, index, slot: i + 1, record, photo, name });
      });
    }
  }
  return out;
}

function cannotSave(item: PlannedPhoto, why: string): Error {
  return new Error(`Cannot save: ${photoLabel(item.section, item.index, item.slot, item.record)} ${why}.`);
}

function asBytes(value: Uint8Array | ArrayBuffer | ArrayBufferView | null | undefined): Uint8Array | null {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  return null;
}

/** The bytes a source answered with for the item, or the error that names the photo. */
function bytesOf(item: PlannedPhoto, answer: PromiseSettledResult<Uint8Array | ArrayBuffer | null | undefined>): Uint8Array {
  if (answer.status === 'rejected') {
    const reason = answer.reason instanceof Error ? answer.reason.message : String(answer.reason);
    throw cannotSave(item, `could not be read (${reason})`);
  }
  const data = asBytes(answer.value);
  if (!data) throw cannotSave(item, 'has no bytes to save');
  return data;
}

function blobOf(photo: PhotoRef): PhotoBytes | undefined {
  return photoBytesOf(photo);
}

function decodedBase64(item: PlannedPhoto): Uint8Array {
  try {
    return decodeBase64(item.photo.base64);
  } catch {
    throw cannotSave(item, 'holds base64 text that cannot be decoded');
  }
}

/**
 * Fetches photo bytes from the source 32 at a time as the writer reaches
 * them. While one batch is written the next one is fetched, so at most two
 * batches are held beside the archive being written.
 */
class PhotoFetcher {
  private readonly queue: PlannedPhoto[];
  private readonly position = new Map<PlannedPhoto, number>();
  private readonly bytes = new Map<PlannedPhoto, Uint8Array>();
  private readonly batches: Promise<void>[] = [];

  constructor(plan: readonly PlannedPhoto[], private readonly source: PhotoSource) {
    this.queue = plan.filter((p) => !hasBase64(p.photo));
    this.queue.forEach((p, i) => this.position.set(p, i));
  }

  /** Bytes already fetched, by photo (for the compression sample). */
  fetchedByPhoto(): Map<PhotoRef, Uint8Array> {
    const out = new Map<PhotoRef, Uint8Array>();
    for (const [item, data] of this.bytes) if (!out.has(item.photo)) out.set(item.photo, data);
    return out;
  }

  /** Starts batch `n` unless it has started; the next batch starts only when the whole one before it is in. */
  batch(n: number): Promise<void> {
    if (n * FETCH_BATCH >= this.queue.length) return Promise.resolve();
    let started = this.batches[n];
    if (!started) {
      const before = n > 0 ? this.batch(n - 1) : Promise.resolve();
      started = before.then(() => this.fetch(this.queue.slice(n * FETCH_BATCH, (n + 1) * FETCH_BATCH)));
      // A failure is reported when the writer reaches the batch, not before.
      started.catch(() => {});
      this.batches[n] = started;
    }
    return started;
  }

  private async fetch(batch: PlannedPhoto[]): Promise<void> {
    const answers = await Promise.allSettled(batch.map((item) => this.source(item.photo)));
    answers.forEach((answer, i) => this.bytes.set(batch[i], bytesOf(batch[i], answer)));
  }

  /** The item's bytes, handed over once; the batch after the item's starts meanwhile. */
  async take(item: PlannedPhoto): Promise<Uint8Array> {
    const n = Math.floor(this.position.get(item)! / FETCH_BATCH);
    await this.batch(n);
    void this.batch(n + 1);
    const data = this.bytes.get(item)!;
    this.bytes.delete(item);
    return data;
  }

  /** Size the item will have, when it can be told before fetching. */
  expectedSize(item: PlannedPhoto): number {
    if (hasBase64(item.photo)) return base64ByteLength(item.photo.base64);
    const have = this.bytes.get(item);
    if (have) return have.length;
    const bytes = blobOf(item.photo);
    return bytes ? photoBytesSize(bytes) : 0;
  }
}

function recordJson(record: Record<string, unknown>, names: (string | null)[]): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(record)) if (key !== 'photos' && key !== 'photoMarks') out[key] = record[key];
  out.photos = names;
  const marks = writtenPhotoMarks(record.photoMarks as never[], names);
  if (marks) out.photoMarks = marks;
  return out;
}

function jsonEntries(pkg: ShowPackage, plan: readonly PlannedPhoto[]): PreparedEntry[] {
  const names = new Map<string, (string | null)[]>();
  for (const item of plan) {
    const key = `${item.section}:${item.index}`;
    let slots = names.get(key);
    if (!slots) names.set(key, (slots = [null, null, null, null, null, null]));
    slots[item.slot - 1] = item.name;
  }
  const none = () => [null, null, null, null, null, null];
  const rec = (section: PhotoSection) => (r: object, index: number) =>
    recordJson(r as Record<string, unknown>, names.get(`${section}:${index}`) ?? none());
  const show = { ...rec('show')(pkg.show, 0), version: FORMAT_VERSION };
  const encoder = new TextEncoder();
  const entry = (name: string, value: unknown) => prepareEntry(name, encoder.encode(formatJson(value)), METHOD_DEFLATE);
  return [
    entry(SHOW_ENTRY, show),
    entry(FIXTURES_ENTRY, pkg.fixtures.map(rec('fixtures'))),
    entry(PRESETS_ENTRY, pkg.presets.map(rec('presets'))),
    entry(CUES_ENTRY, pkg.cues.map(rec('cues'))),
    entry(GROUPS_ENTRY, pkg.groups.map(rec('groups'))),
    entry(FAVORITES_ENTRY, pkg.favorites),
    entry(MANIFEST_ENTRY, pkg.meta),
    entry(HISTORY_ENTRY, pkg.history),
  ];
}

/** Calls `step` for every planned photo in write order, with the yields and progress of a build. */
async function eachPhoto(
  pkg: ShowPackage,
  plan: readonly PlannedPhoto[],
  report: (value: number) => void,
  pause: YieldFn,
  step: (item: PlannedPhoto) => Promise<void> | void,
): Promise<void> {
  let written = 0;
  let at = 0;
  for (const section of ['show', ...LIST_SECTIONS] as PhotoSection[]) {
    const records = recordsOf(pkg, section);
    for (let index = 0; index < records.length; index++) {
      while (at < plan.length && plan[at].section === section && plan[at].index === index) {
        const item = plan[at++];
        await step(item);
        written += 1;
        report(2 + (33 * written) / plan.length);
      }
      if (section !== 'show' && index % WRITE_YIELD_PERIOD === WRITE_YIELD_PERIOD - 1) await pause();
    }
  }
}

/**
 * Writes a document into the bytes of a package: photos first (one method for
 * all of them, chosen by a probe), then the eight JSON entries. Every filled
 * photo slot is written or the build fails naming the record and slot: a
 * save never drops a photo silently. The caller's package is not changed.
 */
export async function buildPackage(input: ShowPackage, options: BuildOptions = {}): Promise<BuildResult> {
  const pkg = normalizePackage(input);
  const report = progressReporter(options.onProgress);
  const pause = options.yieldControl ?? yieldControl;
  const plan = planPhotos(pkg);
  const source = options.photoSource ?? (async () => undefined);
  const fileName = packageFileName(pkg.show.title) + PACKAGE_EXTENSIONS[0];
  const finishing = (p: unknown) => report(35 + (65 * Math.min(100, Math.max(0, Number(p) || 0))) / 100);

  report(1);
  await pause();

  // A checksum kept from a read holds for the bytes of the photo's own byte
  // object, so only a build that takes its bytes from there may use it.
  const fromBlob = (item: PlannedPhoto) => (source === blobPhotoSource && !hasBase64(item.photo) ? blobOf(item.photo) : undefined);
  const knownCrc = (item: PlannedPhoto): number | undefined => knownBlobCrc(fromBlob(item));
  // ...and one computed here is kept for the next save.
  const keepCrc = (item: PlannedPhoto, crc: number) => {
    const blob = fromBlob(item);
    if (blob) rememberComputedCrc(blob, crc);
  };
  // A photo stored in the source file was judged not worth compressing when that file was saved.
  const sourceAt = (item: PlannedPhoto): number | undefined => {
    const blob = fromBlob(item);
    return blob && knownCrc(item) !== undefined ? options.sourceAt?.(blob) : undefined;
  };
  // The caller writes the bytes it holds itself: those of a stand-in it marked
  // (whose checksum it sent), or of bytes it gave, which are checksummed here.
  const heldIndex = (item: PlannedPhoto): number | undefined => {
    const blob = fromBlob(item);
    if (!blob) return undefined;
    const index = options.heldIndex?.(blob);
    return index !== undefined && (blob instanceof Uint8Array || knownCrc(item) !== undefined) ? index : undefined;
  };
  const placeable = plan.some((item) => sourceAt(item) !== undefined || heldIndex(item) !== undefined);
  let method: ZipMethod | undefined;
  if (placeable || plan.some((item) => knownCrc(item) !== undefined)) {
    // The probe's sample is the first photo's bytes; the rest stay unread.
    const first = plan[0];
    // A stand-in the caller marked was stored in the package its bytes were read from.
    if (sourceAt(first) !== undefined || (heldIndex(first) !== undefined && knownCrc(first) !== undefined)) {
      method = METHOD_STORE;
    } else {
      const sample = hasBase64(first.photo)
        ? first.photo.base64
        : bytesOf(first, (await Promise.allSettled([source(first.photo)]))[0]);
      method = (await probeCompressible(sample)) ? METHOD_DEFLATE : METHOD_STORE;
    }
    if (method === METHOD_STORE && (placeable || mostlyKnown(plan, knownCrc))) {
      const placeOf = (item: PlannedPhoto): SourceRange | HeldBytes | undefined => {
        const bytes = fromBlob(item);
        if (!bytes) return undefined;
        const size = photoBytesSize(bytes);
        const at = sourceAt(item);
        if (at !== undefined) return new SourceRange(at, size);
        const held = heldIndex(item);
        return held === undefined ? undefined : new HeldBytes(held, size);
      };
      const built = await buildInBlob(pkg, plan, knownCrc, keepCrc, placeable ? placeOf : undefined, source, report, pause, options.date, finishing);
      return { ...built, fileName, dataAt: storedAt(plan, fromBlob, built.writer) };
    }
  }

  const fetcher = new PhotoFetcher(plan, source);
  await fetcher.batch(0);
  if (method === undefined) {
    const compressible = await probeCompressible(compressionSample(pkg, fetcher.fetchedByPhoto()));
    method = compressible ? METHOD_DEFLATE : METHOD_STORE;
  }
  const photoMethod = method;

  // Every planned photo is written or the build fails, so the JSON, which
  // names them, can be made first; the archive's size is then known and the
  // writer never has to grow its buffer when photos are stored.
  const json = jsonEntries(pkg, plan);
  const capacity = archiveSize([
    ...plan.map((item) => ({ name: item.name, stored: fetcher.expectedSize(item) })),
    ...json.map((e) => ({ name: e.name, stored: e.stored.length })),
  ]);
  const writer = new ZipWriter({ capacity, defaultMethod: METHOD_DEFLATE, date: options.date });
  await eachPhoto(pkg, plan, report, pause, async (item) => {
    const data = hasBase64(item.photo) ? decodedBase64(item) : await fetcher.take(item);
    const crc = knownCrc(item);
    const entry = prepareEntry(item.name, data, photoMethod, crc);
    if (crc === undefined) keepCrc(item, entry.crc);
    writer.addPrepared(entry);
  });
  for (const entry of json) writer.addPrepared(entry);
  report(35);
  await pause();
  const data = writer.finish(finishing);
  return { data, fileName, dataAt: photoMethod === METHOD_STORE ? storedAt(plan, fromBlob, writer) : new Map() };
}

/** Where the writer put each stored photo byte object's bytes. */
function storedAt(
  plan: readonly PlannedPhoto[],
  fromBlob: (item: PlannedPhoto) => PhotoBytes | undefined,
  writer: { dataOffset(name: string): number | undefined },
): Map<PhotoBytes, number> {
  const out = new Map<PhotoBytes, number>();
  for (const item of plan) {
    const blob = fromBlob(item);
    const at = writer.dataOffset(item.name);
    if (blob && at !== undefined) out.set(blob, at);
  }
  return out;
}

/** True when photos of known checksum hold at least as many bytes as the rest. */
function mostlyKnown(plan: readonly PlannedPhoto[], knownCrc: (item: PlannedPhoto) => number | undefined): boolean {
  let known = 0;
  let other = 0;
  for (const item of plan) {
    const bytes = blobOf(item.photo);
    if (hasBase64(item.photo)) other += base64ByteLength(item.photo.base64);
    else if (knownCrc(item) !== undefined) known += photoBytesSize(bytes!);
    else other += bytes ? photoBytesSize(bytes) : 0;
  }
  return known >= other;
}

/**
 * The build of stored photos most of which are byte objects of known
 * checksum, or which the caller holds: those of known checksum go into the
 * archive unread, as parts of one byte object that is read once at the end;
 * the others are read and checksummed as ever. With `placeOf`, photos it
 * places are ranges of the source file or bytes the caller holds instead,
 * and the archive comes out as pieces.
 */
async function buildInBlob(
  pkg: ShowPackage,
  plan: readonly PlannedPhoto[],
  knownCrc: (item: PlannedPhoto) => number | undefined,
  keepCrc: (item: PlannedPhoto, crc: number) => void,
  placeOf: ((item: PlannedPhoto) => SourceRange | HeldBytes | undefined) | undefined,
  source: PhotoSource,
  report: (value: number) => void,
  pause: YieldFn,
  date: Date | undefined,
  finishing: (p: unknown) => void,
): Promise<{ data: Uint8Array; pieces?: ArchivePiece[]; writer: ZipBlobWriter }> {
  const fetcher = new PhotoFetcher(
    plan.filter((item) => knownCrc(item) === undefined),
    source,
  );
  await fetcher.batch(0);
  const json = jsonEntries(pkg, plan);
  const writer = new ZipBlobWriter({ date });
  await eachPhoto(pkg, plan, report, pause, async (item) => {
    const crc = knownCrc(item);
    if (crc !== undefined) {
      const blob = blobOf(item.photo)!;
      const stored = placeOf?.(item) ?? blob;
      writer.addPrepared({ name: item.name, method: METHOD_STORE, crc, size: photoBytesSize(blob), stored });
      return;
    }
    const data = hasBase64(item.photo) ? decodedBase64(item) : await fetcher.take(item);
    const entry = prepareEntry(item.name, data, METHOD_STORE);
    keepCrc(item, entry.crc);
    // Checksummed, but written by the caller, who holds the bytes.
    const held = placeOf?.(item);
    writer.addPrepared(held instanceof HeldBytes && held.length === data.length ? { ...entry, stored: held } : entry);
  });
  for (const entry of json) writer.addPrepared(entry);
  report(35);
  await pause();
  if (!placeOf) return { data: await writer.finish(finishing), writer };
  const { body, pieces } = await writer.finishPieces(finishing);
  return { data: body, pieces, writer };
}
