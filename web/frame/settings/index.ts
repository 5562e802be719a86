export {
  currentIdentity,
  historyIdentity,
  guessDevice,
  loadIdentity,
  saveIdentity,
  DEFAULT_IDENTITY,
  type Identity,
} from './identity';
export { listRecentFiles, addRecentFile, removeRecentFile, resolveRecentPath, RECENT_FILES_LIMIT } from './recentFiles';
export { onSettingsSetAside, settingsSetAsideNotice } from './settingsFile';
