// The printable sheet as one standalone HTML text. Pure: no host, no files, no
// state. Every document text goes through escapeHtml before it enters the
// markup, each part of a joined line on its own, the joiners after.
import { findGel, findGobo, splitGelCodes } from '../catalogues';
import {
  CHANNEL_JOINER,
  formatChannel,
  groupChannels,
  groupMemberFixtures,
  marksSlotsOf,
  sheetPhotos,
  splitCueAction,
  stripChannelPrefix,
  toFieldText,
  type Cue,
  type Fixture,
  type Group,
  type PackageMeta,
  type PhotoHolder,
  type Preset,
  type SectionKey,
  type ShowInfo,
} from '../document';
import { normalizeExportOptions, paperSizes, sheetSections, type ExportOptions } from './options';
import { sheetFontFaces } from './sheetFonts';
import { sheetPageScript, sheetStylesheet } from './sheetStyles';
import { escapeHtml, focusFontForText, fontForText, formatDmxBadge, photoDataParts, wordMarkSvg } from './sheetText';
import { revisionLabel } from '../grid';
import { bytesToBase64, marksToSvg } from '../photos';

export interface SheetInput {
  show: ShowInfo;
  meta?: PackageMeta | null;
  fixtures: readonly Fixture[];
  presets: readonly Preset[];
  cues: readonly Cue[];
  groups?: readonly Group[] | null;
  options?: Partial<ExportOptions> | null;
  /** Photos that PRINT hands the shell apart from the sheet: their cells show these placeholders instead. */
  placeholders?: ReadonlyMap<object, SheetPlaceholder> | null;
}

/** A photo cell's placeholder: its picture's address, the photo's number for the print window, and where it lies in the cell (percent). */
export interface SheetPlaceholder {
  src: string;
  index: number;
  box: { left: number; top: number; width: number; height: number };
}

const DASH = '—';

// Markup is kept as a tree of pieces, with each photo's Base64 a piece of its
// own, so a sheet of hundreds of photos is neither copied into ever larger
// strings nor scanned again on its way to bytes. A tile is a function, made
// only as the pieces are taken, so the sheet's markup is never whole in
// memory while it is written.
type Markup = string | Base64Data | readonly Markup[] | (() => Markup);

/**
 * A photo's Base64 text: ASCII only (photoDataParts keeps nothing else), or
 * the bytes it is the Base64 of, encoded only when the sheet's bytes are
 * made, so that a sheet of hundreds of photos never holds all their texts.
 */
export class Base64Data {
  constructor(private readonly data: string | Uint8Array) {}
  /** The text, or the bytes it is the Base64 of. */
  get raw(): string | Uint8Array {
    return this.data;
  }
  get text(): string {
    return typeof this.data === 'string' ? this.data : bytesToBase64(this.data);
  }
  /** The text's length, without encoding bytes for it. */
  get length(): number {
    return typeof this.data === 'string' ? this.data.length : Math.ceil(this.data.length / 3) * 4;
  }
}
const SECTION_NAMES: Record<SectionKey, string> = { cues: 'Cues', presets: 'Presets', groups: 'Groups', fixtures: 'Fixtures' };

const text = (v: unknown) => (v === null || v === undefined ? '' : toFieldText(v));
const blank = (v: unknown) => text(v).trim() === '';
const font = (stack: string) => ` style="font-family:${stack}"`;

const two = (n: number) => String(n).padStart(2, '0');

/** The footer's revision stamp, or empty without meta. */
export function revisionStamp(meta: PackageMeta | null | undefined): string {
  if (!meta) return '';
  const revision = Number.isFinite(Number(meta.revision)) ? Number(meta.revision) : 0;
  if (meta.locked !== true) return `${revisionLabel(revision)} · DRAFT`;
  const at = typeof meta.revisionAt === 'string' && meta.revisionAt !== '' ? new Date(meta.revisionAt) : null;
  if (!at || Number.isNaN(at.getTime())) return revisionLabel(revision);
  return `${revisionLabel(revision)} · ${two(at.getDate())}.${two(at.getMonth() + 1)}.${at.getFullYear()}`;
}

/** Parts dropped when blank, each escaped, then joined; also returns the raw line for the font switch. */
function joinParts(parts: unknown[], joiner: string): { html: string; raw: string } {
  const kept = parts.map(text).filter((p) => p.trim() !== '');
  return { html: kept.map(escapeHtml).join(joiner), raw: kept.join(joiner) };
}

