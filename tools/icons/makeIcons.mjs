// Draws the program's icon (the word mark's initial under a fan of rays) and
// writes the files the shell's configuration names:
//   node tools/icons/makeIcons.mjs [outDir]
// into shell/icons/ (32x32.png, 128x128.png, 128x128@2x.png, icon.icns,
// icon.ico) and the compiled-in 32 × 32 RGBA window icon,
// shell/src/lib/config/window_icon.inc. The output depends on nothing but
// this file, so running it twice writes the same bytes.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

const BG = [0x0f, 0x0f, 0x0f];
const INK = [0xe2, 0xe2, 0xe2];
const RAY = [0xe8, 0xa3, 0x3d];

// Shapes in a unit square (0..1, y down); each gives true for points inside.
const inRoundedSquare = (x, y) => {
  const r = 0.2;
  const dx = Math.max(Math.abs(x - 0.5) - (0.5 - r), 0);
  const dy = Math.max(Math.abs(y - 0.5) - (0.5 - r), 0);
  return dx * dx + dy * dy <= r * r;
};
const CX = 0.5;
const CY = 0.6;
const inRing = (x, y) => {
  const d = Math.hypot(x - CX, y - CY);
  return d >= 0.2 && d <= 0.3;
};
const inTail = (x, y) => {
  // A bar from inside the ring down to the lower right, at 45°.
  const u = (x - CX + (y - CY)) / Math.SQRT2; // along the bar
  const v = (x - CX - (y - CY)) / Math.SQRT2; // across it
  return u >= 0.17 && u <= 0.43 && Math.abs(v) <= 0.05;
};
const RAYS = [-0.62, -0.31, 0, 0.31, 0.62]; // angles from straight up, radians
const inRay = (x, y) => {
  const dx = x - CX;
  const dy = y - CY;
  const d = Math.hypot(dx, dy);
  if (d < 0.36 || d > 0.5) return false;
  const a = Math.atan2(dx, -dy);
  return RAYS.some((r) => Math.abs(a - r) * d <= 0.028);
};

/** The icon at `n` × `n` pixels, RGBA, 4 × 4 samples per pixel. */
export function drawIcon(n) {
  const out = new Uint8Array(n * n * 4);
  const s = 4;
  for (let py = 0; py < n; py++)
    for (let px = 0; px < n; px++) {
      let r = 0;
      let g = 0;
      let b = 0;
      let a = 0;
      for (let sy = 0; sy < s; sy++)
        for (let sx = 0; sx < s; sx++) {
          const x = (px + (sx + 0.5) / s) / n;
          const y = (py + (sy + 0.5) / s) / n;
          if (!inRoundedSquare(x, y)) continue;
          const c = inRing(x, y) || inTail(x, y) ? INK : inRay(x, y) ? RAY : BG;
          r += c[0];
          g += c[1];
          b += c[2];
          a += 1;
        }
      const i = (py * n + px) * 4;
      if (a > 0) {
        out[i] = Math.round(r / a);
        out[i + 1] = Math.round(g / a);
        out[i + 2] = Math.round(b / a);
      }
      out[i + 3] = Math.round((a / (s * s)) * 255);
    }
  return out;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** An 8-bit RGBA PNG of the pixels. */
export function encodePng(rgba, n) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(n, 0);
  ihdr.writeUInt32BE(n, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 6; // RGBA
  const rows = Buffer.alloc(n * (n * 4 + 1));
  for (let y = 0; y < n; y++) Buffer.from(rgba.buffer, rgba.byteOffset + y * n * 4, n * 4).copy(rows, y * (n * 4 + 1) + 1);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

/** A Windows icon holding the given PNGs (the form every Windows since Vista reads). */
export function encodeIco(pngs) {
  const head = Buffer.alloc(6 + pngs.length * 16);
  head.writeUInt16LE(0, 0);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(pngs.length, 4);
  let offset = head.length;
  pngs.forEach(({ size, png }, i) => {
    const e = 6 + i * 16;
    head[e] = size >= 256 ? 0 : size;
    head[e + 1] = size >= 256 ? 0 : size;
    head.writeUInt16LE(1, e + 4); // planes
    head.writeUInt16LE(32, e + 6); // bits per pixel
    head.writeUInt32LE(png.length, e + 8);
    head.writeUInt32LE(offset, e + 12);
    offset += png.length;
  });
  return Buffer.concat([head, ...pngs.map((p) => p.png)]);
}

/** An Apple icon with PNG entries of the given types. */
export function encodeIcns(entries) {
  const parts = entries.map(({ type, png }) => {
    const h = Buffer.alloc(8);
    h.write(type, 0, 'ascii');
    h.writeUInt32BE(png.length + 8, 4);
    return Buffer.concat([h, png]);
  });
  const body = Buffer.concat(parts);
  const h = Buffer.alloc(8);
  h.write('icns', 0, 'ascii');
  h.writeUInt32BE(body.length + 8, 4);
  return Buffer.concat([h, body]);
}

/** The compiled-in window icon: the 32 × 32 pixels as a C++ initialiser list. */
export function windowIconSource(rgba) {
  const lines = [];
  for (let i = 0; i < rgba.length; i += 16) lines.push(`    ${Array.from(rgba.subarray(i, i + 16), (b) => `0x${b.toString(16).padStart(2, '0')}`).join(', ')},`);
  return `// Generated by tools/icons/makeIcons.mjs. Do not edit.\n// 32 × 32 pixels, 8-bit RGBA in row order.\n${lines.join('\n')}\n`;
}

export function main(outDir = join(root, 'shell', 'icons')) {
  const png = (n) => encodePng(drawIcon(n), n);
  const p16 = png(16);
  const p32 = png(32);
  const p64 = png(64);
  const p128 = png(128);
  const p256 = png(256);
  mkdirSync(outDir, { recursive: true });
  writeFileSync(join(outDir, '32x32.png'), p32);
  writeFileSync(join(outDir, '128x128.png'), p128);
  writeFileSync(join(outDir, '128x128@2x.png'), p256);
  writeFileSync(
    join(outDir, 'icon.ico'),
    encodeIco([
      { size: 16, png: p16 },
      { size: 32, png: p32 },
      { size: 64, png: p64 },
      { size: 256, png: p256 },
    ]),
  );
  writeFileSync(
    join(outDir, 'icon.icns'),
    encodeIcns([
      { type: 'icp4', png: p16 },
      { type: 'icp5', png: p32 },
      { type: 'ic07', png: p128 },
      { type: 'ic08', png: p256 },
    ]),
  );
  writeFileSync(join(root, 'shell', 'src', 'lib', 'config', 'window_icon.inc'), windowIconSource(drawIcon(32)));
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main(process.argv[2]);
