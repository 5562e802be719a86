// The cue-time picker's form and the state machine behind its keys.
import { parseCueTime } from './cueTime';

export interface CueTimeForm {
  up: string;
  down: string;
  delay: string;
  follow: string;
  trig: 'Follow' | 'Hang';
  other: string;
}

export type CueTimeField = 'up' | 'down' | 'delay' | 'follow';

export interface CueTimeKeypadState {
  form: CueTimeForm;
  field: CueTimeField;
  fresh: boolean;
}

const WORD_WITH_TIME = /^(follow|hang)\s+([\s\S]+)$/i;
const BARE_WORD = /^(?:follow|hang)$/i;

/** The keypad form of a time text. */
export function cueTimeToForm(value: unknown): CueTimeForm {
  const ct = parseCueTime(value);
  const m = WORD_WITH_TIME.exec(ct.trigger);
  if (m) {
    return {
      up: ct.up, down: ct.down, delay: ct.delay,
      follow: m[2], trig: m[1].toLowerCase() === 'hang' ? 'Hang' : 'Follow', other: '',
    };
  }
  return {
    up: ct.up, down: ct.down, delay: ct.delay,
    follow: '', trig: /^hang$/i.test(ct.trigger.trim()) ? 'Hang' : 'Follow', other: ct.trigger,
  };
}

// A number still being typed may end in a point, a slash or a minutes colon.
function dropOpenEnd(text: string): string {
  return text.replace(/[/.:]+$/, '');
}

/** The time text of a keypad form; numbers are rewritten later, when the TIME column stores it. */
export function formToCueTime(form: CueTimeForm): string {
  const up = dropOpenEnd(form.up);
  const down = dropOpenEnd(form.down);
  const delay = dropOpenEnd(form.delay);
  const follow = dropOpenEnd(form.follow);
  const fade = down !== '' ? `${up === '' ? '0' : up}/${down}` : up;
  const trigger = follow !== '' ? `${form.trig} ${follow}` : form.other;
  return [fade, delay !== '' ? `d${delay}` : '', trigger].filter((p) => p !== '').join(' ');
}

/** True when the trigger is the word Follow or Hang without a time. */
export function isBareTrigger(form: CueTimeForm): boolean {
  return form.follow === '' && BARE_WORD.test(form.other.trim());
}

/** The text shown in a field's box. */
export function cueTimeFieldText(form: CueTimeForm, field: CueTimeField): string {
  if (field !== 'follow') return form[field];
  if (form.follow !== '') return form.follow;
  return isBareTrigger(form) ? '' : form.other;
}

const DIGIT = /^[0-9]$/;

function setField(form: CueTimeForm, field: CueTimeField, text: string): CueTimeForm {
  const next = { ...form, [field]: text };
  if (field === 'follow') next.other = '';
  return next;
}

/** The next keypad state after one key; unknown keys change nothing. */
export function cueTimeKeypad(state: CueTimeKeypadState, key: string): CueTimeKeypadState {
  const { form, field, fresh } = state;
  if (key === 'delay') return { form, field: 'delay', fresh: true };
  if (key === 'follow') {
    // The bare word sets its own kind too, or digits after it would follow a Hang left from before.
    const next = form.follow === '' && !isBareTrigger(form) ? { ...form, trig: 'Follow' as const, other: 'Follow' } : form;
    return { form: next, field: 'follow', fresh: true };
  }
  if (key === 'hang') {
    // Typed by its word: the trigger becomes a Hang, bare or with the number the field holds.
    const next: CueTimeForm = form.follow === '' ? { ...form, trig: 'Hang', other: 'Hang' } : { ...form, trig: 'Hang' };
    return { form: next, field: 'follow', fresh: true };
  }
  if (key === '/') {
    if (field === 'up') return { form, field: 'down', fresh: true };
    if (field === 'delay' && form.delay !== '' && !form.delay.includes('/')) {
      return { form: { ...form, delay: `${form.delay}/` }, field, fresh: false };
    }
    return state;
  }
  if (key === 'del') {
    const current = form[field];
    if (field === 'follow' && current === '') return { form: { ...form, other: '' }, field, fresh: false };
    return { form: { ...form, [field]: current.slice(0, -1) }, field, fresh: false };
  }
  if (key !== '.' && key !== ':' && !DIGIT.test(key)) return state;

  const base = fresh ? '' : form[field];
  const last = base.slice(base.lastIndexOf('/') + 1);
  if (key === ':') {
    // m:ss and h:mm:ss, as the model keeps them: only after digits, never after a point.
    const colons = last.split(':').length - 1;
    if (!/[0-9]$/.test(last) || last.includes('.') || colons >= 2) return { form, field, fresh: false };
    return { form: setField(form, field, base + ':'), field, fresh: false };
  }
  if (key === '.') {
    if (last.includes('.')) return { form, field, fresh: false };
    return { form: setField(form, field, base + (last === '' ? '0.' : '.')), field, fresh: false };
  }
  const point = last.indexOf('.');
  if (point >= 0 && point < last.length - 1) return { form, field, fresh: false };
  return { form: setField(form, field, base + key), field, fresh: false };
}
