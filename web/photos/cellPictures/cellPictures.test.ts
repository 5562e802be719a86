import { describe, expect, it, vi } from 'vitest';
import { CellPictures, type MakerLike } from './cellPictures';
import type { MakeReply, MakeRequest } from './making';

/** A maker that answers when told to. */
class FakeMaker implements MakerLike {
  onmessage: ((e: MessageEvent<MakeReply>) => void) | null = null;
  onerror: ((e: ErrorEvent) => void) | null = null;
  readonly got: { m: MakeRequest; transfer?: Transferable[] }[] = [];
  terminated = false;
  postMessage(m: MakeRequest, transfer?: Transferable[]) {
    this.got.push({ m, transfer });
  }
  terminate() {
    this.terminated = true;
  }
  answer(reply: Partial<MakeReply> & { id: number }) {
    this.onmessage?.({ data: reply } as MessageEvent<MakeReply>);
  }
  pictureFor(k: number, size = 100) {
    const id = this.got[k].m.id;
    this.answer({ id, picture: new Blob([new Uint8Array(size)]), size: { w: 110, h: 62 } });
  }
  die() {
    this.onerror?.({} as ErrorEvent);
  }
}

const BOX = { w: 110, h: 62 };

function setUp(makers = 1, keepBytes = 1000) {
  const started: FakeMaker[] = [];
  let n = 0;
  const revoked: string[] = [];
  const pictures = new CellPictures({
    start: () => {
      const m = new FakeMaker();
      started.push(m);
      return m;
    },
    makers,
    keepBytes,
    objectUrl: () => `blob:small/${++n}`,
    revoke: (u) => revoked.push(u),
  });
  return { pictures, started, revoked };
}

