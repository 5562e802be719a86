// Users and show files for the tests and benchmarks that save on the real program.
import { randomFillSync } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { normalizePackage, type PhotoRef } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { makeFolders, type AppFolders } from './harness';

/** A user whose Documents folder the system reports (user-dirs.dirs), so the documents scope applies. */
export function userWithDocuments(): AppFolders & { documents: string } {
  const f = makeFolders();
  const documents = join(f.home, 'Documents');
  mkdirSync(documents, { recursive: true });
  writeFileSync(join(f.configHome, 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n');
  return { ...f, documents };
}

/** A package file with `photos` photos of `photoBytes` each that do not deflate, like JPEGs. */
export async function showFile(title: string, photos: number, photoBytes: number): Promise<Uint8Array> {
  const photo = (): PhotoRef => {
    const bytes = randomFillSync(new Uint8Array(photoBytes));
    bytes.set([0xff, 0xd8, 0xff]);
    return { base64: '', mime: 'image/jpeg', ext: 'jpg', blob: new Blob([bytes], { type: 'image/jpeg' }) };
  };
  const fixtures = Array.from({ length: Math.ceil(photos / 6) }, (_, i) => ({
    channel: String(i + 1),
    photos: Array.from({ length: 6 }, (_, k) => (i * 6 + k < photos ? photo() : null)),
  }));
  const pkg = normalizePackage({ show: { title }, fixtures, presets: [], cues: [] } as never);
  return (await buildPackage(pkg, { photoSource: blobPhotoSource })).data;
}

/** A front-wash rig of `count` fixtures, channel and DMX by row, as the list tests scroll it. */
export function washRig(count: number): Record<string, string>[] {
  return Array.from({ length: count }, (_, i) => ({
    channel: String(i + 1),
    dmx: `1/${i + 1}`,
    type: i % 2 ? 'FRESNEL 1KW' : 'PROFILE 26°',
    position: `LX${(i % 4) + 1}`,
    gel: i % 3 ? 'L201' : 'R27',
    purpose: `Front wash ${i + 1}`,
    focus: `area ${(i % 12) + 1}`,
  }));
}
