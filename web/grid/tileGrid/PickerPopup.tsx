import { useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode, type RefObject } from 'react';
import { useStore } from 'zustand';
import type { Favorites } from '../../document';
import { uiPrefsStore } from '../../frame/prefs';
import { shadowClass } from '../../styles/shadows';
import { keepWholeShadows } from '../../styles/wholeShadows';
import { MESSAGE_ROOM, monoFontStack, PICKER_CARD_BORDER, PICKER_CARD_INNER_RADIUS, PICKER_CARD_RADIUS, styleTokens as t, tileColors } from '../../styles/tokens';
import { LAYERS } from '../../styles/layers';
import { TopLayer } from '../popup/TopLayer';
import { tileTextStyle } from '../layout/tileLayout';
import type { ColumnDef, GridRow, PickerProps, TileCell } from '../types';
import { isCut } from './CellContent';
import { useDraft, type DraftStore } from './draftStore';
import { columnOf } from './gridLogic';

export const PREVIEW_ZOOM = 2.2;
export const PICKER_WIDTH = 400;

const headKey: CSSProperties = {
  width: 28,
  height: 28,
  marginRight: 6,
  padding: 0,
  background: t.bg2,
  color: t.tm,
  border: `1px solid ${t.line}`,
  borderRadius: t.rBtn,
  fontSize: 14,
  fontFamily: 'inherit',
  flex: '0 0 auto',
};

/** Presses on these keep their own focus; any other press in the card keeps the editor's. */
const isTextField = (el: EventTarget | null) => el instanceof Element && !!el.closest('input, textarea, select, [contenteditable="true"]');

/** The preview strip's cell: the edited field, or every field of a whole cell. */
function PreviewCell<R extends GridRow>({
  layout,
  columns,
  col,
  row,
  index,
}: {
  layout: TileCell<R>[];
  columns: ColumnDef<R>[];
  col: ColumnDef<R>;
  row: R;
  index: number;
}) {
  const cell = layout.find((c) => c.fields?.some((f) => f.col === col.key)) ?? layout[0];
  const whole = !!cell?.previewWhole;
  const fields = whole ? cell.fields ?? [] : (cell?.fields ?? []).filter((f) => f.col === col.key).slice(0, 1);
  const shown = fields.length > 0 ? fields : [{ col: col.key }];
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 4, overflow: 'hidden', alignItems: 'center', textAlign: 'center', zoom: PREVIEW_ZOOM }}>
      {shown.map((f, i) => {
        const c = columnOf(columns, f.col);
        if (!c) return null;
        const style: CSSProperties = {
          ...tileTextStyle(f.variant, t.accTx),
          lineHeight: whole ? 1 : 1.15,
          minHeight: undefined,
          marginTop: i > 0 && !whole ? 3 : undefined,
          overflowWrap: 'anywhere',
          // No wider than the strip: a view that cannot wrap shrinks and cuts its own text.
          maxWidth: '100%',
        };
        if (f.variant !== 'sub') style.color = t.accTx;
        if (whole && f.variant === 'addr') Object.assign(style, { fontSize: 18, marginTop: 0 });
        if (c.mono) style.fontFamily = monoFontStack;
        if (c.uppercase) style.textTransform = 'uppercase';
        const value = String(c.get(row) ?? '');
        let content: ReactNode;
        if (c.renderPreview) content = c.renderPreview(row, index);
        else if (c.renderView) content = c.renderView(row, index);
        else if (value !== '') content = value;
        else content = <span style={{ color: t.tl }}>—</span>;
        return (
          <div key={`${f.col}:${i}`} style={style}>
            {content}
          </div>
        );
      })}
    </div>
  );
}

export interface PickerPopupProps<R extends GridRow> {
  col: ColumnDef<R>;
  layout: TileCell<R>[];
  columns: ColumnDef<R>[];
  row: R;
  index: number;
  draft: DraftStore;
  favorites: Favorites;
  updateFavorites: (change: (favorites: Favorites) => Favorites) => void;
  cardRef: RefObject<HTMLDivElement | null>;
  commitValue: (value: string) => void;
  applyRow: (build: (row: R) => R) => void;
  cancel: () => void;
  rowWith: (value: string) => R;
  /** Called once the picker is shown, its own effects run. */
  onShown?: () => void;
}

