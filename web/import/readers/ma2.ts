import { channelText, emptyPhotoSlots } from '../../document';
import { ma2Address, type AddressReading } from './consoleAddress';
import { emptyCueRow, emptyPresetRow } from '../../document';
import { ConsoleReadError, nextTurn, runSteps, runStepsInTurns } from './errors';
import { isDigitCode, isSpaceChar, wordCharAt, wordCharBefore } from './scan';
import type { ConsoleGroup, ImportCue, ImportFixture, ImportPreset, ProgressCallback } from './types';
import { attr, elements, firstElement, hasChildElements, nextStartTag, parseXmlText, parseXmlTextWith, startTagLines } from './xml';

export interface Ma2PatchResult {
  title: string;
  fixtures: ImportFixture[];
  /** Lines of the fixtures left out because their address lies beyond any universe. */
  refused: number[];
  stats: { layers: number; fixtures: number; withoutAddress: number; withoutChannel: number };
}

export interface Ma2SequenceResult {
  cues: ImportCue[];
  presets: ImportPreset[];
  sequenceName: string;
  showTitle: string;
  sequences: { name: string; cues: number }[];
  stats: { cues: number; presets: number; sequences: number };
}

export interface Ma2GroupsResult {
  groups: ConsoleGroup[];
  empty: { number: string; name: string }[];
}

/** Cues read between two turns given back to the interface thread. */
export const MA2_CUES_PER_TURN = 8;

const MA_TAG = /<MA[\s>]/u;

function hasMa(doc: Document): boolean {
  return firstElement(doc, 'MA') !== undefined;
}

function nearest(el: Element, name: string): Element | null {
  for (let p = el.parentElement; p; p = p.parentElement) if (p.localName === name) return p;
  return null;
}

/** An integer at the start of a text: white space, a sign, digits up to the first other character. */
function leadingInteger(text: string | undefined): number | undefined {
  if (text === undefined) return undefined;
  let i = 0;
  while (i < text.length && isSpaceChar(text.charCodeAt(i))) i++;
  let j = i;
  if (j < text.length && (text[j] === '+' || text[j] === '-')) j++;
  const digits = j;
  while (j < text.length && isDigitCode(text.charCodeAt(j))) j++;
  return j === digits ? undefined : Number(text.slice(i, j));
}

const FIXTURE_TYPE_NUMBER = /^\d+\s+/;

/** The address an Address element holds when it has no attributes and only digits in it. */
function addressOf(el: Element): AddressReading | undefined {
  // hasAttributes and firstElementChild make no script object for an element's attribute map.
  if (el.hasAttributes() || el.firstElementChild !== null) return undefined;
  return ma2Address(el.textContent ?? '');
}

/**
 * The first attribute-less Address of digits below a fixture, in document order. The parser's own
 * selector search finds it without a script object for each element passed over (in an XML
 * document a type selector is case-sensitive and matches the local name in any namespace).
 */
function fixtureAddress(fixture: Element): AddressReading {
  const first = fixture.querySelector('Address');
  if (first === null) return '';
  const address = addressOf(first);
  if (address !== undefined) return address;
  const all = fixture.querySelectorAll('Address');
  for (let i = 1; i < all.length; i++) {
    const next = addressOf(all[i]!);
    if (next !== undefined) return next;
  }
  return '';
}

/** The name of the first FixtureType below a fixture, in document order. */
function fixtureTypeName(fixture: Element): string {
  // Where the console writes it, as the fixture's first child, it is the first below it.
  const child = fixture.firstElementChild;
  const type = child === null ? null : child.localName === 'FixtureType' ? child : fixture.querySelector('FixtureType');
  return type?.getAttribute('name') ?? '';
}

/** Fixtures read between two points where a long read may give the interface thread a turn. */
const FIXTURES_PER_STEP = 2000;

export function parseMa2Patch(text: string): Ma2PatchResult {
  return runSteps(ma2PatchSteps(text));
}

