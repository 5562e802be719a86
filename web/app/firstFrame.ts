// The page's first frame: the start screen as the page's HTML carries it
// (drawn when the page is built), shown before any React code has loaded,
// then replaced by the application root as it will look. It runs from a
// small script of its own in the page's head (web/boot.ts), so it imports
// nothing that pulls in React or a store.
//
// Only the stored preferences and the window's size vary from one start to
// the next; they are set here as the screen itself would set them. The frame
// goes in only once every face of the interface family is loaded: while a face
// of that family is still loading, this web view looks up a system fallback
// face for every size of text, about 3 ms a size here, and the frame's first
// layout took three times as long.
import { readTheme, setThemeAttribute, type ThemeName } from '../frame/prefs/themeName';
import type { PrefsStorage } from '../frame/prefs/storage';
import { readOpenZoom } from '../frame/prefs/zoom';
import { themeKeyLook, zoomLabelLook } from '../start/cornerKeys';
import { fittedLogoSize, logoRowBox, logoRowClass } from '../start/logoFit';
import { autoScaleFor } from '../start/scale';
import { LOGO_WIDTH } from '../start/startScreenStyles';
import { PAGE_STOPPED_PARAM } from './pageAddress';

/** The template in the page's root element that holds the first frame. */
export const FIRST_FRAME_TEMPLATE_ID = 'qvn-first-frame';
/** Marks the first frame's own root element, which the application root replaces. */
export const FIRST_FRAME_ATTRIBUTE = 'data-qvn-first-frame';
/** On the page's root element while the first frame is being put up; "done" once it is painted, or when there is none. */
export const BOOT_ATTRIBUTE = 'data-qvn-boot';
/** Sent on the document when the boot is done. */
export const BOOT_DONE_EVENT = 'qvn-boot-done';
/** The family every text of the start screen is set in first. */
export const FIRST_FRAME_FAMILY = 'Saira Condensed';

export interface FirstFrameLook {
  theme: ThemeName;
  /** The stored manual zoom of the start screen, or null for the automatic one. */
  openZoom: number | null;
  /** The scale the screen is drawn at. */
  factor: number;
}

export interface BootEnvironment {
  doc: Document;
  storage: PrefsStorage;
  /** The page address's query, "?…". */
  search: string;
  /** The window's inner size in page pixels, now. */
  viewport(): { width: number; height: number };
  /** Calls `listener` on every resize of the window until the returned operation is called. */
  onResize(listener: () => void): () => void;
  reducedMotion: boolean;
  /** Runs `run` once the next frame has been painted. */
  afterPaint(run: () => void): void;
}

/** The application's start screen is what comes first, except on the print page and after a restart of a stopped page. */
export function firstFrameWanted(search: string): boolean {
  const q = new URLSearchParams(search);
  const sheet = q.get('sheet');
  return (sheet === null || sheet === '') && q.get(PAGE_STOPPED_PARAM) !== '1';
}

export function firstFrameLook(storage: PrefsStorage, viewport: { width: number; height: number }): FirstFrameLook {
  const openZoom = readOpenZoom(storage);
  return { theme: readTheme(storage), openZoom, factor: openZoom ?? autoScaleFor(viewport.width, viewport.height) };
}

/** Sets what varies from one start to the next, as the start screen would draw it. */
export function dressFirstFrame(frame: ParentNode, look: FirstFrameLook): void {
  const zoomKey = frame.querySelector<HTMLElement>('.qvn-start-zoom');
  if (zoomKey) {
    const label = zoomLabelLook(look.openZoom);
    zoomKey.textContent = label.text;
    zoomKey.title = label.title;
    zoomKey.style.color = label.color;
  }
  const themeKey = frame.querySelector<HTMLElement>('.qvn-theme-key');
  if (themeKey) {
    const key = themeKeyLook(look.theme);
    themeKey.textContent = key.glyph;
    themeKey.title = key.title;
  }
  const column = frame.querySelector<HTMLElement>('.qvn-start-column');
  if (column) column.style.zoom = String(look.factor);
}

/**
 * In the reveal's first frame nothing of the start screen's column is seen
 * yet (the word mark is still unfitted, every block waits for its turn), and
 * at the automatic scale the column always fits the window, so it casts no
 * scroll bar either: the frame goes up without it, sparing the web view the
 * layout of the mark, the slogan's outline and the version line's faces,
 * most of the frame's time. With a zoom of the user's own the column may
 * overflow, and where motion is reduced it shows at once: it stays.
 */