/**
 * Clips the card to its rounded corners only while something in it overflows
 * (a low window at a large zoom). A rounded clip makes the software painter
 * mask every draw inside the card on every repaint; otherwise nothing reaches
 * the corners, as the head and the footer round their own. Set on the element
 * itself, so a change shows in the frame that caused it.
 */
function useClipWhenOverflowing(ref: RefObject<HTMLDivElement | null>): void {
  useLayoutEffect(() => {
    const card = ref.current;
    if (!card) return;
    if (typeof ResizeObserver === 'undefined') {
      card.style.overflow = 'hidden';
      return;
    }
    // The card, its parts, and the picker inside its scrolling body.
    const parts = () => [card, ...Array.from(card.children), ...Array.from(card.querySelector('.qvn-picker-body')?.children ?? [])];
    const check = () => {
      card.style.overflow = parts().some(isCut) ? 'hidden' : '';
    };
    check();
    const watch = new ResizeObserver(check);
    for (const e of parts()) watch.observe(e);
    return () => watch.disconnect();
  }, [ref]);
}

/**
 * The card's keys paint their shadows as one picture each: the card is
 * repainted on every key typed into it, and the eight pieces of each key's
 * border-image were a good part of that. The box around the card is watched,
 * as its move by the head shifts the keys on the window.
 */
function useWholeKeyShadows(ref: RefObject<HTMLDivElement | null>): void {
  useLayoutEffect(() => {
    const box = ref.current?.parentElement;
    return box ? keepWholeShadows(box) : undefined;
  }, [ref]);
}

/**
 * The popup of a picker column. Drawn anew for every edited field, so its
 * offset and preview start fresh; it marks a popup open for as long as it is shown.
 */
