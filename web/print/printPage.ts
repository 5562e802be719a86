// The print window's page: reads the sheet file named in its address, shows
// it in place of itself with a small print bar, and asks the shell to print
// once the pictures and fonts are in. This page has host access and the file
// lies in a shared folder, so only inert markup of the sheet is taken.
import { currentWindowLabel, errorText, fileRead, fileReadRange, fileRemove, onCloseRequested, subscribeHostEvent, windowDestroy } from '../host';
import { fitFileName } from '../frame/files/fileNames';
import type { SheetPaper } from './options';
import { PRINT_WINDOW_LABEL, printPaperFromAddress, printPhotosParam, printSheetParam } from './printAddress';
import { layOutNearGroups } from './nearGroups';
import { PRINT_FAILED_EVENT, PRINT_PART_EVENT, printSheet } from './printCommand';
import { printInParts } from './printParts';
import { whenStill } from './printStill';
import { PACK_EXTENSION } from './photoPack';
import { showPackedPhotos, type PreviewDeps } from './printPreviews';
import { PAPER_TEXT } from './sheetStyles';

export { PRINT_WINDOW_LABEL, printPaperFromAddress, printPhotosParam, printSheetParam };

/** The name PRINT gives the sheet file it writes for the print window. */
export function printSheetFileName(stem: string, now: number): string {
  return fitFileName(stem, `-print-${now}.html`);
}

const baseNameOf = (path: string) => path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);

/** Whether the path names a file as PRINT names its sheets: only such a file is removed once read. */
export function isPrintSheetFile(path: string): boolean {
  return /-print-\d+\.html$/.test(baseNameOf(path));
}

/** The name PRINT gives the pack of the sheet's photos, which lives as long as the print window. */
export function printPhotosFileName(stem: string, now: number): string {
  return fitFileName(stem, `-photos-${now}${PACK_EXTENSION}`);
}

/** Whether the path names a file as PRINT names its photo packs: only such a file is removed with the window. */
export function isPrintPhotosFile(path: string): boolean {
  return /-photos-\d+\.qvnphotos$/.test(baseNameOf(path));
}

// The print page has host access and its sheet file lies in a shared folder,
// so what it takes from the sheet is markup that neither runs nor moves the
// window (the shell refuses any load of the window too): taken whole are
// elements that run script, show other documents, submit (a form, and every
// control, which submits one or names one by its form attribute), redirect
// or re-address the page (meta, base), or change attributes while the page
// runs (SVG animation, which can give a link its address).
const DROPPED_ELEMENTS = new Set([
  'script', 'noscript', 'template',
  'iframe', 'frame', 'frameset', 'object', 'embed', 'applet', 'portal', 'fencedframe',
  'link', 'meta', 'base',
  'form', 'button', 'input', 'select', 'textarea', 'option', 'optgroup', 'datalist', 'output', 'keygen', 'isindex',
  'animate', 'animatemotion', 'animatetransform', 'animatecolor', 'set', 'discard',
]);
// Attributes that submit, pick the window a link opens in, report a click or
// download, or hold a whole document.
const DROPPED_ATTRIBUTES = new Set(['action', 'formaction', 'formmethod', 'formtarget', 'target', 'ping', 'download', 'srcdoc', 'http-equiv']);
// Addresses that a click follows (HTML and SVG links, image maps, MathML): only jumps within the sheet stay.
const LINK_ATTRIBUTES = new Set(['href', 'xlink:href']);
const KEPT_ROOT_ATTRIBUTES = ['lang', 'data-theme'];

// Browsers skip white space and control characters inside the scheme, so
// those may lie between any two of its letters. Matched in place: a lowered
// copy of every value (a photo's address is some 100 KB) stays in the print
// window as garbage about the size of the sheet.
const SCHEME_GAP = '[\\u0000-\\u0020\\u007f-\\u009f]*';
const SCRIPT_SCHEME = new RegExp(['javascript:', 'vbscript:'].map((s) => s.split('').join(SCHEME_GAP)).join('|'), 'i');

