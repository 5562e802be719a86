// Stand-ins for the photo services that have not reached main yet; each goes
// as soon as the real one lands.
import type { MarksSlot, PhotoRef } from '../document';


const r4 = (n: number) => Math.round(n * 1e4) / 1e4;

export function marksToSvg(marks: MarksSlot | undefined, options: { className?: string; aspect?: number } = {}): string {
  if (!marks || !Array.isArray(marks.strokes) || marks.strokes.length === 0) return '';
  const aspect = options.aspect ?? 16 / 9;
  const paths: string[] = [];
  for (const s of marks.strokes) {
    if (typeof s.c !== 'string' || !/^#([0-9a-fA-F]{3}|[0-9a-fA-F]{6})$/.test(s.c) || !Number.isFinite(s.w)) continue;
    const pts = Array.isArray(s.pts) ? s.pts.filter((n) => Number.isFinite(n)) : [];
    if (pts.length < 2) continue;
    let d = `M${r4(pts[0])} ${r4(pts[1])}`;
    for (let i = 2; i + 1 < pts.length; i += 2) d += ` L${r4(pts[i])} ${r4(pts[i + 1])}`;
    paths.push(`<path d="${d}" stroke="${s.c}" stroke-width="${r4(s.w) || 0.0001}"/>`);
  }
  if (paths.length === 0) return '';
  const cls = (options.className ?? '').replace(/[^A-Za-z0-9_ -]/g, '');
  return `<svg${cls ? ` class="${cls}"` : ''} viewBox="0 0 1 ${r4(1 / aspect)}" preserveAspectRatio="xMidYMid slice" fill="none" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${paths.join('')}</svg>`;
}

export async function photoBase64(photo: PhotoRef | null | undefined): Promise<string> {
  if (!photo) return '';
  if (photo.base64) return photo.base64;
  if (!photo.blob) return '';
  let bytes: Uint8Array;
  try {
    bytes = new Uint8Array(await photo.blob.arrayBuffer());
  } catch {
    throw new Error('FileReader error');
  }
  let bin = '';
  for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(bin);
}