export function PickerPopup<R extends GridRow>(p: PickerPopupProps<R>) {
  const draft = useDraft(p.draft);
  const zoom = useStore(uiPrefsStore, (s) => s.popupZoom);
  const [offset, setOffset] = useState({ x: 0, y: 0 });
  const [preview, setPreview] = useState<R | null>(null);
  const latest = useRef(p);
  latest.current = p;
  useClipWhenOverflowing(p.cardRef);
  useWholeKeyShadows(p.cardRef);

  // After the picker's own effects (a child's run first), so window listeners it adds there come before the grid's last one.
  useEffect(() => latest.current.onShown?.(), []);

  useEffect(() => {
    uiPrefsStore.getState().setPopupOpen(true);
    return () => uiPrefsStore.getState().setPopupOpen(false);
  }, []);

  // From the commit that shows the popup, so an Escape typed right after the key that opened it closes it.
  useLayoutEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      latest.current.cancel();
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);

  const startMove = (e: React.PointerEvent) => {
    // No preventDefault here: that would drop the mouse press whose default the card suppresses to keep the focus.
    if (e.button !== 0 || (e.target instanceof Element && e.target.closest('button'))) return;
    const x0 = e.clientX;
    const y0 = e.clientY;
    const from = offset;
    const onMove = (m: PointerEvent) => setOffset({ x: from.x + m.clientX - x0, y: from.y + m.clientY - y0 });
    const onUp = () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
  };

  // Stable for the popup's life, so a picker's effects do not rerun as the draft changes.
  const actions = useMemo(
    () => ({
      commitValue: (v: string) => latest.current.commitValue(v),
      applyRow: (b: (row: R) => R) => latest.current.applyRow(b),
      cancel: () => latest.current.cancel(),
      preview: (row: R | null) => setPreview(() => row),
      rowWith: (v: string) => latest.current.rowWith(v),
      updateFavorites: (c: (f: Favorites) => Favorites) => latest.current.updateFavorites(c),
    }),
    [],
  );
  const Picker = p.col.picker;
  const props: PickerProps<R> = { ...actions, row: p.row, draft, favorites: p.favorites };
  const moved = offset.x !== 0 || offset.y !== 0;

  return (
    <TopLayer>
      <div
        className="qvn-picker-backdrop"
        // Its dim is the card box's own (effects.css: .qvn-picker-frame), not painted under the card.
        style={{ position: 'fixed', inset: 0, zIndex: LAYERS.pickerPopup, display: 'flex', justifyContent: 'center', alignItems: 'flex-start', paddingTop: '4vh' }}
        onMouseDown={(e) => {
          if (e.target === e.currentTarget) {
            e.preventDefault();
            latest.current.cancel();
          }
        }}
      >
        {/* The card's shadow and the dim, on the box around it: the card clips its corners. */}
        <div className={`qvn-picker-frame ${shadowClass('popup', { radius: 10, border: 0, zoom })}`} style={{ transform: `translate(${offset.x}px, ${offset.y}px)` }}>
          <div
            ref={p.cardRef}
            className="qvn-picker-card"
            role="dialog"
            aria-label={p.col.label}
            style={{
              width: p.col.pickerWidth ?? PICKER_WIDTH,
              // Above the error line too: a press meant for a key of the footer must reach it.
              maxHeight: `calc((92vh - ${MESSAGE_ROOM}) / ${zoom})`,
              maxWidth: `${94 / zoom}vw`,
              zoom,
              display: 'flex',
              flexDirection: 'column',
              background: t.bg1,
              border: `${PICKER_CARD_BORDER}px solid ${t.line2}`,
              borderRadius: PICKER_CARD_RADIUS,
              boxSizing: 'border-box',
            }}
            onMouseDown={(e) => {
              if (!isTextField(e.target)) e.preventDefault();
            }}
          >
            <div
              className="qvn-picker-head"
              title="Drag to move"
              style={{
                display: 'flex',
                alignItems: 'center',
                background: t.bg2,
                borderBottom: `1px solid ${t.line}`,
                borderRadius: `${PICKER_CARD_INNER_RADIUS}px ${PICKER_CARD_INNER_RADIUS}px 0 0`,
                padding: '10px 14px',
                cursor: 'move',
                flex: '0 0 auto',
              }}
              onPointerDown={startMove}
            >
              <span style={{ fontSize: 11, letterSpacing: '0.22em', color: t.tm, textTransform: 'uppercase' }}>{p.col.label}</span>
              <span style={{ flex: '1 1 auto' }} />
              <button type="button" className="qvn-key" style={headKey} title="Zoom out popup (Cmd/Ctrl −)" onClick={() => uiPrefsStore.getState().popupZoomOut()}>
                A−
              </button>
              <button type="button" className="qvn-key" style={headKey} title="Zoom in popup (Cmd/Ctrl +)" onClick={() => uiPrefsStore.getState().popupZoomIn()}>
                A+
              </button>
              {moved && (
                <button type="button" className="qvn-key" style={headKey} title="Recenter" onClick={() => setOffset({ x: 0, y: 0 })}>
                  ⊹
                </button>
              )}
              <button type="button" className="qvn-key" style={{ ...headKey, marginRight: 0, fontSize: 13 }} title="Cancel (Esc)" onClick={() => latest.current.cancel()}>
                ✕
              </button>
            </div>
            <div className="qvn-picker-preview" style={{ minHeight: 150, padding: 10, borderBottom: `1px solid ${t.line}`, background: t.bg0, display: 'flex', flex: '0 0 auto', boxSizing: 'border-box' }}>
              {/* Not clipped to its rounded corners (a mask on every repaint): the cell clips itself, within the padding. */}
              <div style={{ flex: '1 1 auto', background: tileColors.bg, borderRadius: 8, padding: 8, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
                <PreviewCell layout={p.layout} columns={p.columns} col={p.col} row={preview ?? p.row} index={p.index} />
              </div>
            </div>
            {/* A column, so that a picker's own body scrolls and its footer stays under it, not over it. */}
            <div className="qvn-picker-body" style={{ flex: '1 1 auto', minHeight: 0, overflow: 'auto', display: 'flex', flexDirection: 'column' }}>
              {Picker && <Picker {...props} />}
            </div>
          </div>
        </div>
      </div>
    </TopLayer>
  );
}