interface Ctx {
  show: ShowInfo;
  stamp: string;
  photos: boolean;
  fixtures: readonly Fixture[];
  placeholders: ReadonlyMap<object, SheetPlaceholder> | null;
}

function footer(ctx: Ctx, sectionName: string): string {
  const ld = text(ctx.show.light_designer);
  const line = joinParts([ctx.show.title, blank(ld) ? '' : `Lighting Designer — ${ld}`, sectionName, ctx.stamp], '  ·  ');
  return `<footer><span class="fmeta"${font(fontForText(line.raw, 'var(--nar)'))}>${line.html}</span>${wordMarkSvg('brand')}</footer>`;
}

// The address needs no escaping: its type is one of three fixed texts and its
// data holds only Base64 letters.
function photoImg(photo: Parameters<typeof photoDataParts>[0] & { bytes?: unknown }, cls?: string): Markup {
  const [head, data] = photoDataParts(photo);
  // A photo read from a package without Base64 of its own goes in as its bytes.
  const bytes = data === '' && photo?.bytes instanceof Uint8Array ? photo.bytes : null;
  return [`<img${cls ? ` class="${cls}"` : ''} src="${head}`, new Base64Data(bytes ?? data), '" alt="" onclick="lbOpen(this)">'];
}

// Its address is Base64 and the rest numbers: nothing to escape.
function placeholderImg(p: SheetPlaceholder): string {
  if (fillsCell(p)) return `<img src="${p.src}" alt="" data-qvn-photo="${p.index}">`;
  const pc = (n: number) => `${Number(n.toFixed(4))}%`;
  const { left, top, width, height } = p.box;
  return `<img src="${p.src}" alt="" data-qvn-photo="${p.index}" style="left:${pc(left)};top:${pc(top)};width:${pc(width)};height:${pc(height)}">`;
}

/** A photo cut to its cell, to within a hundredth of a millimetre. */
const fillsCell = (p: SheetPlaceholder) => Math.abs(p.box.left) < 0.05 && Math.abs(p.box.top) < 0.05 && p.box.width < 100.1 && p.box.height < 100.1;

/**
 * A photo cell. One whose photo is cut to it and has no marks over it is
 * laid out in the flow (`flat`): a cell that places or cuts what it holds
 * is a layer of its own, and the web view walks every layer of a print's
 * part as it draws each of its pages.
 */
function photoCell(img: Markup, marks: string, held: SheetPlaceholder | undefined): Markup {
  const flat = held && marks === '' && fillsCell(held);
  return [flat ? '<div class="pcell flat">' : '<div class="pcell">', img, `${marks}</div>`];
}

function photoStrip(ctx: Ctx, record: PhotoHolder): Markup {
  const filled = sheetPhotos(record);
  const cells: Markup[] = ['<div class="photos">'];
  for (let i = 0; i < 3; i++) {
    const p = filled[i];
    const held = p ? ctx.placeholders?.get(p.photo) : undefined;
    const img = !p ? '' : held ? placeholderImg(held) : photoImg(p.photo);
    cells.push(p ? photoCell(img, marksToSvg(p.marks, { className: 'marks' }), held) : '<div class="pcell empty"></div>');
  }
  cells.push('</div>');
  return cells;
}

function cell(kind: string, label: string | null, body: string): string {
  return `<div class="cell ${kind}">${label === null ? '' : `<p class="lbl">${escapeHtml(label)}</p>`}${body}</div>`;
}

function valueLine(value: unknown, big = false): string {
  const v = text(value);
  return `<div class="${big ? 'nval big' : 'nval'}"${font(fontForText(v, 'var(--nar)'))}>${v === '' ? DASH : escapeHtml(v)}</div>`;
}

function subLine(value: unknown): string {
  const v = text(value);
  return v.trim() === '' ? '' : `<div class="nsub"${font(fontForText(v, 'var(--nar)'))}>${escapeHtml(v)}</div>`;
}

function focusCell(label: string, values: unknown[]): string {
  const joined = joinParts(values, ' — ');
  const body = joined.raw === '' ? `<span class="nsub">${DASH}</span>` : `<div class="fval"${font(focusFontForText(joined.raw))}>${joined.html}</div>`;
  return cell('c-focus', label, body);
}

function numberCell(number: string, word: string): string {
  return cell('c-ch', null, `<div class="ch">${number === '' ? DASH : escapeHtml(number)}</div><div class="clabel">${word}</div>`);
}

