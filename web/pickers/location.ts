// The location grammar: a type with its sub-types, sides and heights; parts to text
// and text to parts.
import { toFieldText } from '../document';

export type LocationType = 'LX' | 'FOH' | 'SIDE' | 'STAGE' | 'CUSTOM';

export const LOCATION_TYPES: readonly LocationType[] = ['LX', 'FOH', 'SIDE', 'STAGE', 'CUSTOM'];

export interface LocationTypeRule {
  subs: readonly string[];
  sides: readonly string[];
  height: readonly string[];
  skipHeightFor: readonly string[];
}

export const locationGrammar: Readonly<Record<LocationType, LocationTypeRule>> = {
  LX: { subs: ['LX', 'PIPE', 'TRUSS'], sides: [], height: [], skipHeightFor: [] },
  FOH: { subs: ['BOX', 'GALLERY', 'BRIDGE', 'CATWALK'], sides: ['SL', 'SR', 'C'], height: ['LOW', 'MID', 'HIGH', 'TOP'], skipHeightFor: [] },
  SIDE: {
    subs: ['STAND', 'BOOM', 'PORTAL', 'TOWER', 'TOTEM'],
    sides: ['SL', 'SR'],
    height: ['SHIN', 'MID', 'HIGH', 'TOP'],
    skipHeightFor: ['PORTAL'],
  },
  STAGE: { subs: ['STAND', 'FLOOR', 'BOOM'], sides: ['SL', 'SR', 'C'], height: ['SHIN', 'MID', 'HIGH', 'TOP'], skipHeightFor: [] },
  CUSTOM: { subs: [], sides: [], height: [], skipHeightFor: [] },
};

export interface LocationParts {
  type: LocationType;
  subType: string;
  side: string;
  num: string;
  height: string;
  custom: string;
  note?: string;
}

const blankParts = (type: LocationType): LocationParts => ({
  type, subType: '', side: '', num: '', height: '', custom: '', note: '',
});

export function formatLocation(parts: LocationParts): string {
  if (parts.type === 'CUSTOM') return parts.custom.trim() || 'CUSTOM';
  const words: string[] = [];
  if (parts.type !== 'LX') words.push(parts.type);
  if (parts.subType) words.push(parts.subType);
  if (parts.type !== 'LX' && parts.side) words.push(parts.side);
  if (parts.num) words.push(`#${parts.num}`);
  const rule = locationGrammar[parts.type];
  if (parts.type !== 'LX' && parts.height && !rule.skipHeightFor.includes(parts.subType)) words.push(parts.height);
  const note = (parts.note ?? '').trim();
  if (note) words.push(note);
  return words.join(' ');
}

const NUMBER_ANYWHERE = /#?(\d+(?:\.\d+)?)/;
const NUMBER_AT_START = /^#?(\d+(?:\.\d+)?)/;
const LX_PREFIXES = ['TRUSS', 'PIPE', 'LX'] as const;
const PLACED_TYPES = ['FOH', 'SIDE', 'STAGE'] as const;

export function parseLocation(text: unknown): LocationParts {
  const raw = text === null || text === undefined ? '' : toFieldText(text);
  const t = raw.trim().toUpperCase();
  if (t === '') return { ...blankParts('LX'), subType: 'LX' };

  const lx = LX_PREFIXES.find((p) => t.startsWith(p));
  if (lx) {
    const m = NUMBER_ANYWHERE.exec(t);
    const parts = { ...blankParts('LX'), subType: lx };
    if (m) {
      parts.num = m[1];
      parts.note = t.slice(m.index + m[0].length).trim();
    }
    return parts;
  }

  const type = PLACED_TYPES.find((p) => t.startsWith(p));
  if (!type) return { ...blankParts('CUSTOM'), custom: raw };

  const rule = locationGrammar[type];
  const parts = blankParts(type);
  let rest = t.slice(type.length).trim();
  const height = rule.height.find((h) => rest.endsWith(h)) ?? '';
  if (height) rest = rest.slice(0, rest.length - height.length).trim();
  const sub = rule.subs.find((w) => rest.startsWith(w)) ?? '';
  if (sub) rest = rest.slice(sub.length).trim();
  const side = rule.sides.find((w) => rest.startsWith(w)) ?? '';
  if (side) rest = rest.slice(side.length).trim();
  const m = NUMBER_AT_START.exec(rest);
  if (m) rest = rest.slice(m[0].length).trim();
  parts.subType = sub;
  parts.side = side;
  parts.num = m ? m[1] : '';
  parts.height = rule.skipHeightFor.includes(sub) ? '' : height;
  parts.note = rest.trim();
  return parts;
}

const sameWords = (a: string, b: string): boolean => {
  const words = (s: string) => s.toUpperCase().replace(/#/g, ' ').split(/\s+/).filter(Boolean).join(' ');
  return words(a) === words(b);
};

/**
 * The parts a stored text opens with: a text whose parse does not format back to the
 * same words (case and "#" aside) opens as CUSTOM, unchanged, so opening and applying
 * never split or drop a word.
 */
export function openLocation(text: unknown): LocationParts {
  const raw = text === null || text === undefined ? '' : toFieldText(text);
  const parts = parseLocation(raw);
  if (raw.trim() === '' || parts.type === 'CUSTOM') return parts;
  return sameWords(formatLocation(parts), raw) ? parts : { ...blankParts('CUSTOM'), custom: raw };
}
