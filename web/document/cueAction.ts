// Cue ACTION text: pieces joined by " / " or " | ", some of them console commands.
import { toFieldText } from './records';

export interface CueActionPart {
  text: string;
  sep: string;
  command: boolean;
}

const TARGET =
  /(?<![A-Za-z0-9_])(?:exec|executor|cuelist|cue\s?list|sequ|sequence|seq|macro|playback|pb|page|fader|master|group)(?![A-Za-z0-9_])\s*#?[0-9]/i;
const VERB =
  /^(?:go|goback|goto|off|on|pause|toggle|flash|temp|learn|store|assign|delete|select|fix|unfix|release|load|top|out)(?![A-Za-z0-9_])/i;
const CUE_NUMBER = /(?<![A-Za-z0-9_])cue(?![A-Za-z0-9_])\s*#?[0-9]/i;

/** True when the piece reads as a console command (Exec 5, GO CUE 12). */
export function isConsoleCommand(piece: unknown): boolean {
  const t = toFieldText(piece).trim();
  if (t === '') return false;
  if (TARGET.test(t)) return true;
  return VERB.test(t) && CUE_NUMBER.test(t);
}

/** How the merge joins the action texts of two sources; the splitter cuts there too. */
export const PIPE_JOINER = ' | ';
const SEPARATOR = new RegExp(` / |${PIPE_JOINER.replace('|', '\\|')}`, 'g');

/** The action split at " / " and " | ", each piece as written with the separator before it. */
export function splitCueAction(value: unknown): CueActionPart[] {
  const text = value === null || value === undefined ? '' : toFieldText(value);
  const parts: CueActionPart[] = [];
  let start = 0;
  let sep = '';
  for (const m of text.matchAll(SEPARATOR)) {
    const piece = text.slice(start, m.index);
    parts.push({ text: piece, sep, command: isConsoleCommand(piece) });
    sep = m[0];
    start = m.index + m[0].length;
  }
  const piece = text.slice(start);
  parts.push({ text: piece, sep, command: isConsoleCommand(piece) });
  return parts;
}