function isScriptAddress(value: string): boolean {
  return SCRIPT_SCHEME.test(value);
}

function isActiveAttribute(name: string, value: string): boolean {
  const n = name.toLowerCase();
  if (n.startsWith('on') || DROPPED_ATTRIBUTES.has(n) || isScriptAddress(value)) return true;
  return LINK_ATTRIBUTES.has(n) && !value.trim().startsWith('#');
}

/** Takes out of a subtree what may run, fetch a document, submit or navigate (lists above). */
export function stripActiveMarkup(root: Element | DocumentFragment): void {
  if (root instanceof Element) stripAttributes(root);
  // A static list, walked as it is: an array of a sheet's 260,000 elements is a copy for nothing.
  const all = root.querySelectorAll('*');
  for (let i = 0; i < all.length; i++) {
    const el = all[i];
    // By local name: SVG names keep their capitals, which selectors would have to match exactly.
    if (DROPPED_ELEMENTS.has(el.localName.toLowerCase())) {
      el.remove();
      continue;
    }
    stripAttributes(el);
  }
}

// By name, not through `attributes`: each Attr node that list hands out stays
// with its element, about 270 MB over the sheet of 10,000 fixtures.
function stripAttributes(el: Element): void {
  const names = el.getAttributeNames();
  if (names.length === 0) return;
  if (new Set(names).size !== names.length) {
    // Two attributes of one name (made through the DOM, never by parsing): by node, so each is judged.
    for (const attr of Array.from(el.attributes)) if (isActiveAttribute(attr.name, attr.value)) el.removeAttributeNode(attr);
    return;
  }
  for (const name of names) if (isActiveAttribute(name, el.getAttribute(name) ?? '')) el.removeAttribute(name);
}

/** Puts the sheet's inert parts in place of the page: root lang and theme, head styles, the stripped body. */
export function adoptSheet(doc: Document, html: string): void {
  const sheet = new DOMParser().parseFromString(html, 'text/html');
  for (const name of KEPT_ROOT_ATTRIBUTES) {
    const value = sheet.documentElement.getAttribute(name);
    if (value !== null) doc.documentElement.setAttribute(name, value);
  }
  const styles = Array.from(sheet.head.querySelectorAll('style')).map((s) => {
    const copy = doc.createElement('style');
    copy.textContent = s.textContent;
    return copy;
  });
  // Stripped while still in the parsed document, which has no browsing context and so loads and runs nothing.
  stripActiveMarkup(sheet.body);
  doc.head.replaceChildren(...styles);
  // Moved over, not copied: a sheet of a thousand photos holds their data twice else.
  doc.body.replaceChildren(...Array.from(sheet.body.childNodes));
  const title = sheet.querySelector('title')?.textContent?.trim();
  doc.title = title || 'PRINT';
}

/**
 * The print window's own rules: the shell's page setup holds the paper's
 * margin on every side, so the sheet's side insets go and it fills what lies
 * between the margins; its page margins go too, since WebKit draws each page
 * from the setup's top margin down and the sheet's margins would only shorten
 * its pages (a cover made to fill one page would then spill onto the next).
 */
export const SYSTEM_PRINT_RULES =
  '@page{margin:0}@media print{.sheet{padding-left:0!important;padding-right:0!important}}' +
  // The window shows the cells as they print: a print that changed a cell's
  // layers would walk the whole sheet again for each (at 10,000 fixtures,
  // minutes a part).
  `@media screen{${PAPER_TEXT}}`;

function nextFrame(win: Window | null): Promise<void> {
  return new Promise((resolve) => {
    if (win && typeof win.requestAnimationFrame === 'function') win.requestAnimationFrame(() => resolve());
    else setTimeout(resolve, 16);
  });
}

