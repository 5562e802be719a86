// A list's first tile drawn ahead, out of sight, before its tab is first
// opened: the web view then has the tile's fonts, styles and the grid's
// pictures (tilePictures.ts) when the tab draws its first rows.
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { canDraw } from '../../styles/shadows';
import { tileGridTemplate } from '../layout/tileLayout';
import type { ColumnDef, GridRow, TileCell } from '../types';
import { createDraftStore } from './draftStore';
import { tileShadowsAhead } from './tilePictures';
import { TileRow, type RowHandlers } from './TileRow';

export interface TileAhead {
  row: GridRow;
  layout: TileCell[];
  columns: ColumnDef[];
  accent: string;
}

const none = () => undefined;
const handlers: RowHandlers<GridRow> = {
  numberClick: none,
  fieldClick: none,
  cellClick: none,
  cellPress: none,
  editorKey: none,
  editorBlur: none,
  refuse: none,
  editorRef: { current: null },
  draft: createDraftStore(),
  tileRef: none,
};

const done = new Set<string>();

/** Whether the tile of a grid of `layout` is laid out ahead already (or need not be, in a page that does not draw). */
export function tileMadeAhead(layout: readonly TileCell[]): boolean {
  return done.has(tileGridTemplate(layout)) || !canDraw();
}

/**
 * Lays out the tile of `row` as a grid of `layout` would draw it, inside `box`
 * (a shown block as wide as the grid will be), and takes it away again within
 * the call: nothing of it is painted. Once per column template; not in a page
 * that does not draw.
 */
export function makeTileAhead(box: HTMLElement, { row, layout, columns, accent }: TileAhead): void {
  if (tileMadeAhead(layout)) return;
  const template = tileGridTemplate(layout);
  done.add(template);
  const holder = document.createElement('div');
  holder.setAttribute('aria-hidden', 'true');
  holder.style.cssText = 'height:0;overflow:hidden;visibility:hidden;pointer-events:none';
  box.appendChild(holder);
  const root = createRoot(holder);
  try {
    flushSync(() =>
      root.render(
        <TileRow
          row={row}
          index={0}
          layout={layout}
          columns={columns}
          template={template}
          accent={accent}
          selected={false}
          editCol={null}
          dragKey={null}
          dragOver={false}
          dragTint={null}
          dragClears={false}
          handlers={handlers}
        />,
      ),
    );
    const tile = holder.firstElementChild;
    if (tile instanceof HTMLElement) tileShadowsAhead(template, tile);
  } finally {
    root.unmount();
    holder.remove();
  }
}
