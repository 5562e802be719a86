// The floating window in which a record's six photo slots are arranged, taken
// in, looked at closely and drawn on. It never writes the document: every
// change goes to the host as one FramesChange.
import { useCallback, useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState, type CSSProperties, type PointerEvent as ReactPointerEvent, type RefObject } from 'react';
import {
  PHOTO_SLOTS,
  SHEET_PHOTO_SLOTS,
  firstFreeSlot,
  hasStrokes,
  marksSlotsOf,
  movePhoto,
  photoCount,
  setSlotMarks,
  setSlotPhoto,
  type MarksSlot,
  type PhotoMarks,
  type PhotoRef,
  type PhotoSlot,
} from '../../document';
import { ChoiceDialog } from '../../grid';
import { failureText } from '../../frame/files/documentTexts';
import { pickImageFile, readClipboardPicture } from '../../frame/files/documentFiles';
import { registerPhotoDropTarget } from '../../frame/files/photoDrop';
import { uiPrefsStore } from '../../frame/prefs/uiPrefsStore';
import { isTextField } from '../../frame/keys';
import { documentStore } from '../../frame/store/documentStore';
import { shadowClass } from '../../styles/shadows';
import { TILE_PADDING, styleTokens as t } from '../../styles/tokens';
import { CropDialog } from '../intake/CropDialog';
import { usePanZoom } from '../intake/usePanZoom';
import { PhotoMarksOverlay } from '../PhotoMarksOverlay';
import { EmptySlotLabel, SlotCaption, SpareSlotOverlay } from '../photoLabels';
import type { PhotoTone } from '../photoTones';
import { photoFullUrl, photoThumbUrl } from '../photoUrls';
import { DragDemo, DragGhost, HintBar, usePressDrag } from '../../grid';
import { DrawRow } from './DrawRow';
import { framesPanelStyles as s } from './framesPanelStyles';
import { clampFramesPanelRect, defaultFramesPanelRect, dockedRect, marksBoxIn, marksBoxInView, widestFittingPanel } from './placement';
import { useDrawMode } from './useDrawMode';
import { useFramesIntake } from './useFramesIntake';

export interface FramesChange {
  photos: PhotoSlot[];
  photoMarks: MarksSlot[];
}

export interface FramesPanelProps {
  photos: readonly (PhotoRef | null | undefined)[];
  marks?: unknown;
  caption: string;
  onChange: (change: FramesChange) => void;
  onClose: () => void;
  tone?: PhotoTone;
}

const HINT_TEXT = 'HOLD A FRAME — OR PRESS {kbd} — AND DRAG IT ONTO ANOTHER CELL TO MOVE OR SWAP';
const ZOOM_TIP = 'Wheel / + − zoom · 0 reset · drag pan · Esc exit zoom';
const DRAW_TIP = 'Draw with the mouse · Shift — straight / 15° / circle · Cmd/Ctrl+Z undo · Esc done';

type Box = { left: number; top: number; width: number; height: number };
const pct = (b: Box): CSSProperties => ({
  position: 'absolute',
  left: `${b.left * 100}%`,
  top: `${b.top * 100}%`,
  width: `${b.width * 100}%`,
  height: `${b.height * 100}%`,
});

function firstFilled(photos: readonly unknown[]): number {
  for (let i = 0; i < PHOTO_SLOTS; i++) if (photos[i]) return i;
  return -1;
}

/**
 * The part of the panel's height that does not follow its width (title,
 * hint, tags, keys, lines), measured whenever the panel's size changes.
 */
