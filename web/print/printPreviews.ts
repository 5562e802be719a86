// The print window on screen: a photo cell whose photo waits in the print's
// photo pack shows it as the cell's background, read from the pack once the
// cell comes near the window's view and let go once it is far from it. The
// cell's placeholder, which the printed page shows, is hidden on screen; on
// paper no cell has a background, so only the placeholder is printed.
import { readPackIndex, type PackIndex, type RangeRead } from './photoPack';
import { whenStill } from './printStill';

/** The rules that keep the placeholder off the screen and the photo off the paper. */
export const PREVIEW_RULES =
  '@media screen{.pcell>img[data-qvn-photo]{visibility:hidden}.pcell[data-qvn-shown]{background-size:cover;background-position:center;background-repeat:no-repeat}}' +
  '@media print{.pcell{background-image:none!important}}';

/** Photos read at once. */
const READS_AT_ONCE = 4;

export interface PreviewDeps {
  read: RangeRead;
  /** Observes the cells; a cell is passed with true as it comes near the view, false as it leaves. */
  observe: (cells: readonly Element[], seen: (cell: Element, near: boolean) => void) => () => void;
  makeUrl: (bytes: Uint8Array) => string;
  dropUrl: (url: string) => void;
}

function intersectionObserve(cells: readonly Element[], seen: (cell: Element, near: boolean) => void): () => void {
  if (typeof IntersectionObserver === 'undefined') return () => undefined;
  const o = new IntersectionObserver((entries) => entries.forEach((e) => seen(e.target, e.isIntersecting)), { rootMargin: '150% 0px' });
  cells.forEach((c) => o.observe(c));
  return () => o.disconnect();
}

const defaults: PreviewDeps = {
  read: async () => {
    throw new Error('no reader');
  },
  observe: intersectionObserve,
  makeUrl: (bytes) => URL.createObjectURL(new Blob([bytes as BlobPart], { type: 'image/jpeg' })),
  dropUrl: (url) => URL.revokeObjectURL(url),
};

/**
 * Shows the packed photos of the sheet in `doc` from the pack at `path`;
 * returns the end of it. A photo that cannot be read leaves its cell empty on
 * screen; the print is not held back by any of it.
 */
export function showPackedPhotos(doc: Document, path: string, given: Partial<PreviewDeps>): () => void {
  const deps = { ...defaults, ...given };
  const style = doc.createElement('style');
  style.textContent = PREVIEW_RULES;
  doc.head.appendChild(style);
  const cells = new Map<Element, number>();
  for (const img of Array.from(doc.querySelectorAll('.pcell>img[data-qvn-photo]'))) {
    const n = Number(img.getAttribute('data-qvn-photo'));
    if (Number.isInteger(n) && n >= 0 && img.parentElement) cells.set(img.parentElement, n);
  }
  const shown = new Map<Element, string>();
  const near = new Set<Element>();
  const queue: Element[] = [];
  let reading = 0;
  let stopped = false;
  let index: PackIndex | null = null;
  const indexRead = readPackIndex(path, deps.read).catch(() => null);

  const clear = (cell: Element) => {
    const url = shown.get(cell);
    if (url === undefined) return;
    shown.delete(cell);
    (cell as HTMLElement).style.backgroundImage = '';
    cell.removeAttribute('data-qvn-shown');
    deps.dropUrl(url);
  };

  const load = async (cell: Element) => {
    const entry = index?.entries[cells.get(cell) ?? -1];
    if (!entry) return;
    const stretch = await deps.read(path, entry.offset, entry.length);
    // The pack was written once; a file changed since holds no photo of this sheet.
    if (stopped || stretch.stamp !== index!.stamp || stretch.bytes.length !== entry.length || !near.has(cell) || shown.has(cell)) return;
    whenStill(doc, () => {
      if (stopped || !near.has(cell) || shown.has(cell)) return;
      const url = deps.makeUrl(stretch.bytes);
      shown.set(cell, url);
      cell.setAttribute('data-qvn-shown', '');
      (cell as HTMLElement).style.backgroundImage = `url("${url}")`;
    });
  };

  const pump = () => {
    while (!stopped && index && reading < READS_AT_ONCE && queue.length) {
      const cell = queue.shift()!;
      if (!near.has(cell) || shown.has(cell)) continue;
      reading++;
      void load(cell)
        .catch(() => undefined)
        .finally(() => {
          reading--;
          pump();
        });
    }
  };

  const unobserve = deps.observe([...cells.keys()], (cell, isNear) => {
    if (isNear) {
      near.add(cell);
      queue.push(cell);
      pump();
    } else {
      near.delete(cell);
      whenStill(doc, () => {
        if (!near.has(cell)) clear(cell);
      });
    }
  });
  void indexRead.then((i) => {
    index = i;
    pump();
  });
  return () => {
    stopped = true;
    unobserve();
    for (const cell of [...shown.keys()]) clear(cell);
  };
}
