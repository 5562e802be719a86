// Pages of a printed PDF as pictures, for tests that check what is on paper.
import { execFileSync } from 'node:child_process';

/** A page drawn at 30 dpi, as a PPM picture (poppler's warnings on cups-pdf's Type 3 fonts left out). */
export function pagePicture(pdf: string, page: number): Buffer {
  return execFileSync('pdftoppm', ['-r', '30', '-f', String(page), '-l', String(page), pdf], { stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 1 << 28 });
}

/** A page drawn at 30 dpi: how many pixels are not white, and how many are coloured (a photo's, not text's grey). */
export function inkOf(pdf: string, page: number): { inked: number; coloured: number; total: number } {
  const ppm = pagePicture(pdf, page);
  const head = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 40).toString('latin1'))!;
  const data = ppm.subarray(head[0].length);
  let inked = 0;
  let coloured = 0;
  for (let i = 0; i + 2 < data.length; i += 3) {
    const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
    if (r < 245 || g < 245 || b < 245) inked++;
    if (Math.max(r, g, b) - Math.min(r, g, b) > 40) coloured++;
  }
  return { inked, coloured, total: Number(head[1]) * Number(head[2]) };
}
