import { afterAll, describe, expect, it } from 'vitest';

// A zone a half hour off the hour, with summer time: its changes fall on a
// quarter hour of UTC that is not a whole hour. Set before the module reads a zone.
const savedTz = process.env.TZ;
process.env.TZ = 'America/St_Johns';
const { localTimeParts } = await import('./clock');
afterAll(() => {
  process.env.TZ = savedTz;
});

const fromDate = (ms: number) => {
  const d = new Date(ms);
  return { year: d.getFullYear(), month: d.getMonth() + 1, day: d.getDate(), hours: d.getHours(), minutes: d.getMinutes() };
};

describe('localTimeParts', () => {
  it('reads what the local getters read, minute by minute across both changes of the year', () => {
    for (const change of ['2026-03-08T05:30:00Z', '2026-11-01T04:30:00Z']) {
      const at = Date.parse(change);
      for (let ms = at - 90 * 60_000; ms <= at + 90 * 60_000; ms += 60_000 + 7_000) expect(localTimeParts(ms)).toEqual(fromDate(ms));
    }
  });

  it.each([
    ['the epoch', 0],
    ['before it', -1_234_567_890_123],
    ['the last instant a Date holds', 8.64e15],
    ['the first', -8.64e15],
    ['an old offset with seconds', Date.parse('1931-06-01T12:00:00Z')],
  ])('at %s', (_, ms) => {
    expect(localTimeParts(ms)).toEqual(fromDate(ms));
  });
});
