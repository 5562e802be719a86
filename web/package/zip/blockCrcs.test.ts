import { describe, expect, it } from 'vitest';
import { blockCrcsFit, rangeCrc, type BlockCrcs } from './blockCrcs';
import { crc32 } from './crc32';

/** Block checksums as the shell makes them. */
function blocksOf(data: Uint8Array, blockBytes: number): BlockCrcs {
  const crcs = new Uint32Array(Math.ceil(data.length / blockBytes));
  for (let k = 0; k < crcs.length; k++) crcs[k] = crc32(data.subarray(k * blockBytes, (k + 1) * blockBytes));
  return { blockBytes, crcs };
}

const data = Uint8Array.from({ length: 5 * 4096 + 123 }, (_, i) => (i * 2654435761) >>> 24);

describe('the checksum of a stretch from its blocks', () => {
  it.each([
    ['inside one block', 10, 4000],
    ['across one boundary', 4000, 4200],
    ['from a boundary to a boundary', 4096, 3 * 4096],
    ['from a boundary into a block', 4096, 3 * 4096 + 5],
    ['from inside a block to a boundary', 17, 2 * 4096],
    ['over many blocks, to the short last one', 100, 5 * 4096 + 123],
    ['the whole', 0, 5 * 4096 + 123],
    ['empty', 300, 300],
  ])('is the plain checksum %s', (_what, start, end) => {
    expect(rangeCrc(data, blocksOf(data, 4096), start, end)).toBe(crc32(data.subarray(start, end)));
  });

  it('holds for other block sizes', () => {
    for (const size of [1, 64, 1000]) expect(rangeCrc(data, blocksOf(data, size), 33, 9000)).toBe(crc32(data.subarray(33, 9000)));
  });

  it('tells a changed block', () => {
    const blocks = blocksOf(data, 4096);
    blocks.crcs[2] ^= 1;
    expect(rangeCrc(data, blocks, 100, 4 * 4096)).not.toBe(crc32(data.subarray(100, 4 * 4096)));
  });

  it('fits only bytes of the length it describes', () => {
    const blocks = blocksOf(data, 4096);
    expect(blockCrcsFit(blocks, data.length)).toBe(true);
    expect(blockCrcsFit(blocks, 5 * 4096)).toBe(false);
    expect(blockCrcsFit(undefined, data.length)).toBe(false);
    expect(blockCrcsFit({ blockBytes: 0, crcs: blocks.crcs }, data.length)).toBe(false);
  });
});