/** The same, giving the interface thread turns along the fixtures (the parse itself is one piece of work). */
export function parseMa2PatchInTurns(text: string, turn: () => Promise<void> | undefined): Promise<Ma2PatchResult> {
  return runStepsInTurns(ma2PatchSteps(text), turn);
}

interface PatchTally {
  fixtures: ImportFixture[];
  /** Fixtures whose address lies beyond any universe: no row. */
  refused: Element[];
  /** Fixtures read, rows and refused ones. */
  walked: number;
  withoutAddress: number;
  withoutChannel: number;
}

/** One layer's fixtures and what is read below them. */
class LayerWalk {
  readonly position: string;
  readonly fixtures: HTMLCollectionOf<Element>;
  /** A layer inside this one takes the fixtures below it; without one, every fixture below is this layer's. */
  private readonly nested: boolean;

  constructor(
    readonly layer: Element,
    nested: boolean,
  ) {
    this.position = layer.getAttribute('name') ?? '';
    this.fixtures = layer.getElementsByTagNameNS('*', 'Fixture');
    this.nested = nested;
  }

  /** Reads the layer's fixtures from index `from` until `until` fixtures are in the tally; the index reached. */
  read(from: number, tally: PatchTally, until: number): number {
    const list = this.fixtures;
    const n = list.length;
    let i = from;
    for (; i < n && tally.walked < until; i++) {
      const fx = list[i]!;
      if (this.nested && nearest(fx, 'Layer') !== this.layer) continue;
      tally.walked++;
      const dmx = fixtureAddress(fx);
      if (dmx === null) {
        tally.refused.push(fx);
        continue;
      }
      if (dmx === '') tally.withoutAddress++;
      const channelId = fx.getAttribute('channel_id');
      const fixtureIdRaw = fx.getAttribute('fixture_id');
      const source = channelId !== null && channelId.trim() !== '' ? channelId : fixtureIdRaw;
      const channel = source === null ? '' : channelText(source);
      if (channel === '') tally.withoutChannel++;
      const type = fixtureTypeName(fx);
      const row: ImportFixture = {
        channel,
        dmx,
        type: type.replace(FIXTURE_TYPE_NUMBER, '').trim(),
        name: fx.getAttribute('name') ?? '',
        brand: '',
        family: '',
        model: '',
        variant: '',
        typeNote: '',
        position: this.position,
        locationPlaceName: '',
        gel: '',
        gobo: '',
        purpose: '',
        focus: '',
        notes: '',
        photos: emptyPhotoSlots(),
      };
      const fixtureId = fixtureIdRaw === null ? '' : fixtureIdRaw.trim();
      if (fixtureId !== '') row.fixtureId = fixtureId;
      tally.fixtures.push(row);
    }
    return i;
  }
}

/** The lines these fixtures start on, found by their place among all fixtures of the document. */
function fixtureLines(text: string, doc: Document, fixtures: readonly Element[]): number[] {
  const all = doc.getElementsByTagNameNS('*', 'Fixture');
  const place = new Map<Element, number>();
  for (let i = 0; i < all.length; i++) place.set(all[i]!, i);
  const lines = startTagLines(text, 'Fixture');
  return fixtures.map((fx) => lines[place.get(fx) ?? -1] ?? 0);
}

