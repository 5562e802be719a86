// Addresses of photos for image elements, and a photo's base64 text for export.
import type { PhotoRef } from '../document';

// One address per byte object for the life of the page: a re-render never
// hands an image a new address, and the map keeps no byte object alive.
const objectUrlCache = new WeakMap<Blob, string>();
// A photo read from a package holds its bytes as they were read; the web
// view's byte object that an image needs is made only once the photo is
// shown, one per photo's bytes: making them for every photo of a show when
// it opens would copy all its photos into another process.
const shownBytes = new WeakMap<Uint8Array, Blob>();

type MaybePhoto = PhotoRef | null | undefined;

function isBlob(value: unknown): value is Blob {
  return typeof Blob !== 'undefined' && value instanceof Blob;
}

function hasText(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

export function photoBlob(photo: MaybePhoto): Blob | null {
  if (!photo) return null;
  const bytes: unknown = photo.bytes;
  if (bytes instanceof Uint8Array) {
    let blob = shownBytes.get(bytes);
    if (!blob) {
      blob = new Blob([bytes as BlobPart], { type: photo.mime });
      shownBytes.set(bytes, blob);
    }
    return blob;
  }
  return isBlob(photo.blob) ? photo.blob : null;
}

export function blobObjectUrl(blob: Blob): string {
  let url = objectUrlCache.get(blob);
  if (url === undefined) {
    url = URL.createObjectURL(blob);
    objectUrlCache.set(blob, url);
  }
  return url;
}

const jpegData = (text: string) => `data:image/jpeg;base64,${text}`;

type Source = 'thumb' | 'preview' | 'blob' | 'base64';

function addressOf(photo: PhotoRef, order: readonly Source[]): string | null {
  for (const source of order) {
    if (source === 'blob') {
      const blob = photoBlob(photo);
      if (blob) return blobObjectUrl(blob);
    } else if (source === 'base64') {
      if (hasText(photo.base64)) return `data:${photo.mime};base64,${photo.base64}`;
    } else {
      const text = photo[source];
      if (hasText(text)) return jpegData(text);
    }
  }
  return null;
}

const THUMB_ORDER: readonly Source[] = ['thumb', 'preview', 'blob', 'base64'];
const FULL_ORDER: readonly Source[] = ['blob', 'base64', 'preview', 'thumb'];

/** Address for small views: the thumbnail first. */
export function photoThumbUrl(photo: MaybePhoto): string | null {
  return photo ? addressOf(photo, THUMB_ORDER) : null;
}

/**
 * The photo's bytes when small views would show them (no thumbnail or
 * preview text comes first): a view of the bytes read or the byte object.
 * Null otherwise, and for no photo.
 */
export function smallViewBytes(photo: MaybePhoto): Uint8Array | Blob | null {
  if (!photo || hasText(photo.thumb) || hasText(photo.preview)) return null;
  if (photo.bytes instanceof Uint8Array) return photo.bytes;
  return isBlob(photo.blob) ? photo.blob : null;
}

/** Address for the large view: the photo's own bytes first. */
export function photoFullUrl(photo: MaybePhoto): string | null {
  return photo ? addressOf(photo, FULL_ORDER) : null;
}

const BTOA_CHUNK = 3 * 8192;

/** Base64 of the bytes: the web view's own encoder when it has one, else `btoa` over binary strings a few KiB long. */
export const bytesToBase64: (bytes: Uint8Array) => string = (() => {
  const own = (Uint8Array.prototype as { toBase64?: (this: Uint8Array) => string }).toBase64;
  if (typeof own === 'function') return (bytes: Uint8Array) => own.call(bytes);
  return btoaBase64;
})();

/** `bytesToBase64` without the web view's encoder (chunks of a multiple of three bytes join without padding between). */
export function btoaBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let i = 0; i < bytes.length; i += BTOA_CHUNK) {
    parts.push(btoa(String.fromCharCode.apply(null, bytes.subarray(i, i + BTOA_CHUNK) as unknown as number[])));
  }
  return parts.join('');
}

/** The text after the first comma of a data address. */
export function readBlobBase64(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const text = typeof reader.result === 'string' ? reader.result : '';
      const comma = text.indexOf(',');
      resolve(comma < 0 ? '' : text.slice(comma + 1));
    };
    reader.onerror = () => reject(new Error('FileReader error'));
    reader.readAsDataURL(blob);
  });
}

export async function photoBase64(photo: MaybePhoto): Promise<string> {
  if (!photo) return '';
  if (hasText(photo.base64)) return photo.base64;
  if (photo.bytes instanceof Uint8Array) return bytesToBase64(photo.bytes);
  const blob = photoBlob(photo);
  if (!blob) return '';
  return readBlobBase64(blob);
}
