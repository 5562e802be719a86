// The DMX address a console's export names, read into the model's DMX text.
import { DMX_ADDRESSES, dmxFromAbsolute, formatDmx, parseDmx } from '../../document';

/** The highest universe any DMX transport numbers. */
export const MAX_DMX_UNIVERSE = 63_999;
/** The last absolute address: universe 63999, address 512. */
export const MAX_ABSOLUTE_DMX = MAX_DMX_UNIVERSE * DMX_ADDRESSES;
/** An address cell is a few characters; a longer one is no address and is not matched at all. */
const ADDRESS_TEXT_LIMIT = 64;

/**
 * What an address gives: the DMX text, the empty text when it names no address, or null when it
 * names one beyond the last universe or past exact integers (the row is refused, not read wrong).
 */
export type AddressReading = string | null;

function isDigits(text: string): boolean {
  if (text === '') return false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 48 || c > 57) return false;
  }
  return true;
}

/** An absolute DMX number written in digits (1 is 1.001, 513 is 2.001); 0 names none. */
export function absoluteAddress(digits: string): AddressReading {
  const n = Number(digits);
  if (!Number.isSafeInteger(n) || n > MAX_ABSOLUTE_DMX) return null;
  return dmxFromAbsolute(n);
}

/**
 * An Eos ADDRESS cell: an absolute number (513), universe/address with the blank the console puts
 * before it (" 1/276"), or for a fixture of several parts its first, before "<" (" 4/249<290").
 */
export function eosAddress(cell: string): AddressReading {
  const cut = cell.indexOf('<');
  const text = (cut === -1 ? cell : cell.slice(0, cut)).trim();
  if (text === '') return '';
  if (isDigits(text)) return absoluteAddress(text);
  if (text.length > ADDRESS_TEXT_LIMIT) return '';
  const { universe, address } = parseDmx(text);
  if (universe === '' || address === '') return '';
  const u = Number(universe);
  const a = Number(address);
  if (!Number.isSafeInteger(u) || u < 1 || u > MAX_DMX_UNIVERSE || a < 1 || a > DMX_ADDRESSES) return null;
  return formatDmx(String(u), String(a));
}

/** The text of a grandMA2 Address element when it is digits with white space around them; undefined when it is not. */
export function ma2Address(text: string): AddressReading | undefined {
  const digits = text.trim();
  return isDigits(digits) ? absoluteAddress(digits) : undefined;
}

/** Lines shown in a summary before the rest are left to "…". */
const LINES_SHOWN = 5;

/** The summary's part for rows whose address was refused, naming their lines; empty when there are none. */
export function refusedAddressesText(lines: readonly number[]): string {
  if (lines.length === 0) return '';
  const shown = lines.slice(0, LINES_SHOWN).join(', ') + (lines.length > LINES_SHOWN ? ', …' : '');
  const where = lines.length === 1 ? `line ${shown}` : `lines ${shown}`;
  return ` · ${lines.length} refused, address beyond universe ${MAX_DMX_UNIVERSE} or out of range (${where})`;
}
