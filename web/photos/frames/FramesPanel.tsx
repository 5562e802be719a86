// The floating window in which a record's six photo slots are arranged, taken
// in, looked at closely and drawn on. It never writes the document: every
// change goes to the host as one FramesChange.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  PHOTO_SLOTS,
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
import { ChoiceDialog, DragDemo, DragGhost, HintBar, usePressDrag } from '../../grid';
import { uiPrefsStore } from '../../frame/prefs/uiPrefsStore';
import { documentStore } from '../../frame/store/documentStore';
import { shadowClass } from '../../styles/shadows';
import { TILE_PADDING, styleTokens as t } from '../../styles/tokens';
import { CropDialog } from '../intake/CropDialog';
import { usePanZoom } from '../intake/usePanZoom';
import { PhotoMarksOverlay } from '../PhotoMarksOverlay';
import type { PhotoTone } from '../photoTones';
import { photoFullUrl, photoThumbUrl } from '../photoUrls';
import { DrawRow } from './DrawRow';
import { FrameCell } from './FrameCell';
import { FramesKeyRow } from './FramesKeyRow';
import { FramesView } from './FramesView';
import { framesPanelStyles as s } from './framesPanelStyles';
import { useDrawMode } from './useDrawMode';
import { useFramesIntake } from './useFramesIntake';
import { useFramesKeys } from './useFramesKeys';
import { useFramesSources } from './useFramesSources';
import { usePanelPlacement } from './usePanelPlacement';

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

function firstFilled(photos: readonly unknown[]): number {
  for (let i = 0; i < PHOTO_SLOTS; i++) if (photos[i]) return i;
  return -1;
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

  const hintDone = uiPrefsStore((st) => st.framesHintDone);
  const demoShown = uiPrefsStore((st) => st.framesDemoShown);
  const panelRef = useRef<HTMLDivElement>(null);
  const { rect, startPlace, dock } = usePanelPlacement(panelRef, viewRef);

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

  const fromDialog = useFramesSources(intake, live, photos, selected);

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

  useFramesKeys({ draw, zoom, pz, intake }, setZoom, setSelected, onClose);

  const showMarks = draw.on || sketch;

  const cell = (slot: number) => (
    <FrameCell
      key={slot}
      slot={slot}
      photo={photos[slot] ?? null}
      marks={marksSlotsOf(record)[slot]}
      selected={slot === selected}
      drawing={draw.on}
      drag={drag}
      onSelect={setSelected}
      tone={tone}
    />
  );

  const ghostTarget = drag.drag?.over ?? null;
  const ghostLabel = ghostTarget === null ? null : photos[ghostTarget] ? `SWAP ${ghostTarget + 1}` : `→ ${ghostTarget + 1}`;
  const ghostSource = drag.drag ? (drag.drag.source as number) : -1;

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
      <FramesView
        viewRef={viewRef}
        frameRef={frameRef}
        slot={selected}
        photo={selPhoto}
        url={fullUrl}
        marks={selMarks}
        showMarks={showMarks}
        draw={draw}
        zoom={zoom}
        onZoom={() => setZoom(true)}
        pz={pz}
        natural={natural}
        onNatural={setNatural}
        tone={tone}
      />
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
        <FramesKeyRow
          count={count}
          hasPhoto={!!selPhoto}
          hasSketch={hasStrokes(selMarks)}
          sketch={sketch}
          zoom={zoom}
          pz={pz}
          onAdd={() => fromDialog(selPhoto ? null : selected)}
          onReplace={() => fromDialog(selected)}
          onDelete={() => change(setSlotPhoto(record, selected, null))}
          onDraw={() => {
            setZoom(false);
            setSketch(true);
            draw.enter();
          }}
          onSketch={() => setSketch((v) => !v)}
          onZoomOff={() => setZoom(false)}
        />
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
