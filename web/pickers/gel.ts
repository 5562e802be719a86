// The gel picker's chain of codes, its number buffer and the chosen code.
import { isDigitKey } from './keys';

export const GEL_BUFFER_DIGITS = 4;

export function appendGelCode(chain: string, code: string): string {
  return chain === '' ? code : `${chain}+${code}`;
}

export interface GelState {
  chain: string;
  buffer: string;
  chosen: string | null;
}

export function gelStart(draft: string): GelState {
  const codes = draft.trim().split('+').map((c) => c.trim()).filter((c) => c !== '');
  const last = codes.length > 0 ? codes[codes.length - 1] : null;
  return {
    chain: codes.slice(0, -1).join('+'),
    buffer: last === null ? '' : last.replace(/[^0-9]/g, ''),
    chosen: last,
  };
}

export const gelValue = (s: GelState): string => (s.chosen !== null ? appendGelCode(s.chain, s.chosen) : s.chain);

const dropLastCode = (chain: string): string => {
  const at = chain.lastIndexOf('+');
  return at < 0 ? '' : chain.slice(0, at);
};

/** The chain after "plus": the chosen code moves into it and a new slot opens. */
export function gelPlus(s: GelState): GelState {
  if (s.chosen === null) return s;
  return { chain: appendGelCode(s.chain, s.chosen), buffer: '', chosen: null };
}

export function gelKey(s: GelState, key: string): GelState {
  if (key === 'plus') return gelPlus(s);
  if (key === 'del') {
    if (s.buffer !== '') return { ...s, buffer: s.buffer.slice(0, -1), chosen: null };
    if (s.chain !== '') return { ...s, chain: dropLastCode(s.chain) };
    return s;
  }
  if (!isDigitKey(key)) return s;
  return { ...s, buffer: s.buffer.length >= GEL_BUFFER_DIGITS ? s.buffer : s.buffer + key, chosen: null };
}

/** The buffer after an edit of the number field: its digits, at most four; the choice goes. */
export function gelTyped(s: GelState, text: string): GelState {
  return { ...s, buffer: text.replace(/[^0-9]/g, '').slice(0, GEL_BUFFER_DIGITS), chosen: null };
}

export function gelDropLast(s: GelState): GelState {
  return s.chain === '' ? s : { ...s, chain: dropLastCode(s.chain) };
}
