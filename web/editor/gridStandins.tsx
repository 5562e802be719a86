// Grid names used before the grid folder lands them; each goes for the real one.
export { formatDate, makeId, revisionLabel, tileGridTracks } from '../grid';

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
