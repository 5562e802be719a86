import { describe, expect, it } from 'vitest';
import { timeSliced } from './yieldControl';

describe('a time-sliced yield', () => {
  it('lets other work run once a slice has passed since the last time it did, and goes on at once within one', async () => {
    let clock = 0;
    let real = 0;
    const pause = timeSliced(
      async () => {
        real++;
        clock += 1; // the timer itself takes a moment
      },
      () => clock,
      16,
    );
    const yields: number[] = [];
    for (const at of [0, 5, 15.9, 16, 20, 32, 32.5, 100]) {
      clock = Math.max(clock, at);
      await pause();
      yields.push(real);
    }
    // A real yield at 16 (ending at 17), then none before 33, then one at 100.
    expect(yields).toEqual([0, 0, 0, 1, 1, 1, 1, 2]);
  });

  it('another task queued meanwhile runs at a real yield, not at one within the slice', async () => {
    let clock = 0;
    const pause = timeSliced(() => new Promise<void>((resolve) => setTimeout(resolve, 0)), () => clock, 16);
    let ran = false;
    setTimeout(() => (ran = true), 0);
    await pause();
    expect(ran).toBe(false);
    clock = 16;
    await pause();
    expect(ran).toBe(true);
  });
});
