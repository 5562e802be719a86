import { groupHitTexts, type GroupHit, type GroupHitAnswer } from '../../document';
import { primaryButtonStyle, styleTokens as t } from '../../styles/tokens';
import { PopupFrame } from '../popup/PopupFrame';
import { popupStyles as s } from '../popup/popupStyles';
import { usePopupZoom } from '../popup/usePopupZoom';

export interface GroupHitDialogProps {
  hit: GroupHit<{ number?: unknown; name?: unknown }>;
  /** Fixtures to be removed. */
  count: number;
  onAnswer: (answer: GroupHitAnswer | null) => void;
}

/** What happens to groups when fixtures in them are removed. Closing answers nothing. */
export function GroupHitDialog({ hit, count, onAnswer }: GroupHitDialogProps) {
  const { zoom, tools } = usePopupZoom();
  const q = groupHitTexts(hit);
  const footer = (
    <>
      <button type="button" className="qvn-key" style={s.key} onClick={() => onAnswer(null)}>
        CANCEL
      </button>
      <button type="button" className="qvn-key" autoFocus style={{ ...s.key, ...primaryButtonStyle }} onClick={() => onAnswer('keep')}>
        {q.keep}
      </button>
      <button type="button" className="qvn-key" style={{ ...s.key, color: t.cancelTx }} onClick={() => onAnswer('drop')}>
        {q.drop}
      </button>
    </>
  );
  return (
    <PopupFrame title={q.title.toUpperCase()} width={520} tools={tools} zoom={zoom} footer={footer} onClose={() => onAnswer(null)}>
      <p style={s.text}>
        {count === 1 ? 'The fixture' : `${count} fixtures`}
        {' will be removed. '}
        {q.text}
      </p>
    </PopupFrame>
  );
}