/** Every unfinished picture loaded or failed, the fonts ready, then two frames drawn. */
export async function waitForSheetReady(doc: Document = document): Promise<void> {
  const pending = Array.from(doc.images).filter((img) => !img.complete);
  await Promise.all(
    pending.map(
      (img) =>
        new Promise<void>((resolve) => {
          img.addEventListener('load', () => resolve(), { once: true });
          img.addEventListener('error', () => resolve(), { once: true });
        }),
    ),
  );
  try {
    // Every face the sheet holds, not only those of what the screen laid out: the groups far from the view
    // lay out nothing on screen, and a tile printed in a face not yet loaded breaks its pages elsewhere.
    const faces: Promise<unknown>[] = [];
    doc.fonts?.forEach((face) => faces.push(face.load().catch(() => undefined)));
    await Promise.all(faces);
    await doc.fonts?.ready;
  } catch {
    // print in what is there
  }
  await nextFrame(doc.defaultView);
  await nextFrame(doc.defaultView);
}

const BAR_STYLES =
  '#qvn-print-bar{position:fixed;top:12px;right:12px;z-index:99999;display:flex;gap:6px;font:12px/1 system-ui,sans-serif}' +
  '#qvn-print-bar button{padding:8px 14px;letter-spacing:.14em;cursor:pointer;color:#e2e2e2;background:#1c1c1c;border:1px solid #3a3a3a;border-radius:6px;font:inherit}' +
  '#qvn-print-hint{align-self:center;max-width:440px;padding:7px 12px;letter-spacing:.1em;color:#c5b177;background:#241f0f;border:1px solid #68592c;border-radius:6px;line-height:1.45}' +
  '#qvn-print-hint .qvn-print-hint-sub{letter-spacing:.02em;opacity:.78}' +
  '@media print{#qvn-print-bar{display:none!important}}';

export const PRINT_HINT_SUB =
  'Need a file? In the dialog: macOS — PDF ▾ → Save as PDF; Windows — destination → Save as PDF; Linux — Print to File.';

const closeOwnWindow = () => void windowDestroy(currentWindowLabel() ?? undefined).catch(() => undefined);

export function installPrintBar(onPrint: () => void, paper: SheetPaper, doc: Document = document, onClose: () => void = closeOwnWindow): void {
  const style = doc.createElement('style');
  style.textContent = BAR_STYLES;
  doc.head.appendChild(style);
  const bar = doc.createElement('div');
  bar.id = 'qvn-print-bar';
  const hint = doc.createElement('div');
  hint.id = 'qvn-print-hint';
  const line = doc.createElement('div');
  line.textContent = `PAPER: ${paper.label}`;
  const sub = doc.createElement('div');
  sub.className = 'qvn-print-hint-sub';
  sub.textContent = PRINT_HINT_SUB;
  hint.append(line, sub);
  const key = (label: string, onClick: () => void) => {
    const b = doc.createElement('button');
    b.type = 'button';
    b.textContent = label;
    b.addEventListener('click', onClick);
    return b;
  };
  bar.append(hint, key('PRINT', onPrint), key('CLOSE', onClose));
  doc.body.appendChild(bar);
}

/** CSS pixels of a millimetre. */
const PX_PER_MM = 96 / 25.4;
/** The sheet's margin at each side on screen (the sheet stylesheet's 14 px). */
const SHEET_SIDE_PX = 14;

/** The screen zoom that fits a sheet of the paper's width into a window of that inner width; never enlarged. */
export function sheetFitZoom(paper: SheetPaper, windowWidth: number): number {
  const sheet = paper.widthMm * PX_PER_MM + 2 * SHEET_SIDE_PX;
  if (!(windowWidth > 0) || windowWidth >= sheet) return 1;
  return Math.floor((windowWidth / sheet) * 1000) / 1000;
}

/**
 * On screen the sheets are drawn small enough to fit the window's width, so
 * that none is cut at the right; the printed pages keep the paper's size.
 */
export function fitSheetsToWindow(paper: SheetPaper, doc: Document = document): void {
  const win = doc.defaultView;
  if (!win) return;
  const style = doc.createElement('style');
  style.id = 'qvn-print-fit';
  doc.head.appendChild(style);
  const fit = () => {
    const zoom = sheetFitZoom(paper, doc.documentElement.clientWidth || win.innerWidth);
    style.textContent = zoom < 1 ? `@media screen{.sheet{zoom:${zoom}}}` : '';
  };
  fit();
  win.addEventListener('resize', () => whenStill(doc, fit));
}

