/** A cell's ranges together walk at most this many numbers, so a crafted cell cannot hang the page. */
export const CHANNEL_LIST_WALK_LIMIT = 100_000;
const RANGE_SPAN_LIMIT = 10_000;

const RANGE = /^(\d+)>(\d+)$/;
const NUMBER = /^\d+(?:\.\d+)?$/;

function canonical(text: string): string {
  return String(Number(text));
}

/**
 * An Eos channel list (1 thru 4, 8 / 10>8 9) as channel numbers, each once, in order of first mention.
 * Differs from the model's channel-list grammar: hyphens, plus signs and fractions in ranges are ignored here.
 */
export function expandChannelList(text: string | null | undefined): string[] {
  if (text == null) return [];
  const flat = String(text)
    .replace(/\s*(?:>|(?<![\p{L}\p{N}_])thru(?![\p{L}\p{N}_]))\s*/giu, '>')
    .replace(/,/g, ' ')
    .trim();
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
      if (span > RANGE_SPAN_LIMIT) continue;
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
