// One slot of the frames panel's strip: its thumbnail and marks, or its empty
// label; a press starts moving the photo, a click selects the slot.
import { SHEET_PHOTO_SLOTS, type MarksSlot, type PhotoSlot } from '../../document';
import type { PressDrag } from '../../grid';
import { styleTokens as t } from '../../styles/tokens';
import { PhotoMarksOverlay } from '../PhotoMarksOverlay';
import { EmptySlotLabel, SlotCaption } from '../photoLabels';
import type { PhotoTone } from '../photoTones';
import { photoThumbUrl } from '../photoUrls';
import { framesPanelStyles as s } from './framesPanelStyles';

export interface FrameCellProps {
  slot: number;
  photo: PhotoSlot | null;
  marks: MarksSlot | undefined;
  selected: boolean;
  drawing: boolean;
  drag: PressDrag<number, number>;
  onSelect: (slot: number) => void;
  tone: PhotoTone;
}

export function FrameCell({ slot, photo, marks, selected, drawing, drag, onSelect, tone }: FrameCellProps) {
  const url = photoThumbUrl(photo);
  const isOver = drag.drag?.over === slot;
  const dim = (drag.drag && drag.drag.source !== slot && !isOver) || (drawing && !selected);
  return (
    <div
      data-qvn-frame={slot}
      title={`${slot < SHEET_PHOTO_SLOTS ? 'Sheet' : 'Spare'} ${slot + 1}`}
      style={{
        ...s.cell,
        borderColor: selected || isOver ? t.accTx : t.line2,
        boxShadow: isOver ? `0 0 0 2px ${t.accTx}` : undefined,
        background: isOver ? t.accDim : t.bg2,
        opacity: dim ? (drawing ? 0.4 : 0.55) : 1,
        cursor: drawing && !selected ? 'default' : 'pointer',
      }}
      onPointerDown={(e) => {
        if (!drawing && photo) drag.beginPress(e, slot, e.currentTarget);
      }}
      onClick={() => {
        if (drawing || drag.eatClick()) return;
        onSelect(slot);
      }}
    >
      {photo ? (
        <>
          {url && <img src={url} alt="" draggable={false} style={s.thumb} />}
          <PhotoMarksOverlay marks={marks} />
          <SlotCaption slot={slot} tone={tone} />
        </>
      ) : (
        <EmptySlotLabel slot={slot} tone={tone} />
      )}
    </div>
  );
}
