import { primaryButtonStyle, styleTokens as t } from '../../styles/tokens';
import { PopupFrame } from '../popup/PopupFrame';
import { TopLayer } from '../popup/TopLayer';
import { popupStyles as s } from '../popup/popupStyles';
import { usePopupZoom } from '../popup/usePopupZoom';
import type { DuplicateAnswer } from '../types';

export const DUPLICATE_NOTE =
  ' KEEP MINE puts your row in place of the one in the show — that row and its photos are gone. KEEP IN SHOW drops your edit.';

export interface DuplicateNumberDialogProps {
  title: string;
  rule: string;
  mine: string;
  theirs: string;
  onAnswer: (answer: DuplicateAnswer) => void;
}

/**
 * The question when an edited row would take the number of another row. Closing counts as EDIT NUMBER.
 * The grid asks it from inside the zoomed table, so it is drawn on the top level.
 */
export function DuplicateNumberDialog({ title, rule, mine, theirs, onAnswer }: DuplicateNumberDialogProps) {
  const { zoom, tools } = usePopupZoom();
  const footer = (
    <>
      <button type="button" className="qvn-key" autoFocus style={{ ...s.key, ...primaryButtonStyle }} onClick={() => onAnswer('edit')}>
        EDIT NUMBER
      </button>
      <button type="button" className="qvn-key" style={s.key} onClick={() => onAnswer('show')}>
        KEEP IN SHOW
      </button>
      <button type="button" className="qvn-key" style={{ ...s.key, color: t.cancelTx }} onClick={() => onAnswer('mine')}>
        KEEP MINE
      </button>
    </>
  );
  return (
    <TopLayer>
      <PopupFrame title={title} width={560} tools={tools} zoom={zoom} footer={footer} onClose={() => onAnswer('edit')}>
        <p style={s.text}>
          MINE: {mine}
          <br />
          IN THE SHOW: {theirs}
        </p>
        <p style={s.note}>
          {rule}
          {DUPLICATE_NOTE}
        </p>
      </PopupFrame>
    </TopLayer>
  );
}
