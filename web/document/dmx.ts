// DMX address text: universe, a point, and the address in three digits.

export interface DmxParts {
  universe: string;
  address: string;
}

export const DMX_ADDRESSES = 512;

/** Any value as text: null and absent empty, numbers as decimal text. */
export function valueText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return String(value);
  return '';
}

export function digitsOnly(text: string): string {
  return text.replace(/[^0-9]/g, '');
}

/** A digit run without leading zeros ("0" stays); exact for any length. */
export function stripZeros(digits: string): string {
  const s = digits.replace(/^0+/, '');
  return s === '' ? (digits === '' ? '' : '0') : s;
}

function pad3(n: number): string {
  return String(n).padStart(3, '0');
}

function clampAddress(n: number): number {
  return Math.min(DMX_ADDRESSES, Math.max(1, n));
}

const POINT_FORM = /^(\d+)\.(\d*)$/;
const UA_FORM = /^u\s*(\d+)\s*\/\s*a\s*(\d+)$/i;
const U_FORM = /^u\s*(\d+)$/i;
const SLASH_FORM = /^(\d+)\s*\/\s*(\d+)$/;
const DIGITS_FORM = /^(\d+)$/;

/** Splits a DMX text into universe and address digits; unreadable text gives empty parts. */
export function parseDmx(value: unknown): DmxParts {
  const t = valueText(value).trim();
  if (t === '') return { universe: '', address: '' };
  let m = POINT_FORM.exec(t);
  if (m) return { universe: m[1], address: m[2] };
  m = UA_FORM.exec(t);
  if (m) return { universe: m[1], address: stripZeros(m[2]) };
  m = U_FORM.exec(t);
  if (m) return { universe: m[1], address: '' };
  m = SLASH_FORM.exec(t);
  if (m) return { universe: m[1], address: stripZeros(m[2]) };
  m = DIGITS_FORM.exec(t);
  if (m) return { universe: m[1], address: '' };
  return { universe: '', address: '' };
}

function formatWith(universe: unknown, address: unknown, partial: boolean): string {
  const u = digitsOnly(valueText(universe));
  const a = digitsOnly(valueText(address)).slice(0, 3);
  if (u === '') return '';
  if (a === '') return `${u}.`;
  if (partial && a.length < 3) return `${u}.${a}`;
  return `${u}.${pad3(clampAddress(parseInt(a, 10)))}`;
}

/** Canonical DMX text of a universe and an address; an empty address leaves the point open. */
export function formatDmx(universe: unknown, address: unknown): string {
  return formatWith(universe, address, false);
}

/** As `formatDmx`, but a one- or two-digit address being typed stays as it is. */
export function formatDmxPartial(universe: unknown, address: unknown): string {
  return formatWith(universe, address, true);
}

/** The stored form: canonical text, the universe alone, or empty. */
export function normalizeDmx(value: unknown): string {
  const { universe, address } = parseDmx(value);
  if (universe === '') return '';
  if (address === '') return universe;
  const n = clampAddress(Number(stripZeros(address)));
  return formatDmx(universe, String(n));
}

/** Canonical DMX text of an absolute DMX number (1 is 1.001, 513 is 2.001); empty when not an address. */
export function dmxFromAbsolute(n: unknown): string {
  // A fraction is no address: it would otherwise come out as a made-up one (1.5 as 1.015).
  if (typeof n !== 'number' || !Number.isFinite(n) || n < 1 || !Number.isInteger(n)) return '';
  const universe = Math.floor((n - 1) / DMX_ADDRESSES) + 1;
  const address = ((n - 1) % DMX_ADDRESSES) + 1;
  // Up to 2^53 both print as plain digits, which formatDmx would only pass through.
  if (n <= Number.MAX_SAFE_INTEGER) return `${universe}.${pad3(address)}`;
  return formatDmx(String(universe), String(address));
}

/** The address badge of a DMX text (U01.A005), or empty. */
export function formatDmxBadge(value: unknown): string {
  const { universe, address } = parseDmx(value);
  const a = address.slice(0, 3);
  if (universe === '' && a === '') return '';
  const uNum = stripZeros(universe);
  const uPart = uNum.length === 1 ? `U0${uNum}` : `U${universe}`;
  const aPart = a === '' ? 'A···' : `A${a.padStart(3, '0')}`;
  return `${uPart}.${aPart}`;
}

/** Longest part of a refused text quoted back to the user. */
const QUOTED_LIMIT = 40;

/**
 * Why a typed DMX text cannot be stored, or null when it can: blank text
 * (no address) and every form `parseDmx` reads. The reader itself gives
 * empty parts for anything else, which would store as no address at all.
 */
export function dmxRefusal(value: unknown): string | null {
  const text = valueText(value).trim();
  if (text === '' || parseDmx(text).universe !== '') return null;
  const chars = [...text];
  const quoted = chars.length > QUOTED_LIMIT ? `${chars.slice(0, QUOTED_LIMIT).join('')}…` : text;
  return `"${quoted}" is not a DMX address: write the universe and the address as 1.005, 1/5 or U1/A5. The stored address is kept.`;
}