function tile(ctx: Ctx, record: PhotoHolder, cells: string): Markup {
  return [`<div class="tile">${cells}`, ctx.photos ? photoStrip(ctx, record) : '', '</div>'];
}

function cueAction(action: unknown): string {
  if (blank(action)) return DASH;
  return splitCueAction(action)
    .map((p) => (p.sep ? `<span class="cmdsep">${escapeHtml(p.sep)}</span>` : '') + (p.command ? `<span class="cmd">${escapeHtml(p.text)}</span>` : escapeHtml(p.text)))
    .join('');
}

function cueTile(ctx: Ctx, c: Cue): Markup {
  const number = text(c.number).trim().replace(/^[Qq]\s*/, '').trim();
  const time = text(c.time);
  const action = text(c.action);
  return tile(
    ctx,
    c,
    numberCell(number, 'CUE') +
      cell('c-time', 'TIME', `<div class="val tval">${time === '' ? DASH : escapeHtml(time)}</div>`) +
      cell('c-type', 'ACTION', `<div class="nval big"${font(fontForText(action, 'var(--nar)'))}>${cueAction(action)}</div>`) +
      focusCell('NOTES', [c.notes]),
  );
}

function presetTile(ctx: Ctx, p: Preset): Markup {
  return tile(
    ctx,
    p,
    numberCell(text(p.number).trim(), 'PRESET') + cell('c-type', 'NAME', valueLine(p.name, true) + subLine(p.description)) + focusCell('NOTES', [p.notes]),
  );
}

function groupTile(ctx: Ctx, g: Group): Markup {
  const count = groupMemberFixtures(g, ctx.fixtures).length;
  const keys = groupChannels(g, ctx.fixtures);
  const chips = keys.length === 0 ? '<span class="nsub">NO FIXTURES</span>' : `<div class="gchips">${keys.map((k) => `<span class="gchip">${escapeHtml(k)}</span>`).join('')}</div>`;
  return tile(
    ctx,
    g,
    numberCell(text(g.number).trim(), 'GROUP') +
      cell('c-type', 'NAME', valueLine(g.name, true) + `<div class="nsub">${count} ${count === 1 ? 'FIXTURE' : 'FIXTURES'}</div>`) +
      cell('c-gfx', 'FIXTURES', chips) +
      focusCell('DESCRIPTION / NOTES', [stripChannelPrefix(g.description, keys.join(CHANNEL_JOINER)), g.notes]),
  );
}

const HEX = /^#[0-9a-fA-F]{6}$/;

function gelLine(swatchClass: string, swatchStyle: string, code: string, name: string): string {
  const nameHtml = name === '' ? '' : `<span class="gname"${font(fontForText(name, 'var(--nar)'))}>${escapeHtml(name)}</span>`;
  return `<div class="gline"><span class="${swatchClass}"${swatchStyle ? ` style="${swatchStyle}"` : ''}></span><span class="gcol"><span class="gcode">${escapeHtml(code)}</span>${nameHtml}</span></div>`;
}

function gelCell(f: Fixture): string {
  const lines: string[] = [];
  for (const code of splitGelCodes(f.gel)) {
    const gel = findGel(code);
    if (gel) {
      const fill = HEX.test(gel.hex) ? gel.hex : 'transparent';
      const name = [gel.name, gel.collection].map(text).filter((s) => s !== '').join(' · ');
      lines.push(gelLine('sw', `background:${fill}`, `${gel.brand} ${gel.code}`, name));
    } else {
      lines.push(gelLine('sw', 'background:transparent;border-style:dashed', code, ''));
    }
  }
  const gobo = text(f.gobo);
  if (gobo.trim() !== '') {
    const entry = findGobo(gobo.trim());
    const name = entry ? [entry.name, entry.type].map(text).filter((s) => s !== '').join(' · ') : '';
    lines.push(gelLine('sw swgobo', '', gobo, name));
  }
  return cell('c-gel', 'GEL / GOBO', lines.length ? lines.join('') : `<span class="sub">${DASH}</span>`);
}

/**
 * A fixture's channel, whole on one line: a number of four or five digits
 * is set smaller to fit its cell, where it was cut on screen and broke in
 * two on paper (5954 read as 595 over 4).
 */
function channelNumber(channel: string): string {
  const digits = channel.length >= 5 ? ' ch5' : channel.length === 4 ? ' ch4' : '';
  return `<div class="ch${digits}">${escapeHtml(channel)}</div>`;
}

