import type { AppStamp, Author, Favorites, PackageHistory } from './types';

/** The document format version this program writes and reads without a notice. */
export const FORMAT_VERSION = 11;

/** Entries kept in a document's edit history. */
export const HISTORY_LIMIT = 50;

export const APP_NAME = 'Quorvane';

export const EMPTY_AUTHOR: Author = Object.freeze({ user: '', device: '' });

export const EMPTY_FAVORITES: Favorites = Object.freeze({
  types: Object.freeze([]) as unknown as Favorites['types'],
  gel: Object.freeze([]) as unknown as Favorites['gel'],
  gobo: Object.freeze([]) as unknown as Favorites['gobo'],
  loc: Object.freeze([]) as unknown as Favorites['loc'],
});

export const EMPTY_HISTORY: PackageHistory = Object.freeze({
  entries: Object.freeze([]) as unknown as PackageHistory['entries'],
});

/** Stamp of every edit, release and locked copy. Not the application version. */
export const EDIT_APP_STAMP: AppStamp = Object.freeze({
  name: APP_NAME,
  version: '0.1.0',
  platform: 'desktop',
});

/** Stamp of the document NEW makes: the program's name with no version. */
export const NEW_DOCUMENT_APP_STAMP: AppStamp = Object.freeze({
  name: APP_NAME,
  version: '',
  platform: 'desktop',
});
