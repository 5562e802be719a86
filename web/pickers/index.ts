// Cell pickers: the frame and shared pieces, the keypads, and one picker per column.
export { PickerFrame, type PickerFrameProps, type PickerTone } from './PickerFrame';
export { ChipGroup, chipStyle } from './ChipGroup';
export { useLivePreview } from './useLivePreview';
export { FavoriteTiles, type FavoriteTile, type FavoriteTilesProps } from './FavoriteTiles';
export { GoboThumb, GoboImageContext, type GoboImageSource } from './GoboThumb';
export { makeFavoriteId, GOBO_PAGE_SIZE } from './favoriteId';
export { pickerTypeScale, pickerStyles } from './styles';
export { Keypad, KeypadField, DeleteKeyIcon, type KeypadFieldProps } from './Keypad';
export { DIGIT_KEYS, GEL_KEYS, CUE_TIME_KEYS, KEY_WORDS, type KeyValue } from './keys';
export { ADDRESS_FIELD_DIGITS, ADDRESS_FIELD_RANGES, type AddressField } from './address';
export { appendGelCode } from './gel';
export {
  locationGrammar,
  formatLocation,
  parseLocation,
  LOCATION_TYPES,
  type LocationType,
  type LocationTypeRule,
  type LocationParts,
} from './location';
export {
  ChannelAddressPicker,
  ChannelColumnPicker,
  DmxColumnPicker,
  type ChannelAddressPickerProps,
} from './ChannelAddressPicker';
export { CueTimePicker, CueTimeColumnPicker } from './CueTimePicker';
export { GelPicker } from './GelPicker';
export { LocationPicker } from './LocationPicker';
export { GoboPicker, goboOpening } from './GoboPicker';
export { GoboCatalogueContext, builtInGoboCatalogue } from './goboCatalogue';
export { FixtureTypePicker } from './FixtureTypePicker';
export { BrandModelPicker } from './BrandModelPicker';
export { GroupMembersPicker } from './GroupMembersPicker';
