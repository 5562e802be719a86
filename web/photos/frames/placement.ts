// Where the frames panel stands in the window.
import type { FramesPanelRect } from '../../frame/prefs/uiPrefsStore';
import { CELL_GAP, PANEL_BORDER, PANEL_PADDING, SPARE_INSET, STRIP_GAP } from './framesPanelStyles';

export const FRAMES_PANEL_MARGIN = 12;
export const FRAMES_PANEL_MIN_WIDTH = 360;
const DEFAULT_WIDTH_SHARE = 0.78;
const DEFAULT_MAX_WIDTH = 860;
const DEFAULT_TOP_SHARE = 0.08;
const KEPT_BELOW_TOP = 120;

export interface WindowSize {
  w: number;
  h: number;
}

export function windowSize(): WindowSize {
  return { w: window.innerWidth, h: window.innerHeight };
}

export function clampFramesPanelRect(rect: FramesPanelRect, win: WindowSize = windowSize()): FramesPanelRect {
  const m = FRAMES_PANEL_MARGIN;
  const w = Math.max(FRAMES_PANEL_MIN_WIDTH, Math.min(rect.w, win.w - 2 * m));
  const x = Math.max(m, Math.min(rect.x, win.w - w - m));
  const y = Math.max(m, Math.min(rect.y, win.h - KEPT_BELOW_TOP));
  return { x, y, w };
}

const defaultTop = (win: WindowSize) => Math.max(FRAMES_PANEL_MARGIN, DEFAULT_TOP_SHARE * win.h);

export function defaultFramesPanelRect(win: WindowSize = windowSize()): FramesPanelRect {
  const w = Math.min(DEFAULT_WIDTH_SHARE * win.w, DEFAULT_MAX_WIDTH);
  return clampFramesPanelRect({ x: (win.w - w) / 2, y: defaultTop(win), w }, win);
}

/**
 * The part of the panel's height that follows its width: the large view, 16:9
 * of the inner width, and one row of strip cells, 16:9 of a third of a group.
 */
export function heightFollowingWidth(w: number): number {
  const inner = w - 2 * (PANEL_PADDING + PANEL_BORDER);
  const group = (inner - STRIP_GAP - SPARE_INSET) / 2;
  return (inner + (group - 2 * CELL_GAP) / 3) * (9 / 16);
}

/** The widest panel whose height fits `room` px when `fixed` px of it do not follow the width. */
export function widthForHeight(room: number, fixed: number): number {
  const base = heightFollowingWidth(0);
  const slope = heightFollowingWidth(1) - base;
  return Math.floor((room - fixed - base) / slope);
}

/**
 * The widest the panel may be and still show its lowest keys and its resize
 * corner: its height fits between the default top (or its own top, when that
 * lies lower) and the window's bottom margin. Never below the least width.
 */
export function widestFittingPanel(fixed: number, top: number | null = null, win: WindowSize = windowSize()): number {
  const from = Math.max(defaultTop(win), top ?? 0);
  return Math.max(FRAMES_PANEL_MIN_WIDTH, widthForHeight(win.h - FRAMES_PANEL_MARGIN - from, fixed));
}

export function dockedRect(rect: FramesPanelRect, side: 'left' | 'right', win: WindowSize = windowSize()): FramesPanelRect {
  const x = side === 'left' ? FRAMES_PANEL_MARGIN : win.w - rect.w - FRAMES_PANEL_MARGIN;
  return clampFramesPanelRect({ ...rect, x }, win);
}

/** Where the stored 16:9 frame of marks lies in a picture of this size: its centred 16:9 part, as fractions. */
export function marksBoxIn(natural: WindowSize | null): { left: number; top: number; width: number; height: number } {
  if (!natural || !(natural.w > 0) || !(natural.h > 0)) return { left: 0, top: 0, width: 1, height: 1 };
  const ratio = natural.w / natural.h / (16 / 9);
  if (ratio > 1) return { left: (1 - 1 / ratio) / 2, top: 0, width: 1 / ratio, height: 1 };
  return { left: 0, top: (1 - ratio) / 2, width: 1, height: ratio };
}

/** The picture's contained rectangle in a 16:9 view, as fractions of the view. */
export function containedIn16x9(natural: WindowSize | null): { left: number; top: number; width: number; height: number } {
  if (!natural || !(natural.w > 0) || !(natural.h > 0)) return { left: 0, top: 0, width: 1, height: 1 };
  const ratio = natural.w / natural.h / (16 / 9);
  if (ratio > 1) return { left: 0, top: (1 - 1 / ratio) / 2, width: 1, height: 1 / ratio };
  return { left: (1 - ratio) / 2, top: 0, width: ratio, height: 1 };
}

/** The marks frame of a contained picture, as fractions of the 16:9 view. */
export function marksBoxInView(natural: WindowSize | null) {
  const pic = containedIn16x9(natural);
  const m = marksBoxIn(natural);
  return { left: pic.left + m.left * pic.width, top: pic.top + m.top * pic.height, width: m.width * pic.width, height: m.height * pic.height };
}
