import type { CSSProperties } from 'react';

// Every colour is a reference to a stylesheet variable, never a colour: a style
// built from these follows the theme switch without being rebuilt.
export const styleTokens = {
  bg0: 'var(--bg0)',
  bg1: 'var(--bg1)',
  bg2: 'var(--bg2)',
  line: 'var(--line)',
  line2: 'var(--line2)',
  tx: 'var(--tx)',
  tm: 'var(--tm)',
  tl: 'var(--tl)',
  keyTx: 'var(--key-tx)',
  accDim: 'var(--acc-dim)',
  accTx: 'var(--acc-tx)',
  accBorder: 'var(--acc-border)',
  editBg: 'var(--edit-bg)',
  editBorder: 'var(--edit-border)',
  editTx: 'var(--edit-tx)',
  cueBg: 'var(--cue-bg)',
  cueBorder: 'var(--cue-border)',
  cueTx: 'var(--cue-tx)',
  presetBg: 'var(--preset-bg)',
  presetBorder: 'var(--preset-border)',
  presetTx: 'var(--preset-tx)',
  groupBg: 'var(--group-bg)',
  groupBorder: 'var(--group-border)',
  groupTx: 'var(--group-tx)',
  warnBg: 'var(--warn-bg)',
  warnBorder: 'var(--warn-border)',
  warnTx: 'var(--warn-tx)',
  cmdTx: 'var(--cmd-tx)',
  hiTx: 'var(--hi-tx)',
  cancelBg: 'var(--cancel-bg)',
  cancelTx: 'var(--cancel-tx)',
  tileBg: 'var(--tile-bg)',
  tileCell: 'var(--tile-cell)',
  tileHair: 'var(--tile-hair)',
  /** Corner radius of cards, boxes and fields. */
  r: 6,
  /** Corner radius of keys. */
  rBtn: 6,
  /** Corner radius of photo previews. */
  rPhoto: 10,
  /** Height of the large keys. */
  btnH: 44,
} as const;

export type StyleTokens = typeof styleTokens;

export const uiFontStack = "'Saira Condensed', 'Sofia Sans Condensed', 'Arial Narrow', system-ui, sans-serif";
export const monoFontStack = "ui-monospace, 'SF Mono', 'Cascadia Mono', Consolas, monospace";

export const ghostTextStyle: CSSProperties = {
  fontSize: 12,
  fontWeight: 300,
  lineHeight: 1.15,
  letterSpacing: '0.04em',
  color: styleTokens.tl,
};

export const metaTextStyle: CSSProperties = {
  fontSize: 13,
  fontWeight: 300,
  lineHeight: 17 / 13,
  letterSpacing: '0.031em',
  color: styleTokens.tm,
};

// Tile colours that have no token of their own (the muted tile text) live here.
export const tileColors = {
  bg: 'var(--tile-bg)',
  cell: 'var(--tile-cell)',
  hair: 'var(--tile-hair)',
  mut: 'var(--tile-mut)',
} as const;

/** Laid over a key's own style to mark the confirming choice. */
export const primaryButtonStyle: CSSProperties = {
  borderColor: styleTokens.tm,
  color: styleTokens.tx,
};

/**
 * The strip at the window's bottom that the error or notice line takes while
 * one is shown (0 otherwise): screens and popups with keys end above it, so the
 * line covers nothing that can be pressed.
 */
export const MESSAGE_ROOM = 'var(--qvn-message-room, 0px)';
export const MESSAGE_ROOM_VAR = '--qvn-message-room';

/** The picker card's corner radius and border; its head and footer round their own corners to fit inside (PickerPopup.tsx). */
export const PICKER_CARD_RADIUS = 10;
export const PICKER_CARD_BORDER = 1;
/** The radius of what rounds its own corners inside the card's border. */
export const PICKER_CARD_INNER_RADIUS = PICKER_CARD_RADIUS - PICKER_CARD_BORDER;

export const TILE_PADDING = 5;
export const TILE_GAP = 5;
export const TILE_MARGIN = 2;
export const TILE_HEIGHT = 72;
/** A 16:9 photo as tall as the tile's inside. */
export const PHOTO_COLUMN_WIDTH = Math.round(((TILE_HEIGHT - 2 * TILE_PADDING) * 16) / 9);
