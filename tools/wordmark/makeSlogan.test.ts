import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
// @ts-expect-error a plain ES module without types
import { sloganModule } from './makeSlogan.mjs';

describe('the lettered slogan', () => {
  it('the committed outline is what the generator draws, and fills its 946 × 49 box', () => {
    const committed = readFileSync(join(__dirname, '../../web/start/sloganOutline.ts'), 'utf8');
    expect(sloganModule()).toBe(committed);
    const d = /'(M[^']*)'/.exec(committed)![1];
    const n = d.match(/-?[0-9.]+/g)!.map(Number);
    const xs = n.filter((_, i) => i % 2 === 0);
    const ys = n.filter((_, i) => i % 2 === 1);
    expect([Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)]).toEqual([0, 946, 0, 49]);
  });
});