describe('cell pictures', () => {
  it('makes a picture once per photo and size, and tells the cells that wait for it', () => {
    const { pictures, started } = setUp();
    const photo = new Blob([new Uint8Array(10)]);
    const a = vi.fn();
    const b = vi.fn();
    expect(pictures.peek(photo, BOX)).toBeUndefined();
    pictures.want(photo, 'image/jpeg', BOX, a);
    pictures.want(photo, 'image/jpeg', BOX, b);
    expect(started[0].got).toHaveLength(1);
    started[0].pictureFor(0);
    expect(a).toHaveBeenCalledOnce();
    expect(b).toHaveBeenCalledOnce();
    expect(pictures.peek(photo, BOX)).toBe('blob:small/1');
    // Another size is another picture.
    pictures.want(photo, 'image/jpeg', { w: 165, h: 93 }, vi.fn());
    expect(started[0].got).toHaveLength(2);
  });

  it('sends only the photo\'s own range of a file\'s buffer, moved', () => {
    const { pictures, started } = setUp();
    const file = new Uint8Array(1000).map((_, i) => i % 256);
    const photo = file.subarray(100, 110);
    pictures.want(photo, 'image/jpeg', BOX, vi.fn());
    const { m, transfer } = started[0].got[0];
    const sent = m.bytes as Uint8Array;
    expect(sent.buffer.byteLength).toBe(10);
    expect(Array.from(sent)).toEqual(Array.from(photo));
    expect(transfer).toEqual([sent.buffer]);
    // The file's buffer is untouched.
    expect(file.buffer.byteLength).toBe(1000);
  });

  it('makes the newest cells\' first, in the order they were drawn, and never one no cell waits for', async () => {
    const { pictures, started } = setUp();
    const [p1, p2, p3, p4, p5] = [1, 2, 3, 4, 5].map(() => new Blob([new Uint8Array(1)]));
    pictures.want(p1, 'image/jpeg', BOX, vi.fn());
    pictures.want(p2, 'image/jpeg', BOX, vi.fn());
    // The next cells are drawn in a later task.
    await Promise.resolve();
    const release3 = pictures.want(p3, 'image/jpeg', BOX, vi.fn());
    pictures.want(p4, 'image/jpeg', BOX, vi.fn());
    pictures.want(p5, 'image/jpeg', BOX, vi.fn());
    release3();
    const maker = started[0];
    expect(maker.got.map((g) => g.m.bytes)).toEqual([p1]);
    for (let k = 0; k < 3; k++) maker.pictureFor(k);
    expect(maker.got.map((g) => g.m.bytes)).toEqual([p1, p4, p5, p2]);
    maker.pictureFor(3);
    expect(maker.got).toHaveLength(4);
    expect(pictures.peek(p3, BOX)).toBeUndefined();
  });

  it('makes pictures ahead only once nothing drawn waits, keeps them for the cells, and asks for a photo ahead once', async () => {
    const { pictures, started } = setUp();
    const [a1, a2, drawn] = [1, 2, 3].map(() => new Blob([new Uint8Array(1)]));
    pictures.makeAhead(a1, 'image/jpeg', BOX);
    pictures.makeAhead(a2, 'image/jpeg', BOX);
    await Promise.resolve();
    pictures.want(drawn, 'image/jpeg', BOX, vi.fn());
    const maker = started[0];
    maker.pictureFor(0);
    expect(maker.got.map((g) => g.m.bytes)).toEqual([a1, drawn]);
    // A cell drawn for a photo made ahead finds it made.
    expect(pictures.peek(a1, BOX)).toBe('blob:small/1');
    const told = vi.fn();
    pictures.want(a1, 'image/jpeg', BOX, told);
    expect(pictures.peek(a1, BOX)).toBe('blob:small/1');
    maker.pictureFor(1);
    maker.pictureFor(2);
    expect(maker.got.map((g) => g.m.bytes)).toEqual([a1, drawn, a2]);
    expect(told).not.toHaveBeenCalled();
    pictures.makeAhead(a2, 'image/jpeg', BOX);
    pictures.makeAhead(a1, 'image/jpeg', BOX);
    expect(maker.got).toHaveLength(3);
  });

  it('makes a picture asked for ahead at once when a cell is drawn for it', () => {
    const { pictures, started } = setUp();
    const [a1, a2] = [1, 2].map(() => new Blob([new Uint8Array(1)]));
    pictures.makeAhead(a1, 'image/jpeg', BOX);
    pictures.makeAhead(a2, 'image/jpeg', BOX);
    const told = vi.fn();
    pictures.want(a2, 'image/jpeg', BOX, told);
    started[0].pictureFor(0);
    expect(started[0].got.map((g) => g.m.bytes)).toEqual([a1, a2]);
    started[0].pictureFor(1);
    expect(told).toHaveBeenCalledOnce();
    expect(pictures.peek(a2, BOX)).toBe('blob:small/2');
    expect(started[0].got).toHaveLength(2);
  });

  it.each([
    ['the photo is no larger than the cell', (m: FakeMaker) => m.answer({ id: m.got[0].m.id, whole: true })],
    ['the maker fails to decode', (m: FakeMaker) => m.answer({ id: m.got[0].m.id, error: 'bad picture' })],
    ['the maker dies', (m: FakeMaker) => m.die()],
  ])('shows the photo itself when %s', (_name, fail) => {
    const { pictures, started } = setUp();
    const photo = new Blob([new Uint8Array(1)]);
    const told = vi.fn();
    pictures.want(photo, 'image/jpeg', BOX, told);
    fail(started[0]);
    expect(told).toHaveBeenCalledOnce();
    expect(pictures.peek(photo, BOX)).toBeNull();
  });

  it('starts another maker after one died, for the next picture', () => {
    const { pictures, started } = setUp();
    pictures.want(new Blob([new Uint8Array(1)]), 'image/jpeg', BOX, vi.fn());
    started[0].die();
    expect(started[0].terminated).toBe(true);
    pictures.want(new Blob([new Uint8Array(1)]), 'image/jpeg', BOX, vi.fn());
    expect(started).toHaveLength(2);
    expect(started[1].got).toHaveLength(1);
  });

  it('without workers every cell shows its photo itself', () => {
    const pictures = new CellPictures({ start: () => null });
    const photo = new Blob([new Uint8Array(1)]);
    const told = vi.fn();
    pictures.want(photo, 'image/jpeg', BOX, told);
    expect(told).toHaveBeenCalledOnce();
    expect(pictures.peek(photo, BOX)).toBeNull();
  });

  it('keeps pictures no cell shows up to its bound, dropping the oldest first, never one still shown', () => {
    const { pictures, started, revoked } = setUp(1, 250);
    const photos = [0, 1, 2, 3].map(() => new Blob([new Uint8Array(1)]));
    const releases = photos.map((p, k) => {
      const r = pictures.want(p, 'image/jpeg', BOX, vi.fn());
      started[0].pictureFor(k);
      return r;
    });
    // Shown: none dropped, whatever their bytes.
    expect(revoked).toEqual([]);
    releases[0]();
    releases[1]();
    releases[2]();
    // 300 bytes unshown against 250 kept: the oldest goes.
    expect(revoked).toEqual(['blob:small/1']);
    expect(pictures.peek(photos[0], BOX)).toBeUndefined();
    expect(pictures.peek(photos[1], BOX)).toBe('blob:small/2');
    // Shown again, it is no longer a candidate.
    pictures.want(photos[1], 'image/jpeg', BOX, vi.fn());
    releases[3]();
    expect(revoked).toEqual(['blob:small/1']);
    expect(pictures.peek(photos[3], BOX)).toBe('blob:small/4');
  });

  it('stops a maker left with nothing to make, and starts one again for the next picture', () => {
    vi.useFakeTimers();
    try {
      const started: FakeMaker[] = [];
      const pictures = new CellPictures({ start: () => (started.push(new FakeMaker()), started.at(-1)!), makers: 1, idleMs: 1000, objectUrl: () => 'blob:small/1' });
      pictures.want(new Blob([new Uint8Array(1)]), 'image/jpeg', BOX, vi.fn());
      vi.advanceTimersByTime(5000);
      // Still making: kept.
      expect(started[0].terminated).toBe(false);
      started[0].pictureFor(0);
      vi.advanceTimersByTime(999);
      expect(started[0].terminated).toBe(false);
      vi.advanceTimersByTime(1);
      expect(started[0].terminated).toBe(true);
      pictures.want(new Blob([new Uint8Array(1)]), 'image/jpeg', BOX, vi.fn());
      expect(started).toHaveLength(2);
      expect(started[1].got).toHaveLength(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it('spreads the pictures over its makers', () => {
    const { pictures, started } = setUp(2);
    for (let k = 0; k < 3; k++) pictures.want(new Blob([new Uint8Array(1)]), 'image/jpeg', BOX, vi.fn());
    expect(started.map((m) => m.got.length)).toEqual([1, 1]);
    started[1].pictureFor(0);
    expect(started.map((m) => m.got.length)).toEqual([1, 2]);
  });
});
