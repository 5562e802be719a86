// Small value helpers shared by the normalisers. Inputs come from files and
// other programs, so nothing here trusts a value's kind.

export type Rec = Record<string, unknown>;

const hasOwn = Object.prototype.hasOwnProperty;

export function own(rec: object, key: string): boolean {
  return hasOwn.call(rec, key);
}

/** A non-null object that is not a list. */
export function isRecord(value: unknown): value is Rec {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Absent, null, false, 0 or the empty text. */
export function isEmptyLike(value: unknown): boolean {
  return !value;
}

/** Own value of a record field; inherited properties never count. */
export function field(rec: Rec, key: string): unknown {
  return hasOwn.call(rec, key) ? rec[key] : undefined;
}

// Keys that must never be assigned onto a copy: `__proto__` would replace the
// copy's prototype, `constructor` would shadow it.
function isUnsafeKey(key: string): boolean {
  return key === '__proto__' || key === 'constructor';
}

export function hasUnsafeKey(rec: object): boolean {
  return hasOwn.call(rec, '__proto__') || hasOwn.call(rec, 'constructor');
}

/**
 * Shallow copy keeping key order; `changes` replace values in place and add
 * missing keys at the end, in their own order. Unsafe keys are left out.
 */
export function copyRecord<T extends object>(src: object, changes?: Rec): T {
  const out: Rec = {};
  const from = src as Rec;
  for (const key of Object.keys(from)) {
    if (isUnsafeKey(key)) continue;
    out[key] = changes && hasOwn.call(changes, key) ? changes[key] : from[key];
  }
  if (changes) {
    for (const key of Object.keys(changes)) {
      if (isUnsafeKey(key) || hasOwn.call(out, key)) continue;
      out[key] = changes[key];
    }
  }
  return out as T;
}

/** The record itself, or a copy without unsafe keys when it carries any. */
export function withoutUnsafeKeys<T extends object>(rec: T): T {
  return hasUnsafeKey(rec) ? copyRecord<T>(rec) : rec;
}

/** Text-field rule: texts unchanged, absent and null empty, numbers and booleans as JSON writes them. */
export function toFieldText(value: unknown): string {
  switch (typeof value) {
    case 'string':
      return value;
    case 'number':
      return String(value);
    case 'boolean':
      return value ? 'true' : 'false';
    default:
      // Lists and records never occur in our own files; they read as empty.
      return '';
  }
}

/** The entries of a list that are records, in order; anything else gives none. */
export function recordEntries(value: unknown): Rec[] {
  if (!Array.isArray(value)) return [];
  const out: Rec[] = [];
  for (const entry of value) if (isRecord(entry)) out.push(entry);
  return out;
}

// Unicode white space: JavaScript's own set lacks U+0085 (a line end) and has U+FEFF, which is none.
const EDGE_WHITE_SPACE = /^\p{White_Space}+|\p{White_Space}+$/gu;
const WHITE_SPACE_RUN = /\p{White_Space}+/gu;

/** The text without Unicode white space at either end. */
export function trimWhiteSpace(text: string): string {
  return text.replace(EDGE_WHITE_SPACE, '');
}

/** The text without any Unicode white space. */
export function removeWhiteSpace(text: string): string {
  return text.replace(WHITE_SPACE_RUN, '');
}

/** Gobo code without the leading run of hash signs, trimmed on both sides. */
export function normalizeGoboCode(value: unknown): string {
  const text = value === null || value === undefined ? '' : toFieldText(value);
  const trimmed = trimWhiteSpace(text);
  let i = 0;
  while (i < trimmed.length && trimmed.charCodeAt(i) === 35 /* # */) i++;
  return i === 0 ? trimmed : trimWhiteSpace(trimmed.slice(i));
}

/** Member rule: non-empty texts, each once, in order. */
export function uniqueMembers(value: unknown): string[] {
  return sharedUniqueMembers(value).slice();
}

/** As `uniqueMembers`, but gives back the list itself when it already obeys the rule. */
export function sharedUniqueMembers(value: unknown): string[] {
  if (!Array.isArray(value)) return [];
  const seen = new Set<string>();
  let out: string[] | null = null;
  for (let i = 0; i < value.length; i++) {
    const m: unknown = value[i];
    const keep = typeof m === 'string' && m !== '' && !seen.has(m);
    if (keep) seen.add(m as string);
    if (out) {
      if (keep) out.push(m as string);
    } else if (!keep) {
      out = value.slice(0, i) as string[];
    }
  }
  return out ?? (value as string[]);
}
