import { groupChannelList, type Fixture, type ShowPackage } from '../../document';
import type { SearchField } from '../../catalogues';
import { styleTokens as t } from '../../styles/tokens';
import { joinNonEmpty, rowText } from '../columns/rowText';

import type { EditorTab, EntityLabel, SortField } from '../../grid';

export type { EditorTab, EntityLabel, SortField };
export type ListTab = Exclude<EditorTab, 'show'>;

export interface EditorTabDef {
  key: EditorTab;
  label: string;
  accent: string;
}

export const editorTabs: readonly EditorTabDef[] = [
  { key: 'show', label: 'SHOW INFO', accent: t.tx },
  { key: 'cues', label: 'CUES', accent: t.cueTx },
  { key: 'presets', label: 'PRESETS', accent: t.presetTx },
  { key: 'groups', label: 'GROUPS', accent: t.groupTx },
  { key: 'fixtures', label: 'FIXTURES', accent: t.editTx },
];

/** The rows of a list; a list that is missing or not a list reads as empty. */
export function listOf<K extends ListTab>(pkg: ShowPackage | null | undefined, key: K): ShowPackage[K] {
  const list = pkg ? (pkg as unknown as Record<string, unknown>)[key] : null;
  return (Array.isArray(list) ? list : []) as ShowPackage[K];
}

/** The count a tab shows: decimal text for a list, empty for SHOW INFO. */
export function editorTabCount(pkg: ShowPackage | null | undefined, tab: EditorTab): string {
  if (tab === 'show') return '';
  return String(listOf(pkg, tab).length);
}

const field = (key: string, label: string, get?: (row: unknown) => string): SortField => ({
  key,
  label,
  get: get ?? ((row: unknown) => rowText(row, key)),
});

export const fixtureSortFields = [
  field('channel', 'CHANNEL'),
  field('dmx', 'DMX'),
  field('type', 'TYPE'),
  field('brand', 'BRAND / MODEL', (r) => joinNonEmpty([rowText(r, 'brand'), rowText(r, 'model')])),
  field('position', 'LOCATION'),
  field('gel', 'GEL'),
  field('gobo', 'GOBO'),
  field('purpose', 'PURPOSE'),
];
export const presetSortFields = [field('number', 'NUMBER'), field('name', 'NAME')];
export const groupSortFields = [field('number', 'NUMBER'), field('name', 'NAME')];
export const cueSortFields = [field('number', 'NUMBER'), field('time', 'TIME'), field('action', 'ACTION')];

const FIXTURE_SEARCH = ['channel', 'dmx', 'type', 'name', 'brand', 'model', 'variant', 'position', 'locationPlaceName', 'purpose', 'gel', 'gobo', 'focus', 'notes'];
const PRESET_SEARCH = ['number', 'name', 'description', 'notes'];
const GROUP_SEARCH = ['number', 'name', 'description', 'notes'];
const CUE_SEARCH = ['number', 'action', 'time', 'notes'];

const picker = (keys: readonly string[]) => (row: unknown): SearchField[] => keys.map((k) => rowText(row, k));

export const fixtureSearchFields = picker(FIXTURE_SEARCH);
export const presetSearchFields = picker(PRESET_SEARCH);
export const cueSearchFields = picker(CUE_SEARCH);

/** Group search also looks in the members' channel list. */
export function groupSearchFields(fixtures: readonly Fixture[]) {
  const own = picker(GROUP_SEARCH);
  return (row: unknown): SearchField[] => [...own(row), groupChannelList((row ?? {}) as never, fixtures)];
}
