// Grid names used before the grid folder lands them; each goes for the real one.

/** prefix_<ms base 36>_<up to four random base-36 characters> */
export function makeId(prefix: string): string {
  return `${prefix}_${Date.now().toString(36)}_${Math.random().toString(36).slice(2, 6)}`;
}

interface TrackCell {
  width?: number;
  span?: [number, number];
  grow?: [number, number];
}

export function tileGridTracks(cells: readonly TrackCell[]): string[] {
  return [
    '26px',
    ...cells.map((c) =>
      c.grow ? `minmax(${c.grow[0]}px, ${c.grow[1]}fr)` : c.span ? `minmax(${c.span[0]}px, ${c.span[1]}px)` : `${c.width ?? 160}px`,
    ),
  ];
}

type GroupLike = { members?: unknown; description?: unknown };
const count = (g: GroupLike) => (Array.isArray(g.members) ? g.members.length : 0);

export function GroupCountCell({ group }: { group: GroupLike }) {
  const n = count(group);
  return <span>{n === 1 ? '1 fixture' : `${n} fixtures`}</span>;
}
export function GroupMembersCell({ group }: { group: GroupLike }) {
  return <span>{Array.isArray(group.members) ? group.members.join(' ') : ''}</span>;
}
export function GroupMembersPreview({ group }: { group: GroupLike }) {
  return <GroupMembersCell group={group} />;
}
export function GroupDescriptionCell({ group }: { group: GroupLike }) {
  return <span>{typeof group.description === 'string' ? group.description : ''}</span>;
}

export const revisionLabel = (n: number) => `UPDATE ${n}`;

export function formatDate(value: unknown): string {
  const d = typeof value === 'string' ? new Date(value) : null;
  if (!d || Number.isNaN(d.getTime())) return '—';
  const two = (n: number) => String(n).padStart(2, '0');
  return `${two(d.getDate())}.${two(d.getMonth() + 1)}.${d.getFullYear()}`;
}
