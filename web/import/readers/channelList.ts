/** A cell's ranges together walk at most this many numbers, so a crafted cell cannot hang the page. */
export const CHANNEL_LIST_WALK_LIMIT = 100_000;
const RANGE_SPAN_LIMIT = 10_000;

import { isSpaceChar, wordCharAt, wordCharBefore } from './scan';

const RANGE = /^(\d+)>(\d+)$/;
const NUMBER = /^\d+(?:\.\d+)?$/;

function canonical(text: string): string {
  return String(Number(text));
}

/** At `at`, the whole word "thru" in any letter case. */
function thruAt(text: string, at: number): boolean {
  return (
    text.length - at >= 4 &&
    text.slice(at, at + 4).toLowerCase() === 'thru' &&
    !wordCharBefore(text, at) &&
    !wordCharAt(text, at + 4)
  );
}

/**
 * Every ">" and whole word "thru", with the white space around it, as one ">": one walk, each blank
 * looked at once (a pattern with white space either side tried every blank of a long run again).
 */
export function joinRanges(text: string): string {
  let out = '';
  let from = 0;
  for (let i = 0; i < text.length; ) {
    const arrow = text.charCodeAt(i) === 62;
    if (!arrow && !thruAt(text, i)) {
      i++;
      continue;
    }
    let before = i;
    while (before > from && isSpaceChar(text.charCodeAt(before - 1))) before--;
    out += text.slice(from, before) + '>';
    i += arrow ? 1 : 4;
    while (i < text.length && isSpaceChar(text.charCodeAt(i))) i++;
    from = i;
  }
  return out + text.slice(from);
}

/**
 * An Eos channel list (1 thru 4, 8 / 10>8 9) as channel numbers, each once, in order of first mention.
 * Differs from the model's channel-list grammar: hyphens, plus signs and fractions in ranges are ignored here.
 */
export function expandChannelList(text: string | null | undefined): string[] {
  if (text == null) return [];
  const flat = joinRanges(String(text)).replace(/,/g, ' ').trim();
  if (flat === '') return [];
  const seen = new Set<string>();
  const out: string[] = [];
  const take = (n: string) => {
    if (!seen.has(n)) {
      seen.add(n);
      out.push(n);
    }
  };
  let walked = 0;
  for (const piece of flat.split(/\s+/)) {
    const range = RANGE.exec(piece);
    if (range) {
      const from = Number(range[1]);
      const to = Number(range[2]);
      const span = Math.abs(to - from);
      if (!Number.isSafeInteger(from) || !Number.isSafeInteger(to) || span > RANGE_SPAN_LIMIT) continue;
      if (walked + span + 1 > CHANNEL_LIST_WALK_LIMIT) continue;
      walked += span + 1;
      const step = to >= from ? 1 : -1;
      for (let n = from; ; n += step) {
        take(String(n));
        if (n === to) break;
      }
    } else if (NUMBER.test(piece)) {
      take(canonical(piece));
    }
  }
  return out;
}