function fixtureTile(ctx: Ctx, f: Fixture): Markup {
  const badge = formatDmxBadge(f.dmx);
  const brandLine = [f.brand, text(f.model) !== '' ? f.model : f.name, f.variant].map(text).filter((s) => s !== '').join(' ');
  return tile(
    ctx,
    f,
    cell('c-ch', 'ADDR', `${channelNumber(formatChannel(f.channel))}${badge ? `<div class="addr">${escapeHtml(badge)}</div>` : ''}`) +
      cell('c-type', 'TYPE', valueLine(f.type, true) + subLine(brandLine)) +
      cell('c-loc', 'LOCATION', valueLine(f.position) + subLine(f.locationPlaceName)) +
      gelCell(f) +
      focusCell('PURPOSE / FOCUS', [f.purpose, f.focus]),
  );
}

/** Tiles a group holds. */
const TILES_A_GROUP = 64;

// The web view paints each printed page by walking the boxes of its section:
// in groups, a page passes over a group it does not touch at once, where a
// section of 10,000 tiles cost every page a walk over all of them. A group is
// a plain block, so the tiles lie and break across pages as before.
function tileGroups(tiles: Markup[]): Markup[] {
  const groups: Markup[] = [];
  for (let i = 0; i < tiles.length; i += TILES_A_GROUP) groups.push(['<div class="tiles">', tiles.slice(i, i + TILES_A_GROUP), '</div>']);
  return groups;
}

function listSection(ctx: Ctx, key: SectionKey, tiles: Markup[]): Markup {
  const name = SECTION_NAMES[key];
  const header =
    `<header><div class="htitle">${wordMarkSvg('headbrand')}<h1 class="head">${name}</h1></div>` +
    `<div class="hgroup"><span class="doc-kind">${key.toUpperCase()} · ${tiles.length}</span><a class="backlink" href="#cover">↑ COVER</a></div></header>`;
  const body = tiles.length ? tileGroups(tiles) : `<div class="sub">${DASH}</div>`;
  return [`<section class="sheet" id="${key}" data-sec="${key}">${header}`, body, `${footer(ctx, name)}</section>`];
}

const CREDITS: [keyof ShowInfo, string][] = [
  ['director', 'DIRECTOR'],
  ['scenographer', 'SET DESIGNER'],
  ['light_designer', 'LIGHTING DESIGNER'],
  ['operator', 'OPERATOR'],
  ['head_of_electrics', 'HEAD OF ELECTRICS'],
  ['stage_manager', 'STAGE MANAGER'],
];

function cover(ctx: Ctx, counts: [SectionKey, number][]): Markup {
  const show = ctx.show;
  let poster: Markup = '';
  const slot1 = Array.isArray(show.photos) ? show.photos[0] : null;
  if (ctx.photos && slot1) {
    const img = photoImg(slot1, 'af-poster');
    const marks = marksToSvg(marksSlotsOf(show)[0], { className: 'marks' });
    poster = marks ? ['<div class="af-wrap">', img, `${marks}</div>`] : img;
  }
  const theater = text(show.theater);
  const title = text(show.title);
  const credits = CREDITS.filter(([k]) => !blank(show[k])).map(([k, label]) => {
    const v = text(show[k]);
    return `<div class="credit"><div class="role">${label}</div><div class="name"${font(fontForText(v, 'var(--val-ff),sans-serif'))}>${escapeHtml(v)}</div></div>`;
  });
  const premiere = text(show.premiere_date);
  const setup = text(show.setup_time);
  const facts = joinParts([show.stage, premiere === '' ? '' : `PREMIERE ${premiere}`, show.duration, setup === '' ? '' : `SETUP ${setup}`], '   ·   ');
  const body =
    (blank(theater) ? '' : `<div class="af-theatre"${font(fontForText(theater, 'var(--lbl-ff),sans-serif'))}>${escapeHtml(theater)}</div>`) +
    `<h1 class="title af-title"${font(fontForText(title, 'var(--title-ff),sans-serif'))}>${blank(title) ? 'UNTITLED' : escapeHtml(title)}</h1>` +
    (credits.length ? `<div class="af-rule"></div><div class="af-credits">${credits.join('')}</div>` : '') +
    (facts.html ? `<div class="af-foot">${facts.html}</div>` : '');
  const nav = counts
    .map(([key, n]) => `<a class="navcard" href="#${key}"><span class="k">${SECTION_NAMES[key]}</span><div class="n">${n}</div><span class="u"></span></a>`)
    .join('');
  const notes = text(show.notes);
  const notesHtml = blank(notes) ? '' : `<div class="cover-notes"${font(fontForText(notes, 'var(--val-ff),var(--cyr),sans-serif'))}>${escapeHtml(notes)}</div>`;
  return [
    '<section class="sheet" id="cover"><div class="cover"><div class="afisha">',
    poster,
    `<div class="afisha-body">${body}</div></div><div class="cover-nav">${nav}</div>${notesHtml}</div>${footer(ctx, 'Cover')}</section>`,
  ];
}

