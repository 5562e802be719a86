// The shell's own commands.
import { call, callBinary } from './bridge';
import { OWN_COMMANDS as C } from './commands';

/** The argument record of `print_sheet`; the numbers are millimetres. */
export interface PrintSheetArgs {
  label: string;
  widthMm: number;
  heightMm: number;
  marginMm: number;
  /** The pack the printed pages take the sheet's photos from (a file in the temporary folder). */
  photos?: string;
}

/** What `bookmark_open` answers where file bookmarks exist. */
export interface BookmarkOpenResult {
  path: string;
  bookmark: string | null;
}

/** The document named on the command line, or null. */
export async function getStartupFile(): Promise<string | null> {
  const v = await call<unknown>(C.getStartupFile);
  return typeof v === 'string' ? v : null;
}

/** A bookmark text for the path, or null (always null on this platform). */
export async function bookmarkCreate(path: string): Promise<string | null> {
  const v = await call<unknown>(C.bookmarkCreate, { path });
  return typeof v === 'string' ? v : null;
}

/** Resolves a bookmark; on this platform it always fails with the shell's text. */
export async function bookmarkOpen(bookmark: string): Promise<BookmarkOpenResult> {
  const v = await call<unknown>(C.bookmarkOpen, { bookmark });
  const r = (v ?? {}) as { path?: unknown; bookmark?: unknown };
  if (typeof r.path !== 'string') throw `unexpected answer of ${C.bookmarkOpen}`;
  return { path: r.path, bookmark: typeof r.bookmark === 'string' ? r.bookmark : null };
}

/** Asks the web view of the window `label` to open the system print dialog; resolves once handed over. */
export async function printSheetCommand(args: PrintSheetArgs): Promise<void> {
  const photos = args.photos ? { photos: args.photos } : {};
  await call(C.printSheet, { label: args.label, widthMm: args.widthMm, heightMm: args.heightMm, marginMm: args.marginMm, ...photos });
}

/** The argument record of `print_part`: the print window's answer to the event `print_part`. */
export interface PrintPartArgs {
  label: string;
  /** The part asked for, from 1. */
  part: number;
  /** The pages of the part before that are the sheet's. */
  keep: number;
  /** No part is left: the PDF is made. */
  done?: boolean;
}

/** Gives the shell the print window's answer for a part of its print; resolves once the part is under way. */
export async function printPartCommand(args: PrintPartArgs): Promise<void> {
  await call(C.printPart, { label: args.label, part: args.part, keep: args.keep, done: args.done === true });
}

/** The picture on the system clipboard as PNG, JPEG or WebP bytes; empty when it holds none. */
export function clipboardImage(): Promise<ArrayBuffer> {
  return callBinary(C.clipboardImage);
}

/** A picture of a rectangle of the page's own view: its size in device pixels and its pixels as straight RGBA. */
export interface ViewPicture {
  width: number;
  height: number;
  rgba: Uint8ClampedArray<ArrayBuffer>;
}

/**
 * The rectangle (CSS pixels of the page) of this window's view as the screen
 * shows it now. Refused unless it lies whole in the view on device pixels.
 */
export async function viewPicture(rect: { x: number; y: number; width: number; height: number }): Promise<ViewPicture> {
  const answer = await callBinary(C.viewPicture, { x: rect.x, y: rect.y, width: rect.width, height: rect.height });
  const head = answer.byteLength >= 8 ? new DataView(answer, 0, 8) : null;
  const width = head ? head.getUint32(0, true) : 0;
  const height = head ? head.getUint32(4, true) : 0;
  if (!head || width === 0 || height === 0 || answer.byteLength !== 8 + width * height * 4) throw `unexpected answer of ${C.viewPicture}`;
  return { width, height, rgba: new Uint8ClampedArray(answer, 8) };
}
