// The cell pickers the columns name. A picker that has not landed is left out, and
// its column is typed in the cell's own editor meanwhile.
import type { ComponentType } from 'react';
import type { PickerProps } from '../grid';
import {
  BrandModelPicker,
  ChannelColumnPicker,
  CueTimeColumnPicker,
  DmxColumnPicker,
  FixtureTypePicker,
  GelPicker,
  GoboPicker,
  GroupMembersPicker,
  LocationPicker,
} from '../pickers';

type Picker = ComponentType<PickerProps> | undefined;

export const columnPickers: Record<
  | 'ChannelColumnPicker'
  | 'DmxColumnPicker'
  | 'FixtureTypePicker'
  | 'BrandModelPicker'
  | 'LocationPicker'
  | 'GelPicker'
  | 'GoboPicker'
  | 'CueTimeColumnPicker'
  | 'GroupMembersPicker',
  Picker
> = {
  ChannelColumnPicker,
  DmxColumnPicker,
  FixtureTypePicker,
  BrandModelPicker,
  LocationPicker,
  GelPicker,
  GoboPicker,
  CueTimeColumnPicker,
  GroupMembersPicker,
};
