import { afterEach, describe, expect, it, vi } from 'vitest';
import { Zip, ZipDeflate, ZipPassThrough, unzipSync, zipSync } from 'fflate';
import { decodeBase64 } from './base64';
import { crc32 } from './crc32';
import { METHOD_DEFLATE, METHOD_STORE } from './format';
import { ArchiveError, DAMAGED_PREFIX, openArchive } from './reader';
import { ZipWriter, archiveSize, prepareEntry } from './writer';
import { flatBytes, photoBytes } from '../testing/samples';

const text = (s: string) => new TextEncoder().encode(s);

function streamedZip(files: [string, Uint8Array, boolean][]): Uint8Array {
  // fflate's streaming writer puts sizes and CRCs in data descriptors after the data.
  const chunks: Uint8Array[] = [];
  const zip = new Zip((err, chunk) => {
    if (err) throw err;
    chunks.push(chunk);
  });
  for (const [name, data, deflate] of files) {
    const f = deflate ? new ZipDeflate(name, { level: 6 }) : new ZipPassThrough(name);
    zip.add(f);
    f.push(data, true);
  }
  zip.end();
  const out = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
  let p = 0;
  for (const c of chunks) out.set(c, (p += c.length) - c.length);
  return out;
}

function bytewise(d: Uint8Array): number {
  let c = -1;
  for (const byte of d) {
    c ^= byte;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return ~c >>> 0;
}

describe('crc32', () => {
  it('gives the standard check values, also when continued', () => {
    expect(crc32(text('123456789'))).toBe(0xcbf43926);
    expect(crc32(new Uint8Array(0))).toBe(0);
    const data = photoBytes(100_003, 7);
    const split = crc32(data.subarray(50_001), crc32(data.subarray(0, 50_001)));
    expect(split).toBe(crc32(data));
    // Views at every offset within a word, and lengths around the 16-byte step.
    for (let offset = 0; offset < 5; offset++) {
      for (const length of [0, 1, 15, 16, 17, 33, 1000]) {
        const view = data.subarray(offset, offset + length);
        expect(crc32(view)).toBe(crc32(view.slice()));
        expect(crc32(view)).toBe(bytewise(view));
      }
    }
  });
});

describe('base64', () => {
  it.each(['', 'QQ==', 'QUI=', 'QUJD', 'QQ', 'QU I=\n', 'aGVsbG8gd29ybGQ='])('decodes %j as the platform does', (s) => {
    expect(Array.from(decodeBase64(s))).toEqual(Array.from(Buffer.from(atob(s), 'latin1')));
  });
  it.each(['Q', 'QQ=', 'Q=Q=', 'QQ===', '@@@@', 'QQ==QQ==', 'ü'])('refuses %j', (s) => {
    expect(() => atob(s)).toThrow();
    expect(() => decodeBase64(s)).toThrow(/cannot be decoded/);
  });
});

describe('ZipWriter', () => {
  it('writes entries in order, with folder entries first and each its own method', () => {
    const photo = photoBytes(4000);
    const json = text('{\n  "a": 1\n}');
    const w = new ZipWriter();
    w.add('fuxturephoto/fixture_0_photo1.jpg', photo, METHOD_STORE);
    w.add('fuxturephoto/fixture_1_photo1.jpg', photo, METHOD_STORE);
    w.add('show.json', json);
    const bytes = w.finish();
    const archive = openArchive(bytes);
    expect(archive.entries.map((e) => [e.name, e.method])).toEqual([
      ['fuxturephoto/', METHOD_STORE],
      ['fuxturephoto/fixture_0_photo1.jpg', METHOD_STORE],
      ['fuxturephoto/fixture_1_photo1.jpg', METHOD_STORE],
      ['show.json', METHOD_DEFLATE],
    ]);
    // Another reader agrees on every byte.
    const other = unzipSync(bytes);
    expect(other['fuxturephoto/fixture_1_photo1.jpg']).toEqual(photo);
    expect(other['show.json']).toEqual(json);
  });

  it('knows its exact size in advance, so the buffer is handed over without a copy', () => {
    const files = [
      { name: 'a/b/c.jpg', data: photoBytes(10_000) },
      { name: 'a/d.jpg', data: photoBytes(3000, 2) },
      { name: 'x.json', data: text('[]') },
    ];
    const prepared = files.map((f) => prepareEntry(f.name, f.data, METHOD_STORE));
    const size = archiveSize(prepared.map((p) => ({ name: p.name, stored: p.stored.length })));
    const w = new ZipWriter({ capacity: size });
    prepared.forEach((p) => w.addPrepared(p));
    const out = w.finish();
    expect(out.length).toBe(size);
    expect(out.byteLength).toBe(out.buffer.byteLength);
    expect(openArchive(out).entries.map((e) => e.name)).toEqual(['a/', 'a/b/', 'a/b/c.jpg', 'a/d.jpg', 'x.json']);
  });

  it('grows past a capacity that was too small', () => {
    const w = new ZipWriter({ capacity: 10 });
    const data = photoBytes(70_000);
    w.add('p.jpg', data, METHOD_STORE);
    expect(unzipSync(w.finish())['p.jpg']).toEqual(data);
  });

  it('writes non-ASCII names with the UTF-8 flag', () => {
    const w = new ZipWriter();
    w.add('фото.json', text('1'));
    const bytes = w.finish();
    expect(openArchive(bytes).entries[0].flags & 0x800).toBe(0x800);
    expect(Object.keys(unzipSync(bytes))).toEqual(['фото.json']);
  });

  it('refuses folder names as file entries and use after finish', () => {
    const w = new ZipWriter();
    expect(() => w.add('dir/', new Uint8Array(0))).toThrow();
    w.finish();
    expect(() => w.add('a', new Uint8Array(1))).toThrow(/finished/);
  });
});

describe('openArchive', () => {
  const photo = photoBytes(5000);
  const json = text('{"title":"x"}');

  it.each([
    ['fflate, stored and deflated', () => zipSync({ 'p/photo.jpg': [photo, { level: 0 }], 'show.json': json })],
    ['fflate, streamed with data descriptors', () => streamedZip([['p/photo.jpg', photo, true], ['show.json', json, false]])],
  ])('reads archives of another writer: %s', (_label, make) => {
    const archive = openArchive(make());
    expect(archive.readBytes(archive.findFile('p/photo.jpg')!)).toEqual(photo);
    expect(archive.readText(archive.findFile('show.json')!)).toBe('{"title":"x"}');
  });

  it('never returns folder entries and compares names exactly', () => {
    const archive = openArchive(zipSync({ showphoto: { 'a.jpg': photo }, 'Show.json': json }));
    expect(archive.entries.map((e) => e.name)).toContain('showphoto/');
    expect(archive.findFile('showphoto/')).toBeUndefined();
    expect(archive.findFile('show.json')).toBeUndefined();
    expect(archive.findFile('Show.json')).toBeDefined();
  });

  it('reads an archive with bytes in front of it and a comment after it', () => {
    const zip = zipSync({ 'show.json': json }, { comment: 'made elsewhere' });
    const prefixed = new Uint8Array(1000 + zip.length);
    prefixed.set(photoBytes(1000), 0);
    prefixed.set(zip, 1000);
    const archive = openArchive(prefixed);
    expect(archive.readText(archive.findFile('show.json')!)).toBe('{"title":"x"}');
  });

  it('drops a byte-order mark from text', () => {
    const archive = openArchive(zipSync({ 'show.json': text('\uFEFF{}') }));
    expect(archive.readText(archive.findFile('show.json')!)).toBe('{}');
  });

  const good = () => zipSync({ 'show.json': [flatBytes(4000), { level: 6 }], 'p.jpg': [photo, { level: 0 }] });
  const localDataOf = (zip: Uint8Array, name: string) => {
    const e = openArchive(zip).findFile(name)!;
    const at = e.headerOffset;
    return at + 30 + (zip[at + 26] | (zip[at + 27] << 8)) + (zip[at + 28] | (zip[at + 29] << 8));
  };

  it.each<[string, () => Uint8Array | ArrayBuffer, RegExp, boolean]>([
    ['empty bytes', () => new Uint8Array(0), /not a ZIP archive/, true],
    ['a text file', () => text('not a package at all, just some words'), /not a ZIP archive/, true],
    ['a cut-off archive', () => good().subarray(0, 3000), /cut short/, true],
    ['an ArrayBuffer of a cut-off archive', () => good().slice(0, 60).buffer, /cut short/, true],
    ['a stored photo with a flipped byte', () => {
      const z = good();
      z[localDataOf(z, 'p.jpg') + 100] ^= 1;
      return z;
    }, /data of p\.jpg does not match its checksum/, false],
    ['deflated data that is broken', () => {
      const z = good();
      const at = localDataOf(z, 'show.json');
      z.fill(0xff, at, at + 8);
      return z;
    }, /show\.json/, false],
  ])('fails clearly on %s', (_label, make, pattern, atOpen) => {
    const bytes = make();
    const run = () => {
      const archive = openArchive(bytes);
      for (const e of archive.entries) archive.readBytes(e);
    };
    expect(run).toThrow(ArchiveError);
    expect(run).toThrow(pattern);
    expect(run).toThrow(new RegExp('^' + DAMAGED_PREFIX));
    if (atOpen) expect(() => openArchive(bytes)).toThrow(pattern);
  });

  describe('a large deflated entry, read through the platform\'s decompressor', () => {
    afterEach(() => {
      vi.unstubAllGlobals();
    });
    const list = text(JSON.stringify(Array.from({ length: 6000 }, (_, i) => ({ id: `fx_${i}`, name: `Unit ${i}`, notes: 'x'.repeat(i % 40) }))));
    const zip = () => zipSync({ 'fixtures.json': [list, { level: 6 }], 'small.json': [json, { level: 6 }] });

    it.each([
      ['with DecompressionStream', true],
      ['without it', false],
    ])('reads the same bytes %s', async (_what, native) => {
      if (!native) vi.stubGlobal('DecompressionStream', undefined);
      expect(list.length).toBeGreaterThan(256 * 1024);
      const archive = openArchive(zip());
      expect(await archive.readBytesAsync(archive.findFile('fixtures.json')!)).toEqual(list);
      expect(await archive.readTextAsync(archive.findFile('small.json')!)).toBe('{"title":"x"}');
    });

    it.each<[string, (z: Uint8Array, at: number) => void, RegExp]>([
      ['broken data', (z, at) => z.fill(0xff, at + 40, at + 48), /fixtures\.json/],
      ['data that unpacks to more than it claims', (z) => {
        // The declared size, in the central directory, one byte smaller.
        const e = openArchive(z).findFile('fixtures.json')!;
        const dir = z.length - 22 - 2 * 46 - 'fixtures.json'.length - 'small.json'.length;
        expect(z[dir + 24] | (z[dir + 25] << 8) | (z[dir + 26] << 16) | (z[dir + 27] << 24)).toBe(e.size);
        z[dir + 24] = (e.size - 1) & 255;
        z[dir + 25] = ((e.size - 1) >> 8) & 255;
        z[dir + 26] = ((e.size - 1) >> 16) & 255;
      }, /fixtures\.json/],
    ])('fails as the page\'s own inflater does on %s', async (_what, damage, pattern) => {
      const z = zip();
      damage(z, localDataOf(z, 'fixtures.json'));
      const archive = openArchive(z);
      const entry = archive.findFile('fixtures.json')!;
      let sync: unknown;
      try {
        archive.readBytes(entry);
      } catch (e) {
        sync = e;
      }
      expect(sync).toBeInstanceOf(ArchiveError);
      expect((sync as Error).message).toMatch(pattern);
      await expect(archive.readBytesAsync(entry)).rejects.toThrow((sync as Error).message);
    });
  });

  it('refuses entries it cannot read: other methods, encryption, forged sizes', () => {
    const zip = zipSync({ 'a.json': [text('{}'), { level: 0 }], 'b.json': [flatBytes(2000), { level: 6 }] });
    const cd = openArchive(zip).entries;
    const central = (name: string) => {
      // Offset of the entry's central header: search its signature followed by the name.
      for (let p = zip.length - 22; p >= 0; p--) {
        if (zip[p] === 0x50 && zip[p + 1] === 0x4b && zip[p + 2] === 1 && zip[p + 3] === 2) {
          const n = zip[p + 28] | (zip[p + 29] << 8);
          if (new TextDecoder().decode(zip.subarray(p + 46, p + 46 + n)) === name) return p;
        }
      }
      throw new Error('no header');
    };
    expect(cd).toHaveLength(2);
    const withMethod = zip.slice();
    withMethod[central('a.json') + 10] = 12;
    expect(() => { const a = openArchive(withMethod); a.readBytes(a.findFile('a.json')!); }).toThrow(/method 12/);
    const encrypted = zip.slice();
    encrypted[central('a.json') + 8] |= 1;
    expect(() => { const a = openArchive(encrypted); a.readBytes(a.findFile('a.json')!); }).toThrow(/encrypted/);
    const forged = zip.slice();
    forged.set([0xff, 0xff, 0xff, 0x7f], central('b.json') + 24);
    expect(() => { const a = openArchive(forged); a.readBytes(a.findFile('b.json')!); }).toThrow(/claims a size|sizes of b\.json disagree|would unpack to/);
    const shorter = zip.slice();
    shorter.set([10, 0, 0, 0], central('b.json') + 24);
    expect(() => { const a = openArchive(shorter); a.readBytes(a.findFile('b.json')!); }).toThrow(ArchiveError);
  });

  it('reads a ZIP64 directory', () => {
    // A ZIP64 end record and locator in front of an end record whose fields are all "see ZIP64".
    const zip = zipSync({ 'show.json': [text('{"a":1}'), { level: 0 }] });
    const end = zip.length - 22;
    const count = zip[end + 10];
    const dirSize = zip[end + 12] | (zip[end + 13] << 8);
    const dirOffset = zip[end + 16] | (zip[end + 17] << 8);
    const rec = new Uint8Array(56 + 20 + 22);
    const dv = new DataView(rec.buffer);
    dv.setUint32(0, 0x06064b50, true);
    dv.setBigUint64(4, 44n, true);
    dv.setBigUint64(24, BigInt(count), true);
    dv.setBigUint64(32, BigInt(count), true);
    dv.setBigUint64(40, BigInt(dirSize), true);
    dv.setBigUint64(48, BigInt(dirOffset), true);
    dv.setUint32(56, 0x07064b50, true);
    dv.setBigUint64(64, BigInt(end), true);
    dv.setUint32(72, 1, true);
    dv.setUint32(76, 0x06054b50, true);
    dv.setUint16(84, 0xffff, true);
    dv.setUint16(86, 0xffff, true);
    dv.setUint32(88, 0xffffffff, true);
    dv.setUint32(92, 0xffffffff, true);
    const z64 = new Uint8Array(end + rec.length);
    z64.set(zip.subarray(0, end));
    z64.set(rec, end);
    const archive = openArchive(z64);
    expect(archive.readText(archive.findFile('show.json')!)).toBe('{"a":1}');
  });

  it('gives a stored entry as a view into the archive, not a copy', () => {
    const zip = zipSync({ 'p.jpg': [photo, { level: 0 }] });
    const archive = openArchive(zip);
    expect(archive.readBytes(archive.findFile('p.jpg')!).buffer).toBe(zip.buffer);
  });

  it('takes the first of two entries with one name', () => {
    const a = prepareEntry('show.json', text('"first"'), METHOD_STORE);
    const b = prepareEntry('show.json', text('"second"'), METHOD_STORE);
    const w = new ZipWriter();
    w.addPrepared(a);
    w.addPrepared(b);
    const archive = openArchive(w.finish());
    expect(archive.readText(archive.findFile('show.json')!)).toBe('"first"');
  });
});

