// The preset and group lists as the tile grid draws them.
import { GroupCountCell, GroupDescriptionCell, GroupMembersCell, GroupMembersPreview, type ColumnDef, type TileCell } from '../../grid';
import { groupKey, presetKey, type Group, type Preset } from '../../document';
import { GroupMembersPicker } from '../../pickers';
import { dotSuffix } from './fixtureColumns';
import { rowText, type Row } from './rowText';
import { keyedDuplicateRule } from './duplicateRules';

const plain = (key: string, label: string, extra: Partial<ColumnDef> = {}): ColumnDef => ({
  key,
  label,
  get: (r) => rowText(r, key),
  set: (r: Row, text: string) => ({ ...r, [key]: text }),
  ...extra,
});

export const presetColumns: ColumnDef[] = [
  plain('number', 'NUMBER'),
  plain('name', 'NAME'),
  plain('description', 'DESCRIPTION', { multiline: true }),
  plain('notes', 'NOTES', { multiline: true }),
];

export const presetTiles: TileCell[] = [
  { key: 'num', label: 'PRESET', width: 78, fields: [{ col: 'number', variant: 'ch' }], center: true, noDrag: true },
  { key: 'name', label: 'NAME', grow: [160, 1], fields: [{ col: 'name', variant: 'big' }, { col: 'description', variant: 'sub' }] },
  { key: 'notes', label: 'NOTES', grow: [180, 1], fields: [{ col: 'notes', variant: 'val' }] },
];

export const presetDuplicateRule = keyedDuplicateRule<Preset>(presetKey, {
  title: 'PRESET NUMBER ALREADY IN THE SHOW',
  rule: 'One preset number, one card.',
  label: (row) => `PRESET ${rowText(row, 'number')}${dotSuffix(rowText(row, 'name'))}`,
});

const asGroup = (r: unknown) => (r ?? {}) as Group;
const membersOf = (r: unknown): string[] => {
  const m = (r as { members?: unknown } | null)?.members;
  return Array.isArray(m) ? (m as string[]) : [];
};

export const groupColumns: ColumnDef[] = [
  { ...plain('number', 'NUMBER'), set: (r: Row, text: string) => ({ ...r, number: text.trim() }) },
  plain('name', 'NAME'),
  { key: 'count', label: 'FIXTURES', get: (r) => String(membersOf(r).length), renderView: (r) => <GroupCountCell group={asGroup(r)} /> },
  {
    key: 'members',
    label: 'FIXTURES',
    get: (r) => membersOf(r).join(' '),
    renderView: (r) => <GroupMembersCell group={asGroup(r)} />,
    renderPreview: (r) => <GroupMembersPreview group={asGroup(r)} />,
    picker: GroupMembersPicker,
    pickerWidth: 620,
  },
  { ...plain('description', 'DESCRIPTION', { multiline: true }), renderView: (r) => <GroupDescriptionCell group={asGroup(r)} /> },
];

export const groupTiles: TileCell[] = [
  { key: 'num', label: 'GROUP', width: 78, fields: [{ col: 'number', variant: 'ch' }], center: true, noDrag: true },
  { key: 'name', label: 'NAME', span: [150, 240], fields: [{ col: 'name', variant: 'big' }, { col: 'count', variant: 'sub' }] },
  { key: 'members', label: 'FIXTURES', grow: [200, 1], fields: [{ col: 'members', variant: 'val' }], noDrag: true },
  { key: 'desc', label: 'DESCRIPTION', span: [180, 300], fields: [{ col: 'description', variant: 'val' }] },
];

export const groupDuplicateRule = keyedDuplicateRule<Group>(groupKey, {
  title: 'GROUP NUMBER ALREADY IN THE SHOW',
  rule: 'One group number, one group.',
  label: (row) => `GROUP ${rowText(row, 'number')}${dotSuffix(rowText(row, 'name'))}`,
});