function* ma2PatchSteps(text: string): Generator<void, Ma2PatchResult> {
  const { doc, found: layers } = parseXmlTextWith(text, 'Layer');
  yield;
  if (!hasMa(doc) || layers.length === 0) {
    throw new ConsoleReadError('Not a grandMA2 patch XML (no <MA>/<Layer> found).');
  }
  const title = attr(firstElement(doc, 'Info'), 'showfile') || 'GMA2 Import';
  const tally: PatchTally = { fixtures: [], refused: [], walked: 0, withoutAddress: 0, withoutChannel: 0 };
  // The walk itself is in plain methods: a generator keeps its variables in a slower frame.
  // The layers that hold another, found from the few layers upwards rather than searched below each.
  const holders = new Set<Element>();
  for (const layer of layers) {
    const up = nearest(layer, 'Layer');
    if (up !== null) holders.add(up);
  }
  let stepEnd = FIXTURES_PER_STEP - 1;
  for (const layer of layers) {
    const walk = new LayerWalk(layer, holders.has(layer));
    for (let i = 0; i < walk.fixtures.length; ) {
      i = walk.read(i, tally, stepEnd);
      if (tally.walked === stepEnd) {
        yield;
        stepEnd += FIXTURES_PER_STEP;
      }
    }
  }
  return {
    title,
    fixtures: tally.fixtures,
    refused: tally.refused.length === 0 ? [] : fixtureLines(text, doc, tally.refused),
    stats: { layers: layers.length, fixtures: tally.fixtures.length, withoutAddress: tally.withoutAddress, withoutChannel: tally.withoutChannel },
  };
}

/** A cue's number with its sub-number in thousandths: 1 and 500 give 1.5. */
export function ma2CueNumber(number: string, subNumber: string): string {
  const sub = leadingInteger(subNumber);
  if (sub === undefined || sub === 0) return number;
  const digits = String(Math.abs(sub)).padStart(3, '0').replace(/0+$/, '');
  return `${number}.${digits}`;
}

