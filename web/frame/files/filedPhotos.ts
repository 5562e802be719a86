// Which photos lie in which document file: those read from it and those
// last saved to it. The autosave snapshot keeps no photo bytes and brings
// photos back from the saved file, so it must know which ones that file
// does not hold (taken in since, or never saved) to say so before RESTORE.
import type { ShowPackage } from '../deps/model';

const filedIn = new WeakMap<object, string>();

const LISTS = ['fixtures', 'presets', 'cues', 'groups'] as const;

/** Every filled photo slot of the document, show first, then the lists in order. */
export function eachPhoto(pkg: unknown, visit: (photo: object) => void): void {
  const record = (r: unknown) => {
    const photos = (r as { photos?: unknown } | null)?.photos;
    if (!Array.isArray(photos)) return;
    for (const p of photos) if (typeof p === 'object' && p !== null) visit(p);
  };
  if (typeof pkg !== 'object' || pkg === null) return;
  const p = pkg as Record<string, unknown>;
  record(p.show);
  for (const list of LISTS) if (Array.isArray(p[list])) for (const r of p[list] as unknown[]) record(r);
}

/** The document's photos now lie in `path` (just read from it, or just written to it). */
export function markPhotosFiled(pkg: ShowPackage, path: string): void {
  eachPhoto(pkg, (photo) => filedIn.set(photo, path));
}

/** How many of the document's photos `path` does not hold. */
export function photosNotFiledIn(pkg: ShowPackage, path: string): number {
  let n = 0;
  eachPhoto(pkg, (photo) => {
    if (filedIn.get(photo) !== path) n += 1;
  });
  return n;
}