function sheetMarkup(input: SheetInput): Markup {
  const o = normalizeExportOptions(input.options ?? {});
  const ctx: Ctx = {
    show: input.show,
    stamp: revisionStamp(input.meta),
    photos: o.photos,
    fixtures: input.fixtures ?? [],
    placeholders: input.placeholders ?? null,
  };
  const lists: Record<SectionKey, readonly unknown[]> = {
    cues: input.cues ?? [],
    presets: input.presets ?? [],
    groups: input.groups ?? [],
    fixtures: input.fixtures ?? [],
  };
  const printed = sheetSections.map((s) => s.key).filter((k) => o.sections[k] && (k !== 'groups' || lists.groups.length > 0));
  const sections = printed.map((key) => {
    switch (key) {
      case 'cues':
        return listSection(ctx, key, (lists.cues as Cue[]).map((c) => () => cueTile(ctx, c)));
      case 'presets':
        return listSection(ctx, key, (lists.presets as Preset[]).map((p) => () => presetTile(ctx, p)));
      case 'groups':
        return listSection(ctx, key, (lists.groups as Group[]).map((g) => () => groupTile(ctx, g)));
      case 'fixtures':
        return listSection(ctx, key, (lists.fixtures as Fixture[]).map((f) => () => fixtureTile(ctx, f)));
    }
  });
  const portrait = paperSizes[o.pageSize];
  const landscape = o.orientation === 'landscape';
  const width = landscape ? portrait.heightMm : portrait.widthMm;
  const height = landscape ? portrait.widthMm : portrait.heightMm;
  return [
    '<!DOCTYPE html><html lang="en" data-theme="dark"><head><meta charset="UTF-8">' +
      '<meta name="viewport" content="width=device-width, initial-scale=1.0"><style>',
    sheetFontFaces,
    `</style><style>${sheetStylesheet(o.pageSize, o.orientation, width, height)}</style></head><body>` +
      '<button id="themeBtn" class="noprint" onclick="toggleTheme()">Light</button>',
    cover(ctx, printed.map((k) => [k, lists[k].length])),
    sections,
    '<div id="lb" class="noprint" onclick="this.classList.remove(\'on\')"><div id="lbw"><img id="lbimg" src="" alt=""><div id="lbm"></div></div></div>' +
      `<script>${sheetPageScript}</script></body></html>`,
  ];
}

/**
 * Walks the markup in order without a generator per part: its arrays on a
 * stack, each with the index of its next part, a tile made when it is reached.
 */
class PieceWalk implements Iterator<string | Base64Data> {
  private readonly lists: (readonly Markup[])[];
  private readonly at: number[] = [0];

  constructor(root: Markup) {
    this.lists = [[root]];
  }

  next(): IteratorResult<string | Base64Data> {
    for (;;) {
      const depth = this.lists.length - 1;
      if (depth < 0) return { done: true, value: undefined };
      const list = this.lists[depth];
      const i = this.at[depth];
      if (i === list.length) {
        this.lists.pop();
        this.at.pop();
        continue;
      }
      this.at[depth] = i + 1;
      let m = list[i];
      while (typeof m === 'function') m = m();
      if (typeof m === 'string') {
        if (m !== '') return { done: false, value: m };
      } else if (m instanceof Base64Data) {
        if (m.length !== 0) return { done: false, value: m };
      } else {
        this.lists.push(m);
        this.at.push(0);
      }
    }
  }
}

/** The sheet's pieces in order, each made as it is taken: strings, and photos' Base64 as `Base64Data`. */
export function sheetPieces(input: SheetInput): Iterable<string | Base64Data> {
  return { [Symbol.iterator]: () => new PieceWalk(sheetMarkup(input)) };
}

/** The sheet's pieces in order, without building one text of them. */
export function renderSheetPieces(input: SheetInput): (string | Base64Data)[] {
  return Array.from(sheetPieces(input));
}

export function renderSheetHtml(input: SheetInput): string {
  return renderSheetPieces(input)
    .map((p) => (typeof p === 'string' ? p : p.text))
    .join('');
}
