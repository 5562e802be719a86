import type { ComponentType, ReactNode, Ref } from 'react';
import type { Favorites, PackageMeta } from '../document';
import type { ThemeName } from '../frame/prefs';

/** Any record of a list: the grid reads and writes it only through its columns. */
export type GridRow = object;

/** The editor's tabs, in the order the top bar shows them. */
export type EditorTab = 'show' | 'cues' | 'presets' | 'groups' | 'fixtures';

/** The entity word of a list tab; keys texts and titles of the bars. */
export type EntityLabel = 'FIXTURE' | 'PRESET' | 'GROUP' | 'CUE';

/** Text styles of a value in a cell; anything else is drawn as `val`. */
export type CellVariant = 'ch' | 'addr' | 'time' | 'big' | 'sub' | 'val';

/** One value in a cell. */
export interface TileField {
  col: string;
  variant?: CellVariant;
}

/** One cell of a row's tile, left to right. Width rules: grow, then span, then width. */
export interface TileCell<R extends GridRow = any> {
  key: string;
  label?: string;
  fields?: TileField[];
  render?: (row: R, index: number) => ReactNode;
  noDrag?: boolean;
  copy?: (source: R, target: R) => R;
  clear?: (target: R) => R;
  noPad?: boolean;
  center?: boolean;
  onClick?: (row: R, index: number) => void;
  previewWhole?: boolean;
  grow?: readonly [min: number, fraction: number];
  span?: readonly [min: number, max: number];
  width?: number;
}

/** What the grid hands the picker of the cell being edited. */
export interface PickerProps<R extends GridRow = any> {
  /** The stored row being edited (not the draft). */
  row: R;
  /** The in-cell editor's text. */
  draft: string;
  /** Normalised, compared with the stored value, stored when it differs; closes the edit. */
  commitValue: (value: string) => void;
  /** Stores the built row through the duplicate check, with no comparison; closes the edit. */
  applyRow: (build: (row: R) => R) => void;
  cancel: () => void;
  /** The row for the preview strip; null returns it to the stored row. */
  preview: (row: R | null) => void;
  /** The stored row with the text normalised and set into the edited column. */
  rowWith: (value: string) => R;
  favorites: Favorites;
  updateFavorites: (change: (favorites: Favorites) => Favorites) => void;
}

/** How the grid reads, writes, normalises, shows and picks one field of a row. */
export interface ColumnDef<R extends GridRow = any> {
  key: string;
  label: string;
  get: (row: R) => string;
  set?: (row: R, text: string) => R;
  normalize?: (text: string) => string;
  /** Why typed or picked text cannot be stored, or null; a refused text stores nothing and the stored value stays. */
  refuse?: (text: string) => string | null;
  picker?: ComponentType<PickerProps<R>>;
  pickerWidth?: number;
  multiline?: boolean;
  /** The keypad's decimal key types a point here, also where the keyboard layout gives it a comma. */
  decimalPoint?: boolean;
  mono?: boolean;
  uppercase?: boolean;
  hint?: string;
  renderView?: (row: R, index: number) => ReactNode;
  renderPreview?: (row: R, index: number) => ReactNode;
}

/** How a clashing row is found and how KEEP MINE is applied. */
export interface DuplicateRule<R extends GridRow = any> {
  find: (others: R[], row: R) => R | null | undefined;
  /**
   * What `find` gives for every row of `rows` but the one at `index`, from an
   * index of the list's keys: the grid asks this, when given, on each stored
   * row, so a long list is not read whole for one cell.
   */
  findAt?: (rows: readonly R[], index: number, row: R) => R | null | undefined;
  title: string;
  rule: string;
  label: (row: R) => string;
  keepMine?: (rows: R[], removed: R, kept: R) => void;
}

/** The answers of the duplicate-number question: EDIT NUMBER, KEEP IN SHOW, KEEP MINE. */
export type DuplicateAnswer = 'edit' | 'show' | 'mine';

/** Inputs of the tile grid. */
export interface TileGridProps<R extends GridRow = any> {
  rows: R[];
  columns: ColumnDef<R>[];
  layout: TileCell<R>[];
  visibleIndices: number[];
  onRowsChange: (rows: R[]) => void;
  selected: ReadonlySet<number>;
  onSelectedChange: (selected: Set<number>) => void;
  /** A colour of `styleTokens`. */
  accent: string;
  favorites: Favorites;
  updateFavorites: (change: (favorites: Favorites) => Favorites) => void;
  focusRow?: number | null;
  focusCol?: string;
  onFocusRowHandled?: () => void;
  dup?: DuplicateRule<R>;
  onEditEnd?: (index: number, col: string) => void;
  /** Told why a text was not stored (a column's `refuse`, a text longer than a field holds), to be shown to the user. */
  onRefuse?: (message: string) => void;
  /** Takes the grid's handle: only rows near the viewport are drawn, so a row is scrolled to through it. */
  handle?: Ref<TileGridHandle>;
}

export type TileGridRevealOptions = ScrollIntoViewOptions;

export interface TileGridHandle {
  /** Draws the row (by index) and scrolls it into view. */
  revealRow(index: number, options?: TileGridRevealOptions): void;
}

/** The field being edited. */
export interface EditTarget {
  row: number;
  col: string;
}

/** An edit held back by the duplicate question. */
export interface PendingDuplicate<R extends GridRow = any> {
  index: number;
  row: R;
  other: R;
  col: string;
}

/** What a grid drag carries: the row index and the cell key. */
export interface GridDragSource {
  row: number;
  cellKey: string;
}

/** A drag under way. */
export interface DragState<S = unknown, T = unknown> {
  source: S;
  x: number;
  y: number;
  dx: number;
  dy: number;
  w: number;
  h: number;
  /** Width on screen over layout width: the zoom of the containers. */
  scale: number;
  over: T | null;
}

export interface PressDragOptions<S = unknown, T = unknown> {
  canStart?: (source: S) => boolean;
  resolveTarget?: (element: Element | null, source: S) => T | null | undefined;
  onDrop?: (source: S, target: T) => void;
}

/** One sortable field of a list. */
export interface SortField<R = any> {
  key: string;
  label: string;
  get: (row: R) => string;
}

/** The current sort; null (none) is the document order. */
export interface SortSpec {
  key: string;
  dir: 1 | -1;
}
export type SortState = SortSpec;

export type KeyTone = 'plain' | 'danger' | 'accent';

/** One tab of the top bar. */
export interface ChromeTab {
  key: EditorTab;
  label: string;
  /** A colour of `styleTokens`. */
  accent: string;
  /** Decimal text; empty shows no count. */
  count: string;
}

/** What the top and bottom bars read, filled by the editor screen. */
export interface EditorChrome {
  title: string;
  dirty: boolean;
  savedAt: string | null;
  meta: PackageMeta;
  tabs: ChromeTab[];
  tab: EditorTab;
  onTab: (tab: EditorTab) => void;
  onNew: () => void;
  onOpen: () => void;
  onMerge: () => void;
  onImport: () => void;
  onHtml: () => void;
  onPrint: () => void;
  onSave: () => void;
  onSaveAs: () => void;
  canUndo: boolean;
  canRedo: boolean;
  onUndo: () => void;
  onRedo: () => void;
  theme: ThemeName;
  onToggleTheme: () => void;
  onHelp: () => void;
  signature: string;
  onWho: () => void;
  onHistory: () => void;
  onFeedback: () => void;
  onClose: () => void;
}
