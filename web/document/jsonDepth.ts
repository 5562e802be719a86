/**
 * Whether a JSON text opens more than `limit` arrays or objects inside each
 * other, before it is parsed: the engine's parser recurses once a level.
 * Brackets inside strings do not count, and a stray closing bracket gives
 * back no depth, so no text buys room for more levels than it shows.
 */
export function nestsDeeperThan(text: string, limit: number): boolean {
  let depth = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === 0x5c) i++;
      else if (c === 0x22) inString = false;
    } else if (c === 0x22) inString = true;
    else if (c === 0x5b || c === 0x7b) {
      if (++depth > limit) return true;
    } else if ((c === 0x5d || c === 0x7d) && depth > 0) depth--;
  }
  return false;
}
