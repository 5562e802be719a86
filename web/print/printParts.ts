// The print window prints its sheet a part at a time: laid out for paper
// whole, a sheet of 10,000 fixtures held more than a gigabyte in the web
// view, and every part laid it out again. Before each part the shell asks
// (the event `print_part`); the page then shows the printer only that part's
// tiles and answers how many pages of the part before are the sheet's.
//
// A part starts where a page of the whole sheet starts: the web view lays
// a tile that does not fit on a page at the next page's top, and every
// section starts a page, so from there the part lays out and breaks exactly
// as the whole sheet does. While a part prints, the page reads where the web
// view laid out its tiles for paper: the last tile at a page's top is where
// the next part starts, and the pages before that tile's page are the part's.
import { errorText, printPartCommand, type PrintPartArgs } from '../host';
import { GROUP_HEIGHT, groupsNearView, NEAR } from './nearGroups';
import { holdStill, letGo } from './printStill';

/** One thing a part holds: a tile, or a section without tiles (the cover). Its section's header goes with its first. */
export interface SheetUnit {
  section: Element;
  /** The tile, or the section itself. */
  el: Element;
  /** The tile's group, or none. */
  group: Element | null;
  firstOfSection: boolean;
  lastOfSection: boolean;
}

export function sheetUnits(doc: Document): SheetUnit[] {
  const units: SheetUnit[] = [];
  for (const section of Array.from(doc.querySelectorAll('section.sheet'))) {
    const tiles = Array.from(section.querySelectorAll(':scope > .tiles > .tile'));
    if (tiles.length === 0) {
      units.push({ section, el: section, group: null, firstOfSection: true, lastOfSection: true });
      continue;
    }
    tiles.forEach((el, i) => units.push({ section, el, group: el.parentElement, firstOfSection: i === 0, lastOfSection: i === tiles.length - 1 }));
  }
  return units;
}

/**
 * What the printer is not shown: marked elements are laid out for the screen
 * only. The part's last section breaks to no page after it: the sections
 * after it start the next part, on a page of their own.
 */
export const PART_RULES =
  '@media print{[data-qvn-off]{display:none!important}[data-qvn-part-end]{break-after:auto!important;page-break-after:auto!important}}' +
  '@media screen{.tiles[data-qvn-printing]{content-visibility:hidden;height:var(--qvn-group-height)}}';
const OFF = 'data-qvn-off';
const PART_END = 'data-qvn-part-end';
/**
 * A group of the part far from the view, while the part prints: laid out on
 * screen before it, and skipped there after it, at the height it had. The
 * web view lays the sheet out for the screen again as each part ends, which
 * laid out every tile of the part once more.
 */
const PRINTING = 'data-qvn-printing';

/**
 * Marks what lies outside units [from, to) so the printer lays out only
 * them: whole sections and groups where it can (their insides are then
 * never styled for paper), tiles at the part's ends, and the header and
 * footer of a section the part holds only some of. Returns what it marked.
 */
export function markPart(units: readonly SheetUnit[], from: number, to: number): Element[] {
  const inPart = new Set<Element>();
  const groupsIn = new Set<Element>();
  const sectionStart = new Set<Element>();
  const sectionEnd = new Set<Element>();
  for (let i = from; i < to; i++) {
    const u = units[i];
    inPart.add(u.section);
    if (u.group) groupsIn.add(u.group);
    if (u.firstOfSection) sectionStart.add(u.section);
    if (u.lastOfSection) sectionEnd.add(u.section);
  }
  const marked: Element[] = [];
  const mark = (el: Element | null, name = OFF) => {
    if (!el) return;
    el.setAttribute(name, '');
    marked.push(el);
    if (name === OFF) setAside(el);
  };
  if (to > from) mark(units[to - 1].section, PART_END);
  const sections = new Set(units.map((u) => u.section));
  for (const section of sections) {
    if (!inPart.has(section)) {
      mark(section);
      continue;
    }
    if (!sectionStart.has(section)) mark(section.querySelector(':scope > header'));
    if (!sectionEnd.has(section)) mark(section.querySelector(':scope > footer'));
  }
  const groupsSeen = new Set<Element>();
  units.forEach((u, i) => {
    if (!u.group || !inPart.has(u.section)) return;
    if (!groupsIn.has(u.group)) {
      if (!groupsSeen.has(u.group)) mark(u.group);
      groupsSeen.add(u.group);
    } else if (i < from || i >= to) {
      mark(u.el);
    }
  });
  return marked;
}

// The tiles of a far group outside the part, apart from the document while
// the part prints. Hidden from the printer alone, the 10,000 tiles of a large
// sheet still cost the web view more than a second as each part's print
// started; a far group shows none of them on screen.
const asides = new WeakMap<Element, [Element, DocumentFragment][]>();

