import { ConsoleReadError } from './errors';

const BOM = '\uFEFF';

/** Line (from 1) of a position in a text. */
export function lineAt(text: string, index: number): number {
  let line = 1;
  for (let at = text.indexOf('\n'); at !== -1 && at < index; at = text.indexOf('\n', at + 1)) line++;
  return line;
}

/** Where the first document type or entity declaration begins, or -1. */
function declarationAt(text: string): number {
  // "!" is rare in an export: one search for it passes over the text at the speed of a byte search.
  for (let at = text.indexOf('!', 1); at !== -1; at = text.indexOf('!', at + 1)) {
    if (text.charCodeAt(at - 1) === 60 && (text.startsWith('DOCTYPE', at + 1) || text.startsWith('ENTITY', at + 1))) {
      return at - 1;
    }
  }
  return -1;
}

/** The line an engine's parse error names: saxes writes "3:8: …", WebKit "error on line 3 at column 8". */
function errorLine(report: string): number | undefined {
  // The report quotes a little of the file at most; only its head is looked at.
  const message = report.slice(0, 1000);
  const m = /^\s*(\d+):\d+:/.exec(message) ?? /line (\d+)/i.exec(message);
  return m ? Number(m[1]) : undefined;
}

/**
 * The page's own XML parser over an export, refusing what is not well-formed. A document type or
 * entity declaration is refused before any parser sees it, so nothing is expanded or fetched.
 */
export function parseXmlText(text: string): Document {
  const doc = parseXml(text);
  // WebKit keeps the tree read up to the error and puts its report inside it, not only at the root.
  const report = doc.getElementsByTagName('parsererror')[0];
  if (report) refuseReport(report);
  return doc;
}

/**
 * The same, with every element of one local name in document order (as `elements` gives them):
 * the parser's report and those elements are looked for in one pass over the tree.
 */
export function parseXmlTextWith(text: string, name: string): { doc: Document; found: Element[] } {
  const doc = parseXml(text);
  // A type selector in an XML document matches the local name, case-sensitive, in any namespace.
  const hits = doc.querySelectorAll(`parsererror, ${name}`);
  const found: Element[] = [];
  for (let i = 0; i < hits.length; i++) {
    const el = hits[i]!;
    // The report by its qualified name, as getElementsByTagName finds it: the first in document order.
    if (el.tagName === 'parsererror') refuseReport(el);
    if (el.localName === name) found.push(el);
  }
  return { doc, found };
}

function parseXml(text: string): Document {
  const body = text.startsWith(BOM) ? text.slice(1) : text;
  const declared = declarationAt(body);
  if (declared !== -1) {
    throw new ConsoleReadError(
      'The file declares a document type or entities, which console exports never do — it is not read.',
      lineAt(body, declared),
    );
  }
  try {
    return new DOMParser().parseFromString(body, 'application/xml');
  } catch (e) {
    if (e instanceof RangeError) throw new ConsoleReadError('The file is too large to read here.');
    throw e;
  }
}

function refuseReport(report: Element): never {
  throw new ConsoleReadError(
    'The XML is not well-formed here (cut off, a broken tag or an unknown reference) — nothing of it is read. Export it from the console again.',
    errorLine(report.textContent ?? ''),
  );
}

/** Every element of this local name, in document order, whatever its namespace. Names are case-sensitive. */
export function elements(root: Document | Element, name: string): Element[] {
  return Array.from(root.getElementsByTagNameNS('*', name));
}

/** The first element of this local name under root, in document order. */
export function firstElement(root: Document | Element, name: string): Element | undefined {
  return root.getElementsByTagNameNS('*', name)[0];
}

/** An attribute's value as the parser decoded it; undefined when missing. */
export function attr(el: Element | undefined, name: string): string | undefined {
  const v = el?.getAttribute(name);
  return v == null ? undefined : v;
}

export function hasChildElements(el: Element): boolean {
  return el.firstElementChild !== null;
}

/** The root is an element named MA, whatever its namespace. */
export function isMaDocument(doc: Document): boolean {
  return doc.documentElement?.localName === 'MA';
}

/** Name characters end at white space, "/" or ">". */
function endsName(c: number): boolean {
  return c === 32 || c === 9 || c === 10 || c === 13 || c === 47 || c === 62;
}

export interface StartTag {
  /** Where its "<" stands. */
  at: number;
  /** Its name without a prefix. */
  local: string;
  /** Where its name ends. */
  end: number;
}

/**
 * The next start tag at or after `from` in a text the parser took as well-formed (or one read only
 * for its first tags): comments, CDATA sections, processing instructions, declarations and end tags
 * are passed over, and no "<" stands anywhere else, so the tags found are the parser's elements.
 */
export function nextStartTag(text: string, from: number): StartTag | null {
  const past = (close: string, after: number) => {
    const at = text.indexOf(close, after);
    return at === -1 ? -1 : text.indexOf('<', at + close.length);
  };
  for (let at = text.indexOf('<', from); at !== -1; ) {
    if (text.startsWith('!--', at + 1)) at = past('-->', at + 4);
    else if (text.startsWith('![CDATA[', at + 1)) at = past(']]>', at + 9);
    else if (text.startsWith('?', at + 1)) at = past('?>', at + 2);
    else if (text.startsWith('/', at + 1) || text.startsWith('!', at + 1)) at = text.indexOf('<', at + 1);
    else {
      let end = at + 1;
      while (end < text.length && !endsName(text.charCodeAt(end))) end++;
      const qualified = text.slice(at + 1, end);
      const colon = qualified.lastIndexOf(':');
      return { at, local: colon === -1 ? qualified : qualified.slice(colon + 1), end };
    }
  }
  return null;
}

/** The line each start tag of this local name (any prefix) begins on, in document order. One forward walk. */
export function startTagLines(text: string, name: string): number[] {
  const out: number[] = [];
  let line = 1;
  let nl = text.indexOf('\n');
  for (let tag = nextStartTag(text, 0); tag !== null; tag = nextStartTag(text, tag.end)) {
    if (tag.local !== name) continue;
    while (nl !== -1 && nl < tag.at) {
      line++;
      nl = text.indexOf('\n', nl + 1);
    }
    out.push(line);
  }
  return out;
}
