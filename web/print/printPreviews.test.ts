// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { packEnd, type RangeRead } from './photoPack';
import { showPackedPhotos } from './printPreviews';

const NONCE = Uint8Array.from([1, 2, 3, 4, 5, 6, 7, 8]);

/** A pack of these photos as bytes, read as the host reads a file's range. */
function packReader(photos: Uint8Array[], stamp = () => 's'): { read: RangeRead; reads: number[] } {
  const entries = [];
  let size = 0;
  for (const p of photos) {
    entries.push({ offset: size, length: p.length });
    size += p.length;
  }
  const end = packEnd(NONCE, entries, size);
  const bytes = new Uint8Array(size + end.length);
  let at = 0;
  for (const p of photos) {
    bytes.set(p, at);
    at += p.length;
  }
  bytes.set(end, size);
  const reads: number[] = [];
  const read: RangeRead = async (_path, offset, length) => {
    reads.push(offset);
    return { bytes: bytes.slice(offset, offset + length), size: bytes.length, stamp: stamp() };
  };
  return { read, reads };
}

const settle = async () => {
  for (let i = 0; i < 20; i++) await new Promise((r) => setTimeout(r, 0));
};

function sheet(): HTMLElement[] {
  document.head.innerHTML = '';
  document.body.innerHTML =
    '<div class="pcell"><img data-qvn-photo="1"></div><div class="pcell"><img data-qvn-photo="0"></div><div class="pcell"><img src="x.jpg"></div>';
  return Array.from(document.querySelectorAll('.pcell'));
}

describe('the print window shows the packed photos', () => {
  it('reads a cell\'s photo as it comes near the view and lets it go as it leaves', async () => {
    const cells = sheet();
    const { read } = packReader([Uint8Array.from([10, 11]), Uint8Array.from([20, 21, 22])]);
    let seen: (cell: Element, near: boolean) => void = () => undefined;
    let observed: readonly Element[] = [];
    const made: number[][] = [];
    const dropped: string[] = [];
    const stop = showPackedPhotos(document, '/tmp/a-photos-1.qvnphotos', {
      read,
      observe: (c, s) => {
        observed = c;
        seen = s;
        return () => undefined;
      },
      makeUrl: (bytes) => {
        made.push(Array.from(bytes));
        return `blob:${made.length}`;
      },
      dropUrl: (url) => dropped.push(url),
    });
    // Only the cells of packed photos are watched.
    expect(observed).toEqual([cells[0], cells[1]]);
    seen(cells[0], true);
    await settle();
    expect(made).toEqual([[20, 21, 22]]);
    expect(cells[0].style.backgroundImage).toBe('url("blob:1")');
    expect(cells[0].hasAttribute('data-qvn-shown')).toBe(true);
    seen(cells[0], false);
    expect(cells[0].style.backgroundImage).toBe('');
    expect(dropped).toEqual(['blob:1']);
    seen(cells[1], true);
    await settle();
    expect(made[1]).toEqual([10, 11]);
    stop();
    expect(dropped).toEqual(['blob:1', 'blob:2']);
    // On paper only the placeholder shows; on screen only the photo.
    expect(document.head.textContent).toContain('@media print{.pcell{background-image:none!important}}');
  });

  it('shows nothing of a pack that changed since its table was read', async () => {
    const cells = sheet();
    let n = 0;
    const { read } = packReader([Uint8Array.from([1])], () => (n++ < 3 ? 'first' : 'second'));
    let seen: (cell: Element, near: boolean) => void = () => undefined;
    const made: Uint8Array[] = [];
    showPackedPhotos(document, '/tmp/a-photos-1.qvnphotos', {
      read,
      observe: (_c, s) => {
        seen = s;
        return () => undefined;
      },
      makeUrl: (b) => (made.push(b), 'blob:x'),
      dropUrl: () => undefined,
    });
    await settle();
    seen(cells[1], true);
    await settle();
    expect(made).toEqual([]);
    expect(cells[1].style.backgroundImage).toBe('');
  });
});