function setAside(el: Element): void {
  const groups = el.classList.contains('tiles') ? [el] : Array.from(el.querySelectorAll(':scope > .tiles'));
  const held: [Element, DocumentFragment][] = [];
  for (const group of groups) {
    if (group.hasAttribute(NEAR) || !group.firstChild) continue;
    const tiles = group.ownerDocument.createDocumentFragment();
    tiles.append(...Array.from(group.childNodes));
    held.push([group, tiles]);
  }
  if (held.length) asides.set(el, held);
}

export function unmark(marked: readonly Element[]): void {
  for (const el of marked) {
    el.removeAttribute(OFF);
    el.removeAttribute(PART_END);
    for (const [group, tiles] of asides.get(el) ?? []) group.appendChild(tiles);
    asides.delete(el);
  }
}

/** Layout units of a CSS pixel: positions closer than this are one. */
const EPSILON = 1 / 32;

/**
 * The height of a page in the print's layout, from positions known to start
 * a page (each section's top, each tile pushed past the room left on its
 * page): the least gap between two of them, where every one is a whole
 * number of pages from the first. None when they tell none.
 */
export function pageHeight(starts: readonly number[]): number | null {
  const sorted = [...new Set(starts)].sort((a, b) => a - b);
  let least = Infinity;
  for (let i = 1; i < sorted.length; i++) if (sorted[i] - sorted[i - 1] > EPSILON) least = Math.min(least, sorted[i] - sorted[i - 1]);
  if (!Number.isFinite(least)) return null;
  const base = sorted[0];
  return sorted.every((s) => Math.abs((s - base) / least - Math.round((s - base) / least)) * least < EPSILON) ? least : null;
}

/**
 * Where the next part starts: the last unit after the part's first whose top
 * lies at a page's top, and the pages before it. `tops` are the tops of the
 * part's units from the top of its first page, each the top of what a part
 * starting there begins with (the section's, for a section's first unit).
 */
export function nextStart(tops: readonly number[], height: number): { unit: number; keep: number } | null {
  for (let i = tops.length - 1; i >= 1; i--) {
    const pages = tops[i] / height;
    const whole = Math.round(pages);
    if (whole >= 1 && Math.abs(pages - whole) * height < EPSILON) return { unit: i, keep: whole };
  }
  return null;
}

/** Tops of the part's units (the section's for a section's first) and the page starts they show, in the print's layout. */
function readLayout(units: readonly SheetUnit[], from: number, to: number): PartLayout {
  const win = units[from]?.el.ownerDocument.defaultView;
  const scroll = win?.scrollY ?? 0;
  const top = (el: Element) => el.getBoundingClientRect().top + scroll;
  const tops: number[] = [];
  const starts: number[] = [];
  let below = -Infinity;
  let seen: Element | null = null;
  for (let i = from; i < to; i++) {
    const u = units[i];
    if (u.section !== seen) {
      seen = u.section;
      starts.push(top(u.section));
    }
    const box = u.el.getBoundingClientRect();
    const at = box.top + scroll;
    // A tile laid lower than the one before it ends, with its margin, was pushed to a page's top.
    if (u.group && !u.firstOfSection && at > below + 0.5) starts.push(at);
    if (u.group && win) below = box.bottom + scroll + parseFloat(win.getComputedStyle(u.el).marginBottom || '0');
    tops.push(u.firstOfSection ? top(u.section) : at);
  }
  const first = tops[0] ?? 0;
  const last = units[to - 1];
  const bottom = last ? (last.lastOfSection ? last.section : last.el).getBoundingClientRect().bottom + scroll : first;
  return { tops: tops.map((t) => t - first), starts: starts.map((s) => s - first), bottom: bottom - first };
}

interface PartLayout {
  tops: number[];
  starts: number[];
  /** Where the part's last unit ends, its section's footer included when it is the section's last. */
  bottom: number;
}

/** The pages a part of that layout fills. */
export function pagesOf(bottom: number, height: number): number {
  return Math.max(1, Math.ceil((bottom - EPSILON) / height));
}

export interface PartDeps {
  ask: (args: PrintPartArgs) => Promise<void>;
  refuse: (message: string) => void;
}

const defaults: PartDeps = {
  ask: printPartCommand,
  refuse: () => undefined,
};

export interface PartsOfPrints {
  /** The handler of the event `print_part` ({part, pages, units}). */
  onPart: (payload: unknown) => void;
  /** The print failed: the printer is shown the whole sheet again and the window is let go. */
  stop: () => void;
}

