// The grid's side of a few columns, as the harness needs them (the editor's real column
// sets are used once they exist; these keep the pickers' tests independent of them).
import { findDuplicateFixture, normalizeCueTime, type Cue, type Fixture } from '../../document';
import type { ColumnDef, DuplicateRule } from '../../grid';

const text = (v: unknown) => (typeof v === 'string' ? v : '');
const field = <R extends object>(key: string, over: Partial<ColumnDef<R>> = {}): Pick<ColumnDef<R>, 'get' | 'set' | 'normalize'> => ({
  get: (r) => text((r as Record<string, unknown>)[key]),
  set: (r, v) => ({ ...r, [key]: v }),
  ...over,
});

export const testColumns = {
  channel: field<Fixture>('channel'),
  gel: field<Fixture>('gel', { set: (r, v) => ({ ...r, gel: v.toUpperCase() }) }),
  position: field<Fixture>('position'),
  type: field<Fixture>('type'),
  gobo: field<Fixture>('gobo'),
  brandmodel: { get: (r: Fixture) => [r.brand, r.model].filter(Boolean).join(' ') },
  time: field<Cue>('time', { normalize: normalizeCueTime }),
  members: { get: () => '' },
};

export const fixtureDup: DuplicateRule<Fixture> = {
  find: (others, row) => findDuplicateFixture(others, row),
  title: 'Channel already used',
  rule: 'One channel at one address.',
  label: (r) => `${r.channel} @ ${r.dmx}`,
};
