// Cue TIME text: fade (up or up/down), delay, and a trigger such as Follow 3.
import { toFieldText } from './records';

export interface CueTime {
  up: string;
  down: string;
  delay: string;
  trigger: string;
}

export interface CueTimePart {
  label: '' | 'TIME' | 'DELAY' | 'FOLLOW' | 'HANG';
  value: string;
}

// A time number: digits, points and commas, with up to two ":ss" groups so
// that minutes and seconds (1:30) and h:mm:ss stay one time as typed.
const NUM = '[0-9.,]+(?::[0-9][0-9.,]*){0,2}';
const DELAY_WORD = /(?<![A-Za-z0-9_])delay\s*(?=[0-9.,])/i;
const DELAY = new RegExp(`(?<![A-Za-z0-9_])d\\s*(${NUM})(?:\\s*/\\s*(${NUM}))?`, 'i');
const FADE = new RegExp(`^\\s*(${NUM})(?:\\s*/\\s*(${NUM}))?`);
const TRIGGER = /^(follow|hang|f|h)\s*([0-9.,:]+)\s*$/i;
const DECIMAL = /^(?:\d+\.?\d*|\.\d+)$/;
const WORD_TRIGGER = /^(follow|hang)(?:\s+([\s\S]*))?$/i;

function inputText(value: unknown): string {
  return value === null || value === undefined ? '' : toFieldText(value);
}

/**
 * A number run in shortest decimal form (05 is 5, 1,5 is 1.5); anything else
 * as typed. Written from the digits themselves, not through a float, so every
 * digit of a long number stays and none turns into an exponent.
 */
export function normalizeTimeNumber(run: string): string {
  const t = run.replace(',', '.');
  if (!DECIMAL.test(t)) return run;
  const [whole, fraction = ''] = t.split('.');
  const int = whole.replace(/^0+(?=\d)/, '') || '0';
  const frac = fraction.replace(/0+$/, '');
  return frac === '' ? int : `${int}.${frac}`;
}

/** Each "/" part of a delay through `normalizeTimeNumber`. */
export function normalizeDelayText(text: string): string {
  return text
    .split('/')
    .map((p) => normalizeTimeNumber(p.trim()))
    .join('/');
}

/** f3, FOLLOW 3 and h 1:30 in their written form (Follow 3, Hang 1:30); other text unchanged. */
export function normalizeTrigger(text: string): string {
  const m = TRIGGER.exec(text);
  if (!m) return text;
  const word = m[1].toLowerCase();
  return `${word === 'follow' || word === 'f' ? 'Follow' : 'Hang'} ${m[2]}`;
}

/** Reads a time text; what the grammar does not know ends in the trigger. */
export function parseCueTime(value: unknown): CueTime {
  let t = inputText(value).trim();
  t = t.replace(DELAY_WORD, 'd');
  if (t === '') return { up: '', down: '', delay: '', trigger: '' };

  let delayText = '';
  let w = t;
  const dm = DELAY.exec(t);
  if (dm) {
    delayText = dm[0].slice(1).replace(/\s+/g, '');
    w = t.slice(0, dm.index) + ' ' + t.slice(dm.index + dm[0].length);
  }

  let upText = '';
  let downText = '';
  let rest = w;
  const fm = FADE.exec(w);
  if (fm) {
    upText = fm[1];
    downText = fm[2] ?? '';
    rest = w.slice(fm[0].length);
  }
  rest = rest.trim().replace(/\s+/g, ' ');

  if (upText === '' && delayText === '') {
    return { up: '', down: '', delay: '', trigger: normalizeTrigger(t) };
  }
  return {
    up: upText === '' ? '' : normalizeTimeNumber(upText),
    down: downText === '' ? '' : normalizeTimeNumber(downText),
    delay: delayText === '' ? '' : normalizeDelayText(delayText),
    trigger: normalizeTrigger(rest),
  };
}

function fadeOf(ct: CueTime): string {
  if (ct.up === '') return '';
  return ct.down !== '' ? `${ct.up}/${ct.down}` : ct.up;
}

/** The fade of a time text: up/down, up, or empty. */
export function cueFadeText(value: unknown): string {
  return fadeOf(parseCueTime(value));
}

/** The canonical text that the TIME column stores (5/10 d2 Follow 3). */
export function normalizeCueTime(value: unknown): string {
  const ct = parseCueTime(value);
  return [fadeOf(ct), ct.delay !== '' ? `d${ct.delay}` : '', ct.trigger].filter((p) => p !== '').join(' ');
}

/** The labelled parts that the cue table shows. */
export function cueTimeParts(value: unknown): CueTimePart[] {
  const ct = parseCueTime(value);
  const parts: CueTimePart[] = [];
  if (ct.up !== '') {
    parts.push({ label: 'TIME', value: ct.down !== '' && ct.down !== ct.up ? `${ct.up}/${ct.down}` : ct.up });
  }
  if (ct.delay !== '') parts.push({ label: 'DELAY', value: ct.delay });
  if (ct.trigger !== '') {
    const m = WORD_TRIGGER.exec(ct.trigger);
    if (m) parts.push({ label: m[1].toLowerCase() === 'hang' ? 'HANG' : 'FOLLOW', value: m[2] ?? '' });
    else parts.push({ label: '', value: ct.trigger.toUpperCase() });
  }
  return parts;
}
