import { describe, expect, it } from 'vitest';
import { workerResizer, type ScaleReply, type ScaleRequest } from './printScaling';

/** A worker that answers each photo with its first byte, or dies at the byte 0xdd. */
class FakeWorker {
  onmessage: ((e: MessageEvent<ScaleReply>) => void) | null = null;
  onerror: (() => void) | null = null;
  busy = 0;
  maxBusy = 0;
  terminated = false;
  static made: FakeWorker[] = [];
  constructor() {
    FakeWorker.made.push(this);
  }
  postMessage({ id, bytes }: ScaleRequest): void {
    this.maxBusy = Math.max(this.maxBusy, ++this.busy);
    setTimeout(() => {
      this.busy--;
      if (bytes[0] === 0xdd) this.onerror?.();
      else this.onmessage?.({ data: { id, bytes: new Uint8Array([bytes[0]]) } } as MessageEvent<ScaleReply>);
    });
  }
  terminate(): void {
    this.terminated = true;
  }
}

describe('scaling in workers', () => {
  it('a photo a worker at a time, each answered with its own result; the bytes given are copied, not moved', async () => {
    FakeWorker.made = [];
    const resize = workerResizer(() => new FakeWorker() as unknown as Worker);
    const inputs = Array.from({ length: 10 }, (_, i) => new Uint8Array([i, 0, 0]));
    const out = await Promise.all(inputs.map((b) => resize(b)));
    expect(out.map((b) => b![0])).toEqual(inputs.map((_, i) => i));
    expect(inputs.every((b) => b.length === 3)).toBe(true);
    expect(FakeWorker.made).toHaveLength(3);
    expect(Math.max(...FakeWorker.made.map((w) => w.maxBusy))).toBe(1);
    resize.close();
    expect(FakeWorker.made.every((w) => w.terminated)).toBe(true);
  });

  it('a worker that dies leaves its photo as it is and the others go on', async () => {
    FakeWorker.made = [];
    const resize = workerResizer(() => new FakeWorker() as unknown as Worker);
    const out = await Promise.all([0xdd, 1, 2, 3].map((b) => resize(new Uint8Array([b]))));
    expect(out.map((b) => (b ? b[0] : null))).toEqual([null, 1, 2, 3]);
    resize.close();
  });

  it('no worker to be had: every photo is printed as it is', async () => {
    const resize = workerResizer(() => {
      throw new Error('no workers here');
    });
    expect(await Promise.all([resize(new Uint8Array([1])), resize(new Uint8Array([2]))])).toEqual([null, null]);
  });
});
