// Record types of a show document. Everything here is JSON-shaped and treated
// as immutable: an edit builds new records and shares the ones it did not touch.

/**
 * A photo in memory. Photos read from a package hold their file bytes in
 * `bytes` (a view that may share its memory with the rest of the package's
 * file); `blob` is the other byte object a photo may hold.
 */
export interface PhotoRef {
  base64: string;
  mime: string;
  ext: string;
  blob?: Blob;
  bytes?: Uint8Array;
  thumb?: string;
  preview?: string;
}

/** One stroke drawn over a photo; coordinates are fractions of the 16:9 frame. */
export interface MarkStroke {
  c: string;
  w: number;
  pts: number[];
}

/** The marks over one photo: always version 1 and at least one stroke. */
export interface PhotoMarks {
  v: 1;
  strokes: MarkStroke[];
}

export type PhotoSlot = PhotoRef | null;
export type MarksSlot = PhotoMarks | null;

/** A record that holds six photo slots and six marks slots. */
export interface PhotoHolder {
  photos: PhotoSlot[];
  photoMarks: MarksSlot[];
}

export interface SheetPhoto {
  photo: PhotoRef;
  marks: PhotoMarks | null;
}

export interface Author {
  user: string;
  device: string;
}

export interface AppStamp {
  name: string;
  version: string;
  platform: string;
}

export interface PackageMeta {
  showId: string;
  revision: number;
  revisionAt: string;
  locked: boolean;
  created: string;
  modified: string;
  modifiedBy: Author;
  formatVersion: number;
  app: AppStamp;
}

export interface ReleaseResult {
  meta: PackageMeta;
  released: boolean;
}

export type HistorySection = 'SHOW' | 'FIXTURES' | 'PRESETS' | 'CUES' | 'GROUPS' | 'FAVORITES';

export interface HistoryEntry {
  at: string;
  until: string;
  by: Author;
  revision: number | null;
  sections: HistorySection[];
}

export interface PackageHistory {
  entries: HistoryEntry[];
}

export interface HistoryStamp {
  by: Author;
  revision: number | null;
  sections: HistorySection[];
  now?: string | null;
}

export interface ShowInfo extends PhotoHolder {
  id: string;
  title: string;
  theater?: string | null;
  stage?: string | null;
  director?: string | null;
  scenographer?: string | null;
  light_designer?: string | null;
  operator?: string | null;
  head_of_electrics?: string | null;
  stage_manager?: string | null;
  premiere_date?: string | null;
  duration?: string | null;
  setup_time?: string | null;
  notes?: string | null;
}

export interface Fixture extends PhotoHolder {
  id: string;
  channel: string;
  dmx: string;
  type: string;
  name: string;
  brand: string;
  family: string;
  model: string;
  variant: string;
  typeNote: string;
  position: string;
  locationPlaceName?: string | null;
  gel: string;
  gobo: string;
  purpose: string;
  fixtureId?: string;
  focus: string;
  notes: string;
}

export interface Preset extends PhotoHolder {
  id: string;
  number: string;
  name: string;
  description: string;
  notes: string;
}

export interface Cue extends PhotoHolder {
  id: string;
  number: string;
  action: string;
  time: string;
  notes: string;
}

export interface Group extends PhotoHolder {
  id: string;
  number: string;
  name: string;
  description: string;
  notes: string;
  members: string[];
}

export interface FavoriteType {
  id: string;
  type: string;
  brand?: string;
  family?: string;
  model?: string;
  variant?: string;
}

export interface FavoriteGel {
  id: string;
  code: string;
  name?: string;
}

export interface FavoriteGobo {
  id: string;
  code: string;
  name?: string;
}

export interface FavoriteLoc {
  id: string;
  position: string;
}

export interface Favorites {
  types: FavoriteType[];
  gel: FavoriteGel[];
  gobo: FavoriteGobo[];
  loc: FavoriteLoc[];
}

/** The open document. */
export interface ShowPackage {
  version: number;
  meta: PackageMeta;
  history: PackageHistory;
  show: ShowInfo;
  fixtures: Fixture[];
  presets: Preset[];
  cues: Cue[];
  groups: Group[];
  favorites: Favorites;
}

/** Names of the package's four lists, as used by merges and reports. */
export type SectionKey = 'fixtures' | 'presets' | 'cues' | 'groups';

/** Prefixes of entity ids, one per list. */
export type IdPrefix = 'fx' | 'pre' | 'cue' | 'grp' | 'fav';
