import { describe, expect, it } from 'vitest';
import { normalizePackage } from '../document';
import { Base64Data, renderSheetHtml, renderSheetPieces } from './renderSheet';
import { ChunkBuffers, encodeBase64Into, encodeSheetTexts, sheetBytes, sheetChunks } from './sheetBytes';

const joined = (pieces: (string | Base64Data)[]) => new TextEncoder().encode(pieces.map((p) => (typeof p === 'string' ? p : p.text)).join(''));
const long = (s: string, n: number) => s.repeat(Math.ceil(n / s.length)).slice(0, n);

describe('sheet bytes', () => {
  it.each<[string, (string | Base64Data)[]]>([
    ['nothing', []],
    ['empty pieces', ['', new Base64Data(''), '']],
    ['ASCII and Base64', ['<img src="data:image/jpeg;base64,', new Base64Data('QUJDRA=='), '" alt="">']],
    ['Cyrillic, dashes and emoji', ['Гамлет — ', '😀·↑', 'x']],
    ['a pair split over two pieces', ['a\ud83d', '\ude00b']],
    ['a pair split where a run is long enough to end', [long('ж', 70000) + '\ud83d', '\ude00', 'end']],
    ['lone halves', ['\ud83d', new Base64Data('QQ=='), '\ude00', 'x\udbff']],
    ['runs longer than one run', [long('Ё<&>', 200000), new Base64Data(long('A+/9', 300000)), long('é', 70001)]],
  ])('%s: the same bytes as encoding the whole text, also with the texts encoded first', (_name, pieces) => {
    expect(Buffer.compare(sheetBytes(pieces), joined(pieces))).toBe(0);
    expect(Buffer.compare(sheetBytes(encodeSheetTexts(pieces)), joined(pieces))).toBe(0);
  });

  it('texts encoded first lie in a few blocks, the photos between them left as they are', () => {
    const photo = new Base64Data(Uint8Array.of(1, 2, 3));
    const pieces = Array.from({ length: 3000 }, (_, i) => (i % 10 === 9 ? photo : `<div class="cell">Гамлет — ${i}</div>`));
    const parts = encodeSheetTexts(pieces);
    expect(parts.filter((p) => p === photo)).toHaveLength(300);
    expect(parts.every((p) => p === photo || p instanceof Uint8Array)).toBe(true);
    expect(new Set(parts.filter((p) => p instanceof Uint8Array).map((p) => (p as Uint8Array).buffer)).size).toBeLessThanOrEqual(1);
    expect(Buffer.compare(Buffer.concat([...sheetChunks(parts, 1000)]), joined(pieces))).toBe(0);
  });

  it('refuses photo data that is not ASCII rather than cut the file short', () => {
    expect(() => sheetBytes(['a', new Base64Data('QUJ€')])).toThrow('photo data is not Base64');
  });
});

describe('sheet pieces', () => {
  it('photos, hostile and Cyrillic texts: photos in section order, the pieces make the very sheet, its bytes the sheet encoded', () => {
    const photo = (base64: string) => ({ base64, mime: 'image/png', ext: 'png' });
    const slots = (...p: unknown[]) => [0, 1, 2, 3, 4, 5].map((i) => p[i] ?? null);
    const pkg = normalizePackage({
      show: { title: '</style><script>alert(1)</script> Гамлет 😀', light_designer: '"><img src=x onerror=alert(1)>', photos: slots(photo('QU\nJD"><x')) },
      fixtures: [{ id: 'f1', channel: '7', type: 'Profile\ud83d', photos: slots(photo('QUJD'), null, photo('QUJDRA==')) }],
      presets: [{ id: 'p1', number: '5', name: 'Тёплый', photos: slots(photo('QUJD')) }],
      cues: [{ id: 'c1', number: 'Q 12', action: 'Go cue 4 / plain' }],
    } as never);
    const input = { ...pkg, groups: [], options: {} };
    const pieces = renderSheetPieces(input);
    expect(pieces.filter((p) => p instanceof Base64Data).map((p) => (p as Base64Data).text)).toEqual(['QUJDx', 'QUJD', 'QUJD', 'QUJDRA==']);
    const html = renderSheetHtml(input);
    expect(Buffer.compare(sheetBytes(pieces), new TextEncoder().encode(html))).toBe(0);
    expect(html).not.toContain('<script>alert');
  });
});

