import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
// @ts-expect-error plain JavaScript tool without declarations
import { drawIcon, encodeIcns, encodeIco, encodePng, windowIconSource } from './makeIcons.mjs';

const root = join(__dirname, '..', '..');
// Each size drawn once for all the tests.
const drawn = new Map<number, Uint8Array>();
const draw = (n: number): Uint8Array => drawn.get(n) ?? (drawn.set(n, drawIcon(n)), drawn.get(n)!);
const icons = join(root, 'shell', 'icons');

/** Width, height and RGBA pixels of an 8-bit RGBA PNG without interlace (filter 0 rows, as the tool writes). */
function readPng(png: Buffer): { w: number; h: number; rgba: Buffer } {
  expect(png.subarray(0, 8)).toEqual(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
  let at = 8;
  let w = 0;
  let h = 0;
  const idat: Buffer[] = [];
  while (at < png.length) {
    const len = png.readUInt32BE(at);
    const type = png.toString('ascii', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      w = data.readUInt32BE(0);
      h = data.readUInt32BE(4);
      expect([data[8], data[9]]).toEqual([8, 6]);
    }
    if (type === 'IDAT') idat.push(data);
    at += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const rgba = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; y++) raw.copy(rgba, y * w * 4, y * (w * 4 + 1) + 1, (y + 1) * (w * 4 + 1));
  return { w, h, rgba };
}

describe('program icon', () => {
  it.each([
    ['32x32.png', 32],
    ['128x128.png', 128],
    ['128x128@2x.png', 256],
  ])('%s in shell/icons is the drawing at %i pixels', (name, size) => {
    const png = readFileSync(join(icons, name));
    const { w, h, rgba } = readPng(png);
    expect([w, h]).toEqual([size, size]);
    expect(Buffer.compare(rgba, Buffer.from(draw(size)))).toBe(0);
  });

  it('the .ico and .icns hold the same drawing', () => {
    const png = (n: number) => encodePng(draw(n), n);
    expect(readFileSync(join(icons, 'icon.ico'))).toEqual(
      encodeIco([16, 32, 64, 256].map((size) => ({ size, png: png(size) }))),
    );
    const icns = readFileSync(join(icons, 'icon.icns'));
    expect(icns.toString('ascii', 0, 4)).toBe('icns');
    expect(icns.readUInt32BE(4)).toBe(icns.length);
    expect(icns).toEqual(
      encodeIcns([
        { type: 'icp4', png: png(16) },
        { type: 'icp5', png: png(32) },
        { type: 'ic07', png: png(128) },
        { type: 'ic08', png: png(256) },
      ]),
    );
  });

  it('the window icon compiled into the shell is the 32-pixel drawing', () => {
    const inc = readFileSync(join(root, 'shell', 'src', 'lib', 'config', 'window_icon.inc'), 'utf8');
    expect(inc).toBe(windowIconSource(draw(32)));
    expect(inc.match(/0x[0-9a-f]{2}/g)).toHaveLength(4096);
  });

  it('shows the initial and its rays on the dark square, with clear corners', () => {
    const px = (x: number, y: number) => Array.from(draw(128).subarray((y * 128 + x) * 4, (y * 128 + x) * 4 + 4));
    expect(px(0, 0)[3]).toBe(0); // rounded corner
    expect(px(64, 108)).toEqual([0xe2, 0xe2, 0xe2, 255]); // the ring below the centre
    expect(px(64, 77)).toEqual([0x0f, 0x0f, 0x0f, 255]); // inside the ring
    expect(px(64, 24)).toEqual([0xe8, 0xa3, 0x3d, 255]); // the upright ray
  });
});
