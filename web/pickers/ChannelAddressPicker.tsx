import { useState } from 'react';
import type { Fixture } from '../document';
import type { PickerProps } from '../grid';
import {
  ADDRESS_FIELDS, addressChoose, addressKey, addressRow, addressStart, addressValid, type AddressField,
} from './address';
import { Keypad, KeypadField } from './Keypad';
import { DIGIT_KEYS } from './keys';
import { PickerFrame } from './PickerFrame';
import { pickerStyles as s } from './styles';
import { useLivePreview } from './useLivePreview';

export interface ChannelAddressPickerProps extends PickerProps<Fixture> {
  initialField: AddressField;
}

/** Channel, universe and address on one keypad; APPLY writes channel and DMX together. */
export function ChannelAddressPicker({ row, applyRow, cancel, preview, initialField }: ChannelAddressPickerProps) {
  const [state, setState] = useState(() => addressStart(row, initialField));
  const { digits } = state;
  useLivePreview(preview, () => addressRow(row, digits), [digits.ch, digits.uni, digits.dmx]);
  const valid = addressValid(digits);
  return (
    <PickerFrame valid={valid} onApply={() => applyRow((current) => addressRow(current, digits))} onCancel={cancel}>
      <div style={s.addrRow}>
        {ADDRESS_FIELDS.map((f) => (
          <KeypadField
            key={f.key}
            label={f.label}
            value={digits[f.key]}
            on={state.field === f.key}
            onClick={() => setState((st) => addressChoose(st, f.key))}
          />
        ))}
      </div>
      <Keypad keys={DIGIT_KEYS} onKey={(k) => setState((st) => addressKey(st, k))} />
    </PickerFrame>
  );
}

export function ChannelColumnPicker(props: PickerProps<Fixture>) {
  return <ChannelAddressPicker {...props} initialField="ch" />;
}

export function DmxColumnPicker(props: PickerProps<Fixture>) {
  return <ChannelAddressPicker {...props} initialField="uni" />;
}
