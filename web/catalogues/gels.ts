// The colour-filter table of LEE and ROSCO. A `gel` field holds one or more codes
// joined by "+"; each code names one row, and a number typed alone finds every filter
// that carries it.
import gelRows from './gel-catalogue.json';
import { removeWhiteSpace } from '../document';

export type GelBrand = 'LEE' | 'ROSCO';

export interface GelEntry {
  readonly code: string;
  readonly brand: GelBrand;
  readonly number: string;
  readonly name: string;
  readonly hex: string;
  readonly collection: string;
}

export const gelCatalogue: readonly GelEntry[] = Object.freeze(
  (gelRows as GelEntry[]).map((row) => Object.freeze({ ...row })),
);

const byCode = new Map<string, GelEntry>();
for (const row of gelCatalogue) byCode.set(row.code, row);

const LEE_PREFIX = /^(?:LEE|L)[_-]?/;
const ROSCO_PREFIX = /^(?:ROSCOLUX|ROSCO|R)[_-]?/;

export function normalizeGelCode(value: unknown): string {
  if (value == null) return '';
  const text = removeWhiteSpace(typeof value === 'string' ? value : String(value)).toUpperCase();
  if (!text) return '';
  return text.replace(LEE_PREFIX, 'L').replace(ROSCO_PREFIX, 'R');
}

export function findGel(code: unknown): GelEntry | null {
  const key = normalizeGelCode(code);
  return key ? (byCode.get(key) ?? null) : null;
}

export function splitGelCodes(text: unknown): string[] {
  if (text == null) return [];
  const source = typeof text === 'string' ? text : String(text);
  return source
    .split('+')
    .map((part) => part.trim())
    .filter((part) => part.length > 0);
}

export function gelHex(code: unknown): string | null {
  return findGel(code)?.hex ?? null;
}

// "007" and "7" are one number; "SC15" is compared as text.
function numberKey(text: string): string {
  const upper = text.trim().toUpperCase();
  return /^[0-9]+$/.test(upper) ? upper.replace(/^0+(?=[0-9])/, '') : upper;
}

const rowNumberKeys = gelCatalogue.map((row) => numberKey(row.number));

const COLLECTION_RANK: ReadonlyMap<string, number> = new Map([
  ['Roscolux', 0],
  ['Supergel', 1],
  ['Diffusion', 2],
  ['e-colour+', 3],
  ['Cinegel', 4],
]);

const rank = (row: GelEntry) => (row.brand === 'ROSCO' ? 0 : 100) + (COLLECTION_RANK.get(row.collection) ?? 9);

export function findGelsByNumber(number: string | null | undefined): GelEntry[] {
  const key = numberKey(number ?? '');
  if (!key) return [];
  const found: GelEntry[] = [];
  for (let i = 0; i < gelCatalogue.length; i++) if (rowNumberKeys[i] === key) found.push(gelCatalogue[i]);
  // Array sort is stable, so rows of one rank keep catalogue order.
  return found.sort((a, b) => rank(a) - rank(b));
}