function useFixedHeight(panelRef: RefObject<HTMLDivElement | null>, viewRef: RefObject<HTMLDivElement | null>) {
  const fixed = useRef<number | null>(null);
  const [, bump] = useReducer((n: number) => n + 1, 0);
  const measure = useCallback(() => {
    const panel = panelRef.current;
    const view = viewRef.current;
    const cell = panel?.querySelector('[data-qvn-frame]');
    if (!panel || !view || !cell) return;
    const h = (el: Element) => el.getBoundingClientRect().height;
    const next = h(panel) - h(view) - h(cell);
    if (fixed.current !== null && Math.abs(fixed.current - next) < 0.5) return;
    fixed.current = next;
    bump();
  }, [panelRef, viewRef]);
  useLayoutEffect(measure);
  useEffect(() => {
    const panel = panelRef.current;
    if (!panel || typeof ResizeObserver === 'undefined') return;
    const watch = new ResizeObserver(measure);
    watch.observe(panel);
    return () => watch.disconnect();
  }, [measure, panelRef]);
  return fixed;
}

function useWindowResize() {
  const [, bump] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    window.addEventListener('resize', bump);
    return () => window.removeEventListener('resize', bump);
  }, []);
}

export function FramesPanel({ photos: photosIn, marks, caption, onChange, onClose, tone = 'fixture' }: FramesPanelProps) {
  const record = useMemo(() => ({ photos: photosIn as PhotoSlot[], photoMarks: marks }), [photosIn, marks]);
  const photos = record.photos;
  const [selected, setSelected] = useState(() => Math.max(0, firstFilled(photos)));
  const [zoom, setZoom] = useState(false);
  const [natural, setNatural] = useState<{ w: number; h: number } | null>(null);
  const [sketch, setSketch] = useState(true);
  const [replays, setReplays] = useState(0);
  const viewRef = useRef<HTMLDivElement>(null);
  const frameRef = useRef<HTMLDivElement>(null);

  const stored = uiPrefsStore((st) => st.framesPanel);
  const hintDone = uiPrefsStore((st) => st.framesHintDone);
  const demoShown = uiPrefsStore((st) => st.framesDemoShown);
  useWindowResize();
  const panelRef = useRef<HTMLDivElement>(null);
  const fixed = useFixedHeight(panelRef, viewRef);
  const placed = stored ?? defaultFramesPanelRect();
  // Never wider than lets its keys and its corner show in the window.
  const rect = fixed.current === null ? placed : { ...placed, w: Math.min(placed.w, widestFittingPanel(fixed.current)) };

  const count = photoCount(photos);
  const selPhoto = photos[selected] ?? null;
  const selMarks: PhotoMarks | null = selPhoto ? (marksSlotsOf(record)[selected] ?? null) : null;
  const fullUrl = photoFullUrl(selPhoto);
  const first = firstFilled(photos);

  const live = useRef({ record, onChange, onClose, selected });
  live.current = { record, onChange, onClose, selected };
  const change = useCallback((next: { photos: PhotoSlot[]; photoMarks: unknown }) => {
    live.current.onChange({ photos: next.photos, photoMarks: marksSlotsOf(next) });
  }, []);

  const intake = useFramesIntake(
    useCallback(
      (slot: number, photo: PhotoRef) => {
        change(setSlotPhoto(live.current.record, slot, photo));
        setSelected(slot);
      },
      [change],
    ),
  );

  const draw = useDrawMode({
    marks: selMarks,
    hasPhoto: !!selPhoto,
    setMarks: (m) => change(setSlotMarks(live.current.record, live.current.selected, m)),
    setError: intake.setError,
    frame: frameRef,
    surface: viewRef,
  });

  const pz = usePanZoom(viewRef, { image: natural ?? { w: 16, h: 9 }, min: 'contain' });

  // Another slot or another picture: the zoom view and the learned size go.
  useEffect(() => {
    setZoom(false);
    setNatural(null);
  }, [selected, fullUrl]);

  const remeasure = pz.remeasure;
  useEffect(() => {
    remeasure();
  }, [rect.w, remeasure]);

  // The settled target: the given slot, else the first empty one, else the selected one.
  const targetFor = (given: number | null) => {
    if (given !== null) return given;
    const free = firstFreeSlot(live.current.record.photos);
    return free >= 0 ? free : live.current.selected;
  };

  useEffect(
    () =>
      registerPhotoDropTarget((paths) => {
        const path = paths[0];
        if (!path) return;
        void intake.fromFile(path, targetFor(null));
      }),
    // Renewed whenever the photos or the selection change.
    [photos, selected],
  );

  const waitingRef = useRef(intake.waiting);
  waitingRef.current = intake.waiting;
  useEffect(() => {
    const onPaste = (e: ClipboardEvent) => {
      if (waitingRef.current) return;
      const items = e.clipboardData ? Array.from(e.clipboardData.items) : [];
      const item = items.find((i) => i.kind === 'file' && i.type.startsWith('image/'));
      const file = item?.getAsFile();
      if (file) {
        e.preventDefault();
        void intake.begin(file, targetFor(null));
        return;
      }
      // WebKitGTK hands a paste no picture: the shell reads the clipboard's. Text
      // pasted into a focused field stays the field's.
      const types = e.clipboardData ? Array.from(e.clipboardData.types) : [];
      if (isTextField(document.activeElement) && types.includes('text/plain')) return;
      const slot = targetFor(null);
      void readClipboardPicture()
        .then((bytes) => {
          if (bytes && !waitingRef.current) void intake.begin(bytes, slot);
        })
        .catch((err: unknown) => intake.setError(failureText(err)));
    };
    window.addEventListener('paste', onPaste);
    return () => window.removeEventListener('paste', onPaste);
  }, []);

  const fromDialog = (given: number | null) => void intake.fromChoice(pickImageFile, targetFor(given));

  const drag = usePressDrag<number, number>({
    canStart: (slot) => !draw.on && !!live.current.record.photos[slot],
    resolveTarget: (el, source) => {
      const cell = el?.closest?.('[data-qvn-frame]');
      const slot = cell ? Number(cell.getAttribute('data-qvn-frame')) : NaN;
      return Number.isInteger(slot) && slot !== source ? slot : null;
    },
    onDrop: (from, to) => {
      const rec = live.current.record;
      const next = movePhoto(rec, from, to);
      if (next.photos === rec.photos) return;
      change(next);
      setSelected(to);
    },
  });

  const keyState = useRef({ draw, zoom, pz, intake, selected });
  keyState.current = { draw, zoom, pz, intake, selected };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const k = keyState.current;
      if (k.intake.waiting || k.draw.clearOpen) return;
      // A field being typed in keeps its own keys.
      if (isTextField(e.target)) return;
      if (e.ctrlKey || e.metaKey || e.altKey) return;
      if (k.draw.on) {
        if (e.key === 'Escape') k.draw.done();
        return;
      }
      if (k.zoom) {
        if (e.key === 'Escape') setZoom(false);
        else if (e.key === '+' || e.key === '=') k.pz.zoomBy(1.25);
        else if (e.key === '-') k.pz.zoomBy(0.8);
        else if (e.key === '0') k.pz.reset();
        return;
      }
      if (e.key === 'Escape') live.current.onClose();
      else if (e.key === 'ArrowLeft') setSelected((n) => Math.max(0, n - 1));
      else if (e.key === 'ArrowRight') setSelected((n) => Math.min(PHOTO_SLOTS - 1, n + 1));
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  // Moving by the title row and resizing by the corner: the clamped rectangle is stored at every move.
  const startPlace = (e: ReactPointerEvent, mode: 'move' | 'resize') => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    const start = { px: e.clientX, py: e.clientY, ...rect };
    const move = (ev: PointerEvent) => {
      const dx = ev.clientX - start.px;
      const dy = ev.clientY - start.py;
      const widest = fixed.current === null ? Infinity : widestFittingPanel(fixed.current, start.y);
      const next = mode === 'move' ? { x: start.x + dx, y: start.y + dy, w: start.w } : { x: start.x, y: start.y, w: Math.min(start.w + dx, widest) };
      uiPrefsStore.getState().setFramesPanel(clampFramesPanelRect(next));
    };
    const up = () => {
      window.removeEventListener('pointermove', move);
      window.removeEventListener('pointerup', up);
    };
    window.addEventListener('pointermove', move);
    window.addEventListener('pointerup', up);
  };

  const dock = (side: 'left' | 'right') => uiPrefsStore.getState().setFramesPanel(dockedRect(rect, side));

  const showMarks = draw.on || sketch;
  const zoomed = zoom && !!natural && !draw.on;
  const viewCursor = draw.on ? 'crosshair' : zoomed ? (pz.dragging ? 'grabbing' : 'grab') : selPhoto ? 'zoom-in' : 'default';
  const viewTip = draw.on ? DRAW_TIP : zoomed ? ZOOM_TIP : selPhoto ? 'Click — zoom' : undefined;

  // Draw mode listens on the view itself (useDrawMode).
  const viewHandlers = draw.on
    ? {}
    : zoomed
      ? { onPointerDown: pz.onPointerDown, onPointerMove: pz.onPointerMove, onPointerUp: pz.onPointerUp, onPointerCancel: pz.onPointerUp }
      : {};

  const marksLayer = (box: Box, withLive: boolean) => (
    <div ref={frameRef} className="qvn-frames-marks" style={{ ...pct(box), pointerEvents: 'none' }}>
      {showMarks && <PhotoMarksOverlay marks={selMarks} live={withLive ? draw.live : null} />}
    </div>
  );

  const largeView = (
    <div
      ref={viewRef}
      className="qvn-frames-view"
      title={viewTip}
      style={{ ...s.view, cursor: viewCursor, boxShadow: draw.on ? `inset 0 0 0 1px ${draw.color}` : undefined }}
      onClick={() => {
        if (selPhoto && !draw.on && !zoom) setZoom(true);
      }}
      {...viewHandlers}
    >
      {!selPhoto || !fullUrl ? (
        <div style={s.viewEmpty}>
          <span style={s.emptyWord}>{`${selected < SHEET_PHOTO_SLOTS ? 'SHEET' : 'SPARE'} ${selected + 1}`}</span>
          <span style={s.emptyHow}>file dialog · drag&amp;drop · Cmd/Ctrl+V</span>
        </div>
      ) : zoomed && pz.t ? (
        <div
          style={{
            position: 'absolute',
            left: 0,
            top: 0,
            width: natural!.w,
            height: natural!.h,
            transformOrigin: '0 0',
            transform: `translate(${pz.t.ox}px, ${pz.t.oy}px) scale(${pz.t.s})`,
          }}
        >
          <img src={fullUrl} alt="" draggable={false} style={{ width: '100%', height: '100%', display: 'block', userSelect: 'none' }} />
          {marksLayer(marksBoxIn(natural), false)}
        </div>
      ) : (
        <>
          <img
            src={fullUrl}
            alt=""
            draggable={false}
            className="qvn-frames-picture"
            style={s.picture}
            onLoad={(e) => {
              const img = e.currentTarget;
              if (img.naturalWidth > 0 && img.naturalHeight > 0) setNatural({ w: img.naturalWidth, h: img.naturalHeight });
            }}
          />
          {marksLayer(marksBoxInView(natural), draw.on)}
        </>
      )}
      {selPhoto && !draw.on && <SpareSlotOverlay slot={selected} tone={tone} />}
    </div>
  );

  const cell = (slot: number) => {
    const photo = photos[slot] ?? null;
    const url = photoThumbUrl(photo);
    const isOver = drag.drag?.over === slot;
    const dim = (drag.drag && drag.drag.source !== slot && !isOver) || (draw.on && slot !== selected);
    return (
      <div
        key={slot}
        data-qvn-frame={slot}
        title={`${slot < SHEET_PHOTO_SLOTS ? 'Sheet' : 'Spare'} ${slot + 1}`}
        style={{
          ...s.cell,
          borderColor: slot === selected || isOver ? t.accTx : t.line2,
          boxShadow: isOver ? `0 0 0 2px ${t.accTx}` : undefined,
          background: isOver ? t.accDim : t.bg2,
          opacity: dim ? (draw.on ? 0.4 : 0.55) : 1,
          cursor: draw.on && slot !== selected ? 'default' : 'pointer',
        }}
        onPointerDown={(e) => {
          if (!draw.on && photo) drag.beginPress(e, slot, e.currentTarget);
        }}
        onClick={() => {
          if (draw.on || drag.eatClick()) return;
          setSelected(slot);
        }}
      >
        {photo ? (
          <>
            {url && <img src={url} alt="" draggable={false} style={s.thumb} />}
            <PhotoMarksOverlay marks={marksSlotsOf(record)[slot]} />
            <SlotCaption slot={slot} tone={tone} />
          </>
        ) : (
          <EmptySlotLabel slot={slot} tone={tone} />
        )}
      </div>
    );
  };

  const ghostTarget = drag.drag?.over ?? null;
  const ghostLabel = ghostTarget === null ? null : photos[ghostTarget] ? `SWAP ${ghostTarget + 1}` : `→ ${ghostTarget + 1}`;
  const ghostSource = drag.drag ? (drag.drag.source as number) : -1;

  const keyStyle = (enabled: boolean, color: string = t.tx): CSSProperties => ({ ...s.key, color: enabled ? color : t.tl, cursor: enabled ? 'pointer' : 'default' });
  const full = count >= PHOTO_SLOTS;

  return (
    <div
      ref={panelRef}
      className={`qvn-frames-panel ${shadowClass('panel', { radius: t.r })}`}
      role="dialog"
      aria-label={`${caption || 'FRAMES'} · FRAMES`}
      style={{ ...s.panel, left: rect.x, top: rect.y, width: rect.w }}
      onClick={(e) => e.stopPropagation()}
    >
      <div className="qvn-frames-title" style={s.titleRow} title="Drag to move" onPointerDown={(e) => {
        if ((e.target as Element).closest('button')) return;
        startPlace(e, 'move');
      }}>
        <span style={s.title}>{`${(caption || 'FRAMES').toUpperCase()} · FRAMES`}</span>
        <button type="button" className="qvn-key" style={s.square} title="Dock left" onClick={() => dock('left')}>
          ◧
        </button>
        <button type="button" className="qvn-key" style={s.square} title="Dock right" onClick={() => dock('right')}>
          ◨
        </button>
        <button type="button" className="qvn-key" style={s.square} title="Close (Esc)" onClick={onClose}>
          ✕
        </button>
      </div>
      {largeView}
      {!hintDone && (
        <HintBar
          accent={t.accTx}
          text={HINT_TEXT}
          kbd="ALT"
          padLeft={TILE_PADDING}
          onShowMe={() => setReplays((n) => n + 1)}
          onClose={() => uiPrefsStore.getState().finishFramesHint()}
        />
      )}
      {!hintDone && first >= 0 && (!demoShown || replays > 0) && (
        <DragDemo
          key={replays}
          from={`[data-qvn-frame="${first}"]`}
          to={`[data-qvn-frame="${first === 0 ? 1 : 0}"]`}
          onDone={(ok) => {
            if (ok) uiPrefsStore.getState().markFramesDemoShown();
            setReplays(0);
          }}
        />
      )}
      <div style={s.strip}>
        <div style={s.group}>
          <span style={s.tag}>SHEET</span>
          <div style={s.cells}>{[0, 1, 2].map(cell)}</div>
        </div>
        <div style={{ ...s.group, ...s.spareGroup }}>
          <span style={s.tag}>SPARE</span>
          <div style={s.cells}>{[3, 4, 5].map(cell)}</div>
        </div>
      </div>
      {draw.on ? (
        <DrawRow draw={draw} marks={selMarks} onUndo={() => documentStore.getState().undo()} />
      ) : (
        <div className="qvn-frames-row" style={s.row}>
          <button type="button" className="qvn-key" style={keyStyle(!full)} disabled={full} title="Add to the first empty cell" onClick={() => fromDialog(selPhoto ? null : selected)}>
            + ADD
          </button>
          <button type="button" className="qvn-key" style={keyStyle(!!selPhoto)} disabled={!selPhoto} onClick={() => fromDialog(selected)}>
            REPLACE
          </button>
          <button
            type="button"
            className="qvn-key"
            style={keyStyle(!!selPhoto, t.cancelTx)}
            disabled={!selPhoto}
            onClick={() => change(setSlotPhoto(record, selected, null))}
          >
            DELETE
          </button>
          <button
            type="button"
            className="qvn-key"
            style={keyStyle(!!selPhoto)}
            disabled={!selPhoto}
            title="Draw on the frame with the mouse"
            onClick={() => {
              setZoom(false);
              setSketch(true);
              draw.enter();
            }}
          >
            DRAW
          </button>
          {hasStrokes(selMarks) && (
            <button
              type="button"
              className="qvn-key"
              style={{ ...s.key, color: sketch ? t.tx : t.tl }}
              title={sketch ? 'Hide the sketch' : 'Show the sketch'}
              onClick={() => setSketch((v) => !v)}
            >
              SKETCH
            </button>
          )}
          <span style={s.rowSpace} />
          {zoom ? (
            <span style={s.rowEnd}>
              <button type="button" className="qvn-key" style={s.key} title="Zoom out (−)" onClick={() => pz.zoomBy(0.8)}>
                −
              </button>
              <button type="button" className="qvn-key" style={keyStyle(!pz.isAtMin)} disabled={pz.isAtMin} title="Fit (0)" onClick={() => pz.reset()}>
                0
              </button>
              <button type="button" className="qvn-key" style={s.key} title="Zoom in (+)" onClick={() => pz.zoomBy(1.25)}>
                +
              </button>
              <button type="button" className="qvn-key" style={s.key} title="Exit zoom (Esc)" onClick={() => setZoom(false)}>
                ZOOM OFF
              </button>
            </span>
          ) : (
            <span className="qvn-frames-count" style={{ ...s.count, marginLeft: 'auto' }}>{`${count} / ${PHOTO_SLOTS}`}</span>
          )}
        </div>
      )}
      {intake.error && (
        <div key={intake.errorId} className="qvn-frames-error" role="alert" style={s.error}>
          {intake.error}
        </div>
      )}
      {intake.busy && (
        <div className="qvn-frames-busy" style={s.busy}>
          PROCESSING…
        </div>
      )}
      <div className="qvn-frames-resize" style={s.corner} title="Drag to resize" onPointerDown={(e) => startPlace(e, 'resize')} />
      {intake.waiting && (
        <CropDialog image={intake.waiting.picture} onApply={(r) => void intake.apply(r)} onCancel={intake.cancel} />
      )}
      {draw.clearOpen && (
        <ChoiceDialog
          head="CLEAR THE SKETCH?"
          choices={[
            { label: 'CANCEL', onPick: draw.closeClear },
            {
              label: 'CLEAR',
              hint: 'undo brings them back',
              tone: 'cancel',
              onPick: () => {
                draw.closeClear();
                change(setSlotMarks(live.current.record, live.current.selected, null));
              },
            },
          ]}
        />
      )}
      {drag.drag && ghostSource >= 0 && (
        <DragGhost drag={drag.drag} label={ghostLabel} tint={t.accTx}>
          <div style={{ ...s.cell, width: '100%', height: '100%', borderColor: t.accTx, boxShadow: '0 10px 26px rgba(0,0,0,0.6)', opacity: 0.92 }}>
            {photoThumbUrl(photos[ghostSource]) && <img src={photoThumbUrl(photos[ghostSource])!} alt="" style={s.thumb} />}
            <PhotoMarksOverlay marks={marksSlotsOf(record)[ghostSource]} />
          </div>
        </DragGhost>
      )}
    </div>
  );
}
