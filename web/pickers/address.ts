// Channel and DMX address fields of the CH and DMX picker: limits, the starting state
// from a fixture, one key at a time, and the row built from the digits.
import { formatDmxPartial, normalizeDmx, parseDmx, toFieldText } from '../document';
import { isDigitKey, typeDigit } from './keys';

export type AddressField = 'ch' | 'uni' | 'dmx';

export const ADDRESS_FIELDS: readonly { key: AddressField; label: string }[] = [
  { key: 'ch', label: 'CHANNEL' },
  { key: 'uni', label: 'UNIVERSE' },
  { key: 'dmx', label: 'DMX ADDRESS' },
];

export const ADDRESS_FIELD_DIGITS: Readonly<Record<AddressField, number>> = { ch: 5, uni: 2, dmx: 3 };
export const ADDRESS_FIELD_RANGES: Readonly<Record<AddressField, readonly [number, number]>> = {
  ch: [1, 99999],
  uni: [0, 99],
  dmx: [1, 512],
};

export interface AddressState {
  digits: Record<AddressField, string>;
  field: AddressField;
  fresh: boolean;
}

const digitsOf = (value: unknown): string =>
  (value === null || value === undefined ? '' : toFieldText(value)).replace(/[^0-9]/g, '');

export function addressStart(row: { channel?: unknown; dmx?: unknown }, field: AddressField): AddressState {
  const parts = parseDmx(row.dmx === undefined || row.dmx === null ? '' : toFieldText(row.dmx));
  return {
    digits: { ch: digitsOf(row.channel), uni: digitsOf(parts.universe), dmx: digitsOf(parts.address) },
    field,
    fresh: true,
  };
}

export function addressChoose(state: AddressState, field: AddressField): AddressState {
  return { ...state, field, fresh: true };
}

export function addressKey(state: AddressState, key: string): AddressState {
  const { digits, field, fresh } = state;
  if (key === 'del') return { digits: { ...digits, [field]: digits[field].slice(0, -1) }, field, fresh: false };
  if (!isDigitKey(key)) return state;
  const text = typeDigit(digits[field], key, fresh, ADDRESS_FIELD_DIGITS[field]);
  return { digits: { ...digits, [field]: text }, field, fresh: false };
}

/** A field's digits clamped into its range, in plain decimal; empty stays empty. */
export function clampAddressField(field: AddressField, text: string): string {
  if (text === '') return '';
  const n = Number.parseInt(text, 10);
  const [lo, hi] = ADDRESS_FIELD_RANGES[field];
  return String(Math.min(hi, Math.max(lo, Number.isFinite(n) ? n : 0)));
}

export function addressValues(digits: Record<AddressField, string>): { channel: string; dmx: string } {
  const channel = clampAddressField('ch', digits.ch);
  const givenUni = clampAddressField('uni', digits.uni);
  const givenAddr = clampAddressField('dmx', digits.dmx);
  // A fixture that has no address keeps none: setting its channel must not patch it at 1.001.
  if (givenUni === '' && givenAddr === '') return { channel, dmx: '' };
  const uni = givenUni || '1';
  const addr = givenAddr || '1';
  return { channel, dmx: normalizeDmx(formatDmxPartial(uni, addr.padStart(3, '0'))) };
}

export function addressValid(digits: Record<AddressField, string>): boolean {
  const ch = clampAddressField('ch', digits.ch);
  return ch !== '' || (clampAddressField('uni', digits.uni) !== '' && clampAddressField('dmx', digits.dmx) !== '');
}

export function addressRow<R extends object>(row: R, digits: Record<AddressField, string>): R {
  return { ...row, ...addressValues(digits) };
}