export function showPrintRefused(doc: Document, message: string): void {
  const box = doc.createElement('div');
  box.className = 'qvn-print-refused';
  box.textContent = `System print refused: ${message}`;
  box.style.cssText =
    'position:fixed;left:12px;bottom:12px;z-index:99999;max-width:60%;padding:10px 14px;color:#d08080;background:#1a1010;border:1px solid #905050;border-radius:6px;font:12px/1.5 system-ui,sans-serif';
  doc.body.appendChild(box);
}

function messageOf(payload: unknown): string {
  if (payload && typeof payload === 'object' && typeof (payload as { message?: unknown }).message === 'string') {
    return (payload as { message: string }).message;
  }
  return errorText(payload);
}

/**
 * The window goes with its photo pack, by its CLOSE key or the system's
 * close button: the pack is as large as the sheet's photos, and nothing else
 * would remove it. A print under way has its photos open already.
 */
function closeWithPhotos(photos: string): () => void {
  let closing = false;
  return () => {
    if (closing) return;
    closing = true;
    const remove = isPrintPhotosFile(photos) ? fileRemove(photos).catch(() => undefined) : Promise.resolve();
    void remove.then(closeOwnWindow);
  };
}

/** The whole of print mode. `previews` stands in for the host's reads of the photo pack (tests). */
export async function runPrintWindow(sheetPath: string, doc: Document = document, search?: string, previews: Partial<PreviewDeps> = {}): Promise<void> {
  const label = currentWindowLabel() ?? 'print';
  const paper = printPaperFromAddress(search);
  const photos = printPhotosParam(search);
  let html: string;
  try {
    html = new TextDecoder().decode(await fileRead(sheetPath));
  } catch (error) {
    doc.body.replaceChildren(doc.createTextNode(`Could not read the sheet: ${errorText(error)}`));
    doc.body.style.cssText = 'margin:0;padding:32px;font:14px/1.6 system-ui,sans-serif;color:#e2e2e2;background:#0f0f0f';
    return;
  }
  // Once read, the sheet lives in this page; PRINT prints the page, so the file can go.
  // Only a file named as PRINT names its sheets: never whatever else an address may name.
  if (isPrintSheetFile(sheetPath)) void fileRemove(sheetPath).catch(() => undefined);
  adoptSheet(doc, html);
  // Before anything is laid out: laid out whole once, the sheet's boxes stay in the web view's memory.
  layOutNearGroups(doc);
  // The text is in the page now; the print waits for its pictures without holding it.
  html = '';
  const rules = doc.createElement('style');
  rules.textContent = SYSTEM_PRINT_RULES;
  doc.head.appendChild(rules);
  const request = () => {
    printSheet(label, paper, photos).catch((error: unknown) => showPrintRefused(doc, errorText(error)));
  };
  const close = photos ? closeWithPhotos(photos) : closeOwnWindow;
  installPrintBar(request, paper, doc, close);
  fitSheetsToWindow(paper, doc);
  if (photos) {
    showPackedPhotos(doc, photos, { read: fileReadRange, ...previews });
    // While the page listens, the close button only says so: the page closes the window.
    void onCloseRequested(close).catch(() => undefined);
  }
  // A print that fails after the hand-over is told by the shell as an event.
  // The shell asks for the sheet a part at a time.
  const parts = printInParts(doc, label, { refuse: (message) => showPrintRefused(doc, message) });
  const asks = subscribeHostEvent(PRINT_PART_EVENT, parts.onPart);
  const failures = subscribeHostEvent(PRINT_FAILED_EVENT, (payload) => {
    parts.stop();
    showPrintRefused(doc, messageOf(payload));
  });
  await Promise.all([failures.ready.catch(() => undefined), asks.ready.catch(() => undefined)]);
  await waitForSheetReady(doc);
  request();
}