export function leaveOutUnseen(frame: ParentNode, look: FirstFrameLook, reducedMotion: boolean): void {
  if (reducedMotion || look.openZoom !== null) return;
  frame.querySelector('.qvn-start-column')?.remove();
}

/**
 * Fits the word mark of a frame that is laid out, as the mark fits itself.
 * Only where the system asks for reduced motion: there the mark shows at once,
 * while elsewhere its entrance hides it at first, and the entrance starts
 * with the application root, whose mark then fits itself.
 */
export function fitFirstFrameMark(frame: ParentNode): void {
  const row = frame.querySelector<HTMLElement>('.qvn-logo');
  if (!row) return;
  const measured = row.offsetWidth;
  if (measured <= 0) return;
  const box = logoRowBox(fittedLogoSize(measured, LOGO_WIDTH), LOGO_WIDTH);
  row.style.fontSize = `${box.fontSize}px`;
  row.style.width = `${box.width}px`;
  row.style.visibility = String(box.visibility);
  row.className = logoRowClass(true, true);
  row.setAttribute('data-qvn-measured', 'true');
}

/** Starts loading every face of the family; settles once all have (a face that fails is left to the page). */
export function loadFamilyFaces(fonts: FontFaceSet | undefined, family: string): Promise<unknown> {
  const loads: Promise<unknown>[] = [];
  fonts?.forEach((face) => {
    if (face.family.replace(/^["']|["']$/g, '') === family) loads.push(face.load().catch(() => undefined));
  });
  return Promise.all(loads);
}

function parsed(doc: Document): Promise<void> {
  return new Promise((ok) => {
    if (doc.readyState !== 'loading') return ok();
    const check = () => {
      if (doc.readyState === 'loading') return;
      doc.removeEventListener('readystatechange', check);
      ok();
    };
    doc.addEventListener('readystatechange', check);
  });
}

function bootDone(doc: Document): void {
  doc.documentElement.setAttribute(BOOT_ATTRIBUTE, 'done');
  doc.dispatchEvent(new Event(BOOT_DONE_EVENT));
}

/**
 * The boot: the stored theme at once, before anything is painted; then, once
 * the page is parsed and the interface faces are loaded, the first frame,
 * and "done" after it has been painted. Never rejects.
 */
export async function showFirstFrame(env: BootEnvironment): Promise<void> {
  const { doc } = env;
  setThemeAttribute(readTheme(env.storage), doc);
  if (!firstFrameWanted(env.search)) {
    bootDone(doc);
    return;
  }
  doc.documentElement.setAttribute(BOOT_ATTRIBUTE, 'waiting');
  try {
    await parsed(doc);
    const template = doc.getElementById(FIRST_FRAME_TEMPLATE_ID);
    const root = doc.getElementById('root');
    if (!(template instanceof HTMLTemplateElement) || !root) return;
    await loadFamilyFaces(doc.fonts, FIRST_FRAME_FAMILY);
    // Dressed before it goes in, so that it is laid out once; at the window's size
    // of the moment, which the page's module may have changed to the one last left.
    const frame = template.content.cloneNode(true) as DocumentFragment;
    const look = firstFrameLook(env.storage, env.viewport());
    dressFirstFrame(frame, look);
    leaveOutUnseen(frame, look, env.reducedMotion);
    const shown = frame.firstElementChild;
    root.appendChild(frame);
    if (env.reducedMotion) fitFirstFrameMark(root);
    // As the screen follows the window, until the application root replaces it.
    const off = env.onResize(() => {
      if (shown?.isConnected) dressFirstFrame(shown, firstFrameLook(env.storage, env.viewport()));
      else off();
    });
    await new Promise<void>((ok) => env.afterPaint(ok));
  } catch {
    // The application root draws the screen all the same.
  } finally {
    bootDone(doc);
  }
}

/** Resolves once the boot is done, at once when there is none. */
export function whenBootDone(doc: Document): Promise<void> {
  return new Promise((ok) => {
    if (doc.documentElement.getAttribute(BOOT_ATTRIBUTE) !== 'waiting') return ok();
    doc.addEventListener(BOOT_DONE_EVENT, () => ok(), { once: true });
  });
}