// Each part can match in one way only: digits, then a point only before more digits or at the end.
const NUMERIC = /^[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?$/;
/** A fade or follow time is a few characters; a longer text is kept as written, not matched. */
const NUMBER_TEXT_LIMIT = 40;

function shortestDecimal(text: string): string {
  const t = text.trim();
  if (t.length > NUMBER_TEXT_LIMIT || !NUMERIC.test(t)) return text;
  const n = Number(t);
  return Number.isFinite(n) ? String(n) : text;
}

/** A text that is an integer (a minus sign allowed) with white space around it: the integer as written. */
function integerText(text: string): string | null {
  const t = text.trim();
  const from = t.startsWith('-') ? 1 : 0;
  if (t.length === from) return null;
  for (let i = from; i < t.length; i++) if (!isDigitCode(t.charCodeAt(i))) return null;
  return t;
}

/** The three numbers of a preset reference: the first three children, No elements holding integers. */
function presetNumbers(preset: Element): string[] | null {
  const numbers: string[] = [];
  for (let node = preset.firstChild; node && numbers.length < 3; node = node.nextSibling) {
    if (node.nodeType === 3 || node.nodeType === 4) {
      if ((node.nodeValue ?? '').trim() !== '') return null;
      continue;
    }
    if (node.nodeType !== 1) return null;
    const el = node as Element;
    if (el.localName !== 'No' || el.attributes.length > 0 || hasChildElements(el)) return null;
    const number = integerText(el.textContent ?? '');
    if (number === null) return null;
    numbers.push(number);
  }
  return numbers.length === 3 ? numbers : null;
}

/** The name without a trailing run of white space, digits, a point and digits (Red 4.3 is Red), walked back from its end. */
function withoutTrailingNumber(name: string): string {
  let i = name.length;
  const digitsBack = () => {
    const end = i;
    while (i > 0 && isDigitCode(name.charCodeAt(i - 1))) i--;
    return i < end;
  };
  if (!digitsBack() || i === 0 || name.charCodeAt(i - 1) !== 46) return name;
  i--;
  if (!digitsBack()) return name;
  const end = i;
  while (i > 0 && isSpaceChar(name.charCodeAt(i - 1))) i--;
  return i < end ? name.slice(0, i) : name;
}

function presetName(name: string): string {
  const cut = withoutTrailingNumber(name).trim();
  return cut === '' ? name.trim() : cut;
}

function cueTime(cue: Element, part: Element | undefined): string {
  let time = attr(part, 'basic_fade') ?? '';
  const delay = attr(part, 'basic_delay');
  if (delay) time += `${time === '' ? '' : ' '}d${delay}`;
  const trigger = firstElement(cue, 'Trigger');
  const type = attr(trigger, 'type');
  let t = '';
  if (type === 'Time') {
    const data = attr(trigger, 'data_f');
    t = data ? `Follow ${shortestDecimal(data)}` : 'Follow';
  } else if (type && type !== 'Go') {
    t = type;
  }
  if (t !== '') time += `${time === '' ? '' : ' '}${t}`;
  return time;
}

function cueAction(cue: Element, part: Element | undefined): string {
  const texts: string[] = [attr(part, 'name') ?? ''];
  const items = firstElement(cue, 'InfoItems');
  if (items) for (const info of elements(items, 'Info')) texts.push((info.textContent ?? '').trim());
  texts.push((firstElement(cue, 'macro_text')?.textContent ?? '').trim());
  return texts.filter((t) => t !== '').join(' / ');
}

export async function parseMa2Sequence(text: string, onProgress?: ProgressCallback): Promise<Ma2SequenceResult> {
  const doc = parseXmlText(text);
  const all = elements(doc, 'Sequ');
  if (!hasMa(doc) || all.length === 0) {
    throw new ConsoleReadError('Not a grandMA2 sequence XML (no <MA>/<Sequ> found).');
  }
  // A sequence without child elements is an empty one, as a self-closing tag is.
  const spans = all.filter(hasChildElements);
  const readCues = (root: Element | Document) => elements(root, 'Cue').filter(hasChildElements);
  const sequences = spans.map((s) => ({ name: attr(s, 'name') ?? '', cues: readCues(s).length }));
  const span = spans[0];
  const cueElements = readCues(span ?? doc);

  const cues: ImportCue[] = [];
  const presetNames = new Map<string, { first: string; second: string; name: string }>();
  for (let i = 0; i < cueElements.length; i++) {
    const el = cueElements[i]!;
    for (const preset of elements(el, 'Preset')) {
      const name = attr(preset, 'name');
      if (name === undefined) continue;
      const nums = presetNumbers(preset);
      if (!nums) continue;
      const number = `${nums[1]}.${nums[2]}`;
      if (!presetNames.has(number)) presetNames.set(number, { first: nums[1]!, second: nums[2]!, name: presetName(name) });
    }
    const numberEl = firstElement(el, 'Number');
    if (numberEl) {
      const part = firstElement(el, 'CuePart');
      const cue = emptyCueRow();
      cue.number = ma2CueNumber(attr(numberEl, 'number') ?? '', attr(numberEl, 'sub_number') ?? '0');
      cue.action = cueAction(el, part);
      cue.time = cueTime(el, part);
      cues.push(cue);
    }
    if ((i + 1) % MA2_CUES_PER_TURN === 0) {
      onProgress?.((i + 1) / cueElements.length);
      await nextTurn();
    }
  }
  onProgress?.(1);

  const presets = [...presetNames.entries()]
    .sort(([, a], [, b]) => Number(a.first) - Number(b.first) || Number(a.second) - Number(b.second))
    .map(([number, p]) => {
      const row = emptyPresetRow();
      row.number = number;
      row.name = p.name;
      return row;
    });
  const titled = elements(doc, 'Info').find((info) => info.hasAttribute('showfile'));
  return {
    cues,
    presets,
    sequenceName: span ? (attr(span, 'name') ?? '') : '',
    showTitle: attr(titled, 'showfile') ?? '',
    sequences,
    stats: { cues: cues.length, presets: presets.length, sequences: sequences.length },
  };
}

/**
 * A Group start tag (not Groups) whose attribute text, up to the tag's first ">", holds index=" after
 * a character that is no word character. One forward walk: the next ">" and the next index=" are each
 * looked for again only once the walk has passed them.
 */
function hasGroupWithIndex(text: string): boolean {
  let close = -2;
  let index = -2;
  for (let at = text.indexOf('<Group'); at !== -1; at = text.indexOf('<Group', at + 6)) {
    const attrs = at + 6;
    if (wordCharAt(text, attrs)) continue;
    if (close !== -1 && close < attrs) close = text.indexOf('>', attrs);
    const end = close === -1 ? text.length : close;
    if (index !== -1 && index < attrs) index = text.indexOf('index="', attrs);
    while (index !== -1 && index < end) {
      if (!wordCharBefore(text, index)) return true;
      index = text.indexOf('index="', index + 1);
    }
    // A tag without ">" runs to the end of the text, over every later one.
    if (close === -1) return false;
  }
  return false;
}

/** A grandMA2 group export: an MA root and a Group tag with an index. */
export function isMa2GroupExport(text: string): boolean {
  return MA_TAG.test(text) && hasGroupWithIndex(text);
}

/** A text with a grandMA2 root element (`<MA` and white space or ">"), whatever its kind. */
export function hasMa2Root(text: string): boolean {
  return MA_TAG.test(text);
}

/** Tags looked at after the root for the one that names the kind of a grandMA2 file. */
const KIND_TAGS_LOOKED_AT = 64;

/**
 * The kind of a grandMA2 file by its first element inside the root other than Info (Timecode,
 * Macro, Effect, …), or null when none is found among the first tags.
 */
export function ma2FileKind(text: string): string | null {
  const root = MA_TAG.exec(text);
  if (!root) return null;
  let tag = nextStartTag(text, root.index + 3);
  for (let n = 0; tag !== null && n < KIND_TAGS_LOOKED_AT; n++, tag = nextStartTag(text, tag.end)) {
    if (tag.local === 'Info' || tag.local === 'MA') continue;
    const name = tag.local.slice(0, 40);
    return /^[A-Za-z][A-Za-z0-9_]*$/.test(name) ? name : null;
  }
  return null;
}

/** Groups read between two points where the read may give the interface thread a turn. */
const GROUPS_PER_STEP = 250;

export function parseMa2Groups(text: string): Ma2GroupsResult {
  return runSteps(ma2GroupSteps(text));
}

/** The same, giving the interface thread turns along the groups (the parse itself is one piece of work). */
export function parseMa2GroupsInTurns(text: string, turn: () => Promise<void> | undefined): Promise<Ma2GroupsResult> {
  return runStepsInTurns(ma2GroupSteps(text), turn);
}

function* ma2GroupSteps(text: string): Generator<void, Ma2GroupsResult> {
  const doc = parseXmlText(text);
  yield;
  const all = elements(doc, 'Group');
  if (!hasMa(doc) || !all.some((g) => g.hasAttribute('index'))) {
    throw new ConsoleReadError('Not a grandMA2 group XML (no <MA>/<Group> found).');
  }
  const groups: ConsoleGroup[] = [];
  const empty: { number: string; name: string }[] = [];
  for (let i = 0; i < all.length; i++) {
    if (i > 0 && i % GROUPS_PER_STEP === 0) yield;
    const el = all[i]!;
    const index = leadingInteger(attr(el, 'index'));
    if (index === undefined) continue;
    const number = String(index + 1);
    const name = attr(el, 'name') ?? '';
    const refs = new Set<string>();
    const channelRefs = new Set<string>();
    for (const sub of elements(el, 'Subfixture')) {
      const fix = (attr(sub, 'fix_id') ?? '').trim();
      if (fix !== '') {
        refs.add(fix);
        continue;
      }
      // A fixture patched by channel alone is named by its channel.
      const cha = (attr(sub, 'cha_id') ?? '').trim();
      if (cha !== '') channelRefs.add(cha);
    }
    if (refs.size === 0 && channelRefs.size === 0) {
      empty.push({ number, name });
      continue;
    }
    const group: ConsoleGroup = { number, name, refs: [...refs] };
    if (channelRefs.size > 0) group.channelRefs = [...channelRefs];
    groups.push(group);
  }
  return { groups, empty };
}
