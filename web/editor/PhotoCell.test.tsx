// @vitest-environment jsdom
// What a table's photo cell shows while its picture is made, with the page's
// cell pictures made by makers that answer when told.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/react';
import { useLayoutEffect } from 'react';
import type { PhotoRef } from '../document';
import type { MakeReply, MakeRequest } from '../photos/cellPictures/making';

class Maker {
  onmessage: ((e: MessageEvent<MakeReply>) => void) | null = null;
  onerror: ((e: ErrorEvent) => void) | null = null;
  readonly got: MakeRequest[] = [];
  postMessage(m: MakeRequest) {
    this.got.push(m);
  }
  terminate() {}
}

const makers: Maker[] = [];
/** The page's cell pictures, made afresh for each test. */
const page = vi.hoisted(() => ({ pictures: null as unknown }));
/** Answers every request sent so far with a picture of the cell's size (`rounded`: its corners left clear). */
const makeAll = (rounded?: boolean) =>
  act(() => {
    for (const m of makers)
      for (const r of m.got.splice(0)) m.onmessage?.({ data: { id: r.id, picture: new Blob([new Uint8Array(8)]), size: { w: 110, h: 62 }, ...(rounded === undefined ? {} : { rounded }) } } as MessageEvent<MakeReply>);
  });

vi.mock('../photos/cellPictures/cellPictures', async (importOriginal) => {
  const real = await importOriginal<typeof import('../photos/cellPictures/cellPictures')>();
  return { ...real, cellPictures: () => page.pictures };
});

const { CellPictures } = await import('../photos/cellPictures/cellPictures');
const { PhotoCell } = await import('./PhotoCell');

let n = 0;
URL.createObjectURL = vi.fn(() => `blob:photo/${++n}`);
const revoked = vi.fn();
URL.revokeObjectURL = revoked;
// Decoding a loaded picture is the web view's; here it is done at once.
HTMLImageElement.prototype.decode = () => Promise.resolve();

const photo = (): PhotoRef => ({ base64: '', mime: 'image/jpeg', ext: 'jpg', bytes: new Uint8Array([0xff, 0xd8, 0xff, n++]) });
const images = (c: HTMLElement) => Array.from(c.querySelectorAll('img')).map((i) => i.getAttribute('src'));
const state = (c: HTMLElement) => c.querySelector('.qvn-photo-cell')!.getAttribute('data-qvn-picture');
const clip = (c: HTMLElement) => {
  const s = (c.querySelector('.qvn-photo-cell') as HTMLElement).style;
  return { overflow: s.overflow, radius: s.borderRadius, position: s.position };
};

beforeEach(() => {
  makers.length = 0;
  page.pictures = new CellPictures({
    start: () => {
      const m = new Maker();
      makers.push(m);
      return m;
    },
    makers: 1,
    objectUrl: () => 'blob:picture',
    revoke: () => undefined,
  });
});
afterEach(cleanup);

describe('photo cell', () => {
  it('of a table\'s first rows shows the photo itself while its picture is made, and keeps it under the picture until that is decoded', async () => {
    const { container } = render(<PhotoCell photo={photo()} marks={undefined} tone="fixture" firstDrawing />);
    const [itself] = images(container);
    expect(itself).toMatch(/^blob:photo\//);
    expect(state(container)).toBe('photo');
    await makeAll();
    expect(images(container)).toEqual([itself, 'blob:picture']);
    expect(state(container)).toBe('photo');
    expect(revoked).not.toHaveBeenCalledWith(itself);
    // The picture loaded and decoded: the photo under it goes.
    await act(async () => {
      container.querySelectorAll('img')[1].dispatchEvent(new Event('load'));
    });
    expect(images(container)).toEqual(['blob:picture']);
    expect(state(container)).toBeNull();
    // The photo's own address goes with it: the web view would keep the whole photo decoded while it lives.
    expect(revoked).toHaveBeenCalledWith(itself);
  });

  it('of a table\'s first rows scrolled away before its picture came lets the photo\'s own address go', () => {
    const { container, unmount } = render(<PhotoCell photo={photo()} marks={undefined} tone="fixture" firstDrawing />);
    const [itself] = images(container);
    unmount();
    expect(revoked).toHaveBeenCalledWith(itself);
  });

  it('of a row drawn later (a scroll) waits blank for its picture: the photo itself is never decoded there', async () => {
    const { container } = render(<PhotoCell photo={photo()} marks={undefined} tone="fixture" />);
    expect(images(container)).toEqual([]);
    expect(state(container)).toBe('pending');
    await makeAll();
    expect(images(container)).toEqual(['blob:picture']);
    expect(state(container)).toBeNull();
  });

  it('of a table\'s first rows whose picture is made already shows only the picture', async () => {
    const p = photo();
    render(<PhotoCell photo={p} marks={undefined} tone="fixture" />);
    await makeAll();
    cleanup();
    const { container } = render(<PhotoCell photo={p} marks={undefined} tone="fixture" firstDrawing />);
    expect(images(container)).toEqual(['blob:picture']);
  });

  it('a new photo put into a cell of the first rows waits for its picture like any other', async () => {
    const { container, rerender } = render(<PhotoCell photo={photo()} marks={undefined} tone="fixture" firstDrawing />);
    await makeAll();
    rerender(<PhotoCell photo={photo()} marks={undefined} tone="fixture" firstDrawing />);
    expect(images(container)).toEqual([]);
    expect(state(container)).toBe('pending');
  });

  it.each([
    ['a picture with its corners clear', true, { overflow: '', radius: '', position: 'relative' }],
    ['a square picture', false, { overflow: 'hidden', radius: '6px', position: 'relative' }],
  ])('asks for its rounded corners, and clips only %s that does not leave them clear', async (_n, rounded, want) => {
    const { container } = render(<PhotoCell photo={photo()} marks={undefined} tone="fixture" />);
    expect(makers[0].got[0].box).toEqual({ w: 110, h: 62, r: 6 });
    // Empty while it waits: no clip, and nothing over it to place.
    expect(clip(container)).toEqual({ overflow: '', radius: '', position: 'relative' });
    await makeAll(rounded);
    expect(clip(container)).toEqual(want);
  });

  it('an empty cell is not a positioned box: its "+" needs no place of its own', () => {
    const { container } = render(<PhotoCell photo={undefined} marks={undefined} tone="fixture" />);
    expect(container.textContent).toBe('+');
    expect(clip(container)).toEqual({ overflow: '', radius: '', position: '' });
  });

  it('shows a picture made after the cell was drawn but before it asked for it', async () => {
    const p = photo();
    // Another cell of the same photo is waiting for the picture already.
    render(<PhotoCell photo={p} marks={undefined} tone="fixture" />);
    // The picture comes once this cell is drawn, before its effects run: the layout effect of its parent.
    function MadeMeanwhile() {
      useLayoutEffect(() => {
        for (const m of makers) for (const r of m.got.splice(0)) m.onmessage?.({ data: { id: r.id, picture: new Blob([new Uint8Array(8)]), size: { w: 110, h: 62 } } } as MessageEvent<MakeReply>);
      }, []);
      return <PhotoCell photo={p} marks={undefined} tone="fixture" />;
    }
    const { container } = render(<MadeMeanwhile />);
    expect(images(container)).toEqual(['blob:picture']);
  });
});
