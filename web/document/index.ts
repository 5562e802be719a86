// The document model: record types, the normaliser every package passes, ids,
// meta and history, photo slots and marks, and the small text grammars.
export type * from './types';

export { FORMAT_VERSION, HISTORY_LIMIT, EMPTY_AUTHOR, EMPTY_FAVORITES, EMPTY_HISTORY, EDIT_APP_STAMP } from './constants';
export { APP_VERSION, BUILD_COMMIT, BUILD_TIME, BUILD_LABEL } from './build';
export { setDocumentClock, setDocumentRandom, localTimeParts, type LocalTimeParts, type Clock, type RandomSource } from './clock';

export { nestsDeeperThan } from './jsonDepth';
export { isRecord, toFieldText, recordEntries, normalizeGoboCode, uniqueMembers, trimWhiteSpace, removeWhiteSpace } from './records';
export { newEntityId, newShowId, createEntityIdSource, makeId, type EntityIdSource } from './ids';
export { createNewDocument, emptyFixtureRow, emptyPresetRow, emptyCueRow, newGroupRow, type NewRow, type PresetRow, type CueRow } from './newRecords';
export { fixtureTypeKey, type TypeKeyRecord } from './typeKey';
export { makeMeta, touchMeta, releaseRevision, unlockMeta, hasUnreleasedChanges, type MetaInput } from './meta';
export { normalizeHistory, recordHistory, changedSections, localDayText, sameAuthorAndDay } from './history';

export { normalizeShow, normalizeFixture, normalizePreset, normalizeCue, normalizeGroup } from './rows';
export { pruneGroupMembers } from './lists';
export { normalizeFavorites } from './favorites';
export { normalizePackage, PackageShapeError } from './package';

export {
  PHOTO_SLOTS,
  SHEET_PHOTO_SLOTS,
  emptyPhotoSlots,
  isPhotoRecord,
  isListedPhoto,
  readPhotoSlots,
  photoCount,
  firstFreeSlot,
  sparePhotos,
  withSlot,
  marksSlotsOf,
  setSlotPhoto,
  setSlotMarks,
  swapPhotoSlots,
  movePhoto,
  sheetPhotos,
} from './photos';
export {
  MARKS_ASPECT,
  MARK_COLORS,
  DEFAULT_MARK_COLOR,
  MARK_WIDTHS,
  SIMPLIFY_TOLERANCE,
  CORNER_ANGLE_DEG,
  MAX_STROKES,
  MAX_STROKE_NUMBERS,
  MAX_MARK_COORD,
  MARK_COLOR_PATTERN,
  roundCoord,
  sanitizeStroke,
  sanitizeMarks,
  readMarkSlots,
  hasStrokes,
  appendStroke,
} from './marks';

export {
  parseDmx,
  formatDmx,
  formatDmxPartial,
  normalizeDmx,
  dmxFromAbsolute,
  formatDmxBadge,
  dmxRefusal,
  DMX_ADDRESSES,
  type DmxParts,
} from './dmx';
export { formatChannel, channelText, channelDmxLabel } from './channel';

export {
  integerKey,
  normalizeNumberKey,
  fixtureKey,
  presetKey,
  cueKey,
  groupKey,
  findDuplicateRow,
  findDuplicateFixture,
  findDuplicatePreset,
  findDuplicateCue,
  findDuplicateGroup,
  keyedDuplicateFinder,
  listChange,
  type ListChange,
} from './keys';
export {
  CHANNEL_JOINER,
  groupMemberFixtures,
  groupChannels,
  groupChannelList,
  channelPrefixLength,
  stripChannelPrefix,
  replaceChannelPrefix,
  replaceGroupMember,
  groupsHitByRemoval,
  anyGroupsHit,
  removeFixturesFromGroups,
  groupHitTexts,
  type GroupHit,
  type GroupHitAnswer,
  type GroupHitQuestion,
} from './groups';
export {
  CHANNEL_RANGE_LIMIT,
  parseChannelListText,
  membersFromChannelText,
  notInPatchText,
  type ChannelListResult,
} from './channelList';

export {
  parseCueTime,
  normalizeCueTime,
  cueFadeText,
  cueTimeParts,
  normalizeTimeNumber,
  normalizeDelayText,
  normalizeTrigger,
  type CueTime,
  type CueTimePart,
} from './cueTime';
export {
  cueTimeToForm,
  formToCueTime,
  isBareTrigger,
  cueTimeFieldText,
  cueTimeKeypad,
  type CueTimeForm,
  type CueTimeField,
  type CueTimeKeypadState,
} from './cueKeypad';
export { isConsoleCommand, PIPE_JOINER, splitCueAction, type CueActionPart } from './cueAction';