/** Answers the shell's asks for the parts of each print of `doc`. */
export function printInParts(doc: Document, label: string, given: Partial<PartDeps> = {}): PartsOfPrints {
  const deps = { ...defaults, ...given };
  const style = doc.createElement('style');
  style.textContent = PART_RULES;
  doc.head.appendChild(style);
  const win = doc.defaultView;
  const printing = win?.matchMedia?.('print');
  let units: SheetUnit[] = [];
  let from = 0;
  let to = 0;
  let size = 1;
  let height: number | null = null;
  let marked: Element[] = [];
  let seen: PartLayout | null = null;
  let watch = 0;

  const stopWatching = () => {
    if (watch) win?.clearTimeout(watch);
    watch = 0;
  };
  // The web view lays the part out for the printer once its print starts
  // (first without the pages' breaks, then with them), and back for the
  // screen once it ends: the layout kept is the last one seen while it
  // printed. A new one is read whole only when the part's last unit moved.
  let mark = '';
  const look = () => {
    if (!printing?.matches || to <= from) return;
    const box = units[to - 1].el.getBoundingClientRect();
    const at = `${box.top} ${box.bottom} ${units[from].section.getBoundingClientRect().top}`;
    if (seen && at === mark) return;
    mark = at;
    seen = readLayout(units, from, to);
  };
  const watchPrint = () => {
    seen = null;
    mark = '';
    const tick = () => {
      look();
      watch = win?.setTimeout(tick, 2) ?? 0;
    };
    tick();
  };
  const end = () => {
    release();
    stopWatching();
    unmark(marked);
    marked = [];
    letGo(doc);
  };
  const fail = (message: string) => {
    end();
    deps.refuse(message);
  };

  let skipped: HTMLElement[] = [];
  // The part's far groups go far again before they are laid out once more.
  const release = () => {
    const nearView = groupsNearView(doc);
    for (const group of skipped) {
      if (nearView && !nearView.has(group)) group.removeAttribute(NEAR);
      group.removeAttribute(PRINTING);
    }
    skipped = [];
  };
  const showPart = (part: number, keep: number) => {
    release();
    // What waited for the part before is done now, while nothing prints.
    unmark(marked);
    letGo(doc);
    to = Math.min(units.length, from + size);
    // A rest of less than a quarter part goes with this one: each part costs seconds of its own.
    if (units.length - to < size / 4) to = units.length;
    marked = markPart(units, from, to);
    // The part's tiles laid out on screen first, as the whole sheet once was:
    // one laid out for paper alone measures its text otherwise.
    for (let i = from; i < to; i++) units[i].group?.setAttribute(NEAR, '');
    void (doc.body as HTMLElement | null)?.offsetHeight;
    const nearView = groupsNearView(doc);
    const groups = new Set<HTMLElement>();
    for (let i = from; i < to; i++) {
      const group = units[i].group as HTMLElement | null;
      if (group && nearView && !nearView.has(group)) groups.add(group);
    }
    skipped = [...groups];
    const heights = skipped.map((g) => g.offsetHeight);
    skipped.forEach((g, i) => {
      g.style.setProperty(GROUP_HEIGHT, `${heights[i]}px`);
      g.setAttribute(PRINTING, '');
    });
    holdStill(doc);
    watchPrint();
    deps.ask({ label, part, keep }).catch((error: unknown) => fail(errorText(error)));
  };
  // The shell asks for the next part as the last one is written, and the web view may not yet have laid the page out for the screen again.
  const afterPrint = (then: () => void, tries = 0) => {
    if (printing?.matches && tries < 5000) win?.setTimeout(() => afterPrint(then, tries + 1), 2);
    else then();
  };

  const onPart = (part: number, pages: number, p: { units?: unknown }) => {
    stopWatching();
    if (part === 1) {
      // A print given up before its end may have left its last part shown.
      unmark(marked);
      marked = [];
      units = sheetUnits(doc);
      from = 0;
      height = null;
      // None: the whole sheet is one part (several pages a sheet are the web view's to place).
      const asked = Number(p.units);
      size = Number.isInteger(asked) && asked > 0 ? asked : Infinity;
      return showPart(1, 0);
    }
    if (to >= units.length) {
      // The part before reached the sheet's end: all its pages are the sheet's.
      end();
      deps.ask({ label, part, keep: pages, done: true }).catch((error: unknown) => deps.refuse(errorText(error)));
      return;
    }
    const layout = seen;
    if (!layout) return fail(`the print window saw no layout of part ${part - 1}`);
    height ??= pageHeight(layout.starts);
    // The pages the shell got are the pages this layout fills, or the page height read is not the print's.
    if (height && pagesOf(layout.bottom, height) !== pages) {
      return fail(`part ${part - 1} printed ${pages} pages where its layout fills ${pagesOf(layout.bottom, height)}`);
    }
    const next = height ? nextStart(layout.tops, height) : null;
    if (!next || next.keep > pages) {
      // No page of the part starts with one of its tiles but its first: it goes again, twice as long.
      size *= 2;
      return showPart(part, 0);
    }
    from += next.unit;
    showPart(part, next.keep);
  };

  return {
    onPart: (payload: unknown) => {
      const p = (payload ?? {}) as { part?: unknown; pages?: unknown; units?: unknown };
      const part = Number(p.part);
      const pages = Number(p.pages);
      if (!Number.isInteger(part) || part < 1) return;
      afterPrint(() => onPart(part, pages, p));
    },
    stop: end,
  };
}