describe('sheet chunks', () => {
  const photoBytes = (n: number, seed: number) => Uint8Array.from({ length: n }, (_, i) => (i * 31 + seed * 7) & 255);

  it('in chunks of any size, the bytes joined are those of the whole sheet, with photo bytes as their Base64', () => {
    const a = photoBytes(3000, 1);
    const b = photoBytes(5, 2);
    const pieces = ['<p>Гамлет 😀', new Base64Data(a), `</p>${long('ж', 9000)}\ud83d`, '\ude00', new Base64Data('QUJD'), new Base64Data(b), 'end'];
    const whole = new TextEncoder().encode(
      pieces.map((p) => (typeof p === 'string' ? p : p.text)).join(''),
    );
    expect(pieces[1] instanceof Base64Data && pieces[1].text).toBe(Buffer.from(a).toString('base64'));
    for (const size of [1, 4, 5, 7, 100, 4096, 20000, Infinity]) {
      const chunks = [...sheetChunks(pieces, size)];
      expect(Buffer.compare(Buffer.concat(chunks), whole)).toBe(0);
      if (size === Infinity) {
        expect(chunks).toHaveLength(1);
        continue;
      }
      // Every chunk full to the size asked for (at least a character's four bytes), texts and photos cut where they must be.
      const full = Math.max(4, size);
      expect(chunks.slice(0, -1).every((c) => c.length <= full && c.length > full - 4)).toBe(true);
      expect(chunks[chunks.length - 1].length).toBeLessThanOrEqual(full);
    }
  });

  it('takes the pieces one by one as chunks are made, so a sheet made as it is written is never whole', () => {
    let taken = 0;
    function* pieces() {
      for (let i = 0; i < 100; i++) {
        taken++;
        yield 'x'.repeat(1000);
      }
    }
    const chunks = sheetChunks(pieces(), 10_000);
    chunks.next();
    expect(taken).toBeLessThanOrEqual(11);
    expect([...chunks].length).toBe(9);
  });

  it('texts of any code units, lone and paired surrogates at every place, cut at any size: the bytes the encoder gives of the joined text', () => {
    const units = ['a', '<', 'é', 'ж', '—', '\u07ff', '\u0800', '\uffff', '\ud83d', '\ude00', '\udbff', '\udfff', '😀'];
    let seed = 7;
    const random = (n: number) => ((seed = (seed * 1103515245 + 12345) % 2147483648) % n);
    for (let round = 0; round < 40; round++) {
      const pieces: (string | Base64Data)[] = [];
      for (let p = random(12); p >= 0; p--) {
        if (random(5) === 0) pieces.push(new Base64Data(photoBytes(random(9), round)));
        else pieces.push(Array.from({ length: random(6) }, () => units[random(units.length)]).join(''));
      }
      const whole = joined(pieces);
      expect(Buffer.compare(sheetBytes(pieces), whole)).toBe(0);
      for (const size of [4, 5, 6, 7, 9]) expect(Buffer.compare(Buffer.concat([...sheetChunks(pieces, size)]), whole)).toBe(0);
      expect(Buffer.compare(Buffer.concat([...sheetChunks(encodeSheetTexts(pieces), 5)]), whole)).toBe(0);
    }
  });

  it('never cuts a chunk between the halves of a surrogate pair', () => {
    const pieces = ['x'.repeat(99) + '\ud83d', '\ude00'];
    expect(new TextDecoder().decode(Buffer.concat([...sheetChunks(pieces, 100)]))).toBe(`${'x'.repeat(99)}😀`);
  });
});

describe('Base64 into bytes', () => {
  it.each([0, 1, 2, 3, 4, 5, 255, 256, 257, 65537])('%i bytes give the letters of the standard encoding', (n) => {
    const bytes = Uint8Array.from({ length: n }, (_, i) => (i * 7919 + 13) & 255);
    const out = new Uint8Array(Math.ceil(n / 3) * 4 + 6).fill(33);
    expect(encodeBase64Into(bytes, out, 3)).toBe(Math.ceil(n / 3) * 4);
    expect(Buffer.from(out.subarray(3, 3 + Math.ceil(n / 3) * 4)).toString('latin1')).toBe(Buffer.from(bytes).toString('base64'));
    // Nothing around the letters is touched.
    expect([...out.subarray(0, 3), ...out.subarray(3 + Math.ceil(n / 3) * 4)]).toEqual([33, 33, 33, 33, 33, 33]);
  });
});

describe('chunk buffers', () => {
  it('two buffers of one size in turn, the memory of a chunk going to the one two after it, and the bytes still come out whole', () => {
    const buffers = new ChunkBuffers(1000);
    const a = buffers.take();
    const b = buffers.take();
    expect([a.length, b.length]).toEqual([1000, 1000]);
    expect(a.buffer).not.toBe(b.buffer);
    expect(buffers.take()).toBe(a);
    expect(buffers.take()).toBe(b);
    const photo = (seed: number) => new Base64Data(Uint8Array.from({ length: 3000 }, (_, i) => (i * 7 + seed) & 255));
    const pieces = ['<p>', photo(1), 'x'.repeat(50), photo(2), '<br>', photo(3), 'y'.repeat(50), photo(4), new Base64Data('QUJD'.repeat(400)), '</p>'];
    const whole = Buffer.from(sheetBytes(pieces));
    // Each chunk copied out as it comes, as a write takes it: the ones after may reuse its memory.
    const copied: Buffer[] = [];
    const memory = new Set<ArrayBufferLike>();
    for (const c of sheetChunks(pieces, undefined, new ChunkBuffers(1000))) {
      copied.push(Buffer.from(c));
      memory.add(c.buffer);
    }
    expect(copied.length).toBeGreaterThan(10);
    expect(memory.size).toBe(2);
    expect(Buffer.concat(copied).equals(whole)).toBe(true);
  });

  it('buffers let go are taken by the next sheet of their size, not by one of another size', () => {
    const first = new ChunkBuffers(512);
    const a = first.take();
    const b = first.take();
    first.release();
    const other = new ChunkBuffers(256);
    expect([a, b]).not.toContain(other.take());
    const next = new ChunkBuffers(512);
    expect([a, b]).toContain(next.take());
    expect([a, b]).toContain(next.take());
  });
});
