import type { ReactNode } from 'react';
import { styleTokens as t } from '../styles/tokens';
import { pickerStyles as s } from './styles';

export interface PickerTone {
  tx: string;
  border: string;
}

export interface PickerFrameProps {
  valid: boolean;
  onApply: () => void;
  onCancel: () => void;
  onAddFav?: () => void;
  tone?: PickerTone;
  children?: ReactNode;
}

/** The picker's body over a footer of CANCEL, APPLY and, on a main view, ADD FAVORITE. */
export function PickerFrame({ valid, onApply, onCancel, onAddFav, tone, children }: PickerFrameProps) {
  const applyColor = valid ? (tone?.tx ?? t.accTx) : t.tl;
  return (
    <div style={s.frame} data-qvn-picker="">
      <div style={s.body}>{children}</div>
      <div style={s.footer} data-qvn-picker-footer="">
        <button type="button" className="qvn-key" style={{ ...s.fbtn, color: t.cancelTx }} onClick={onCancel}>
          CANCEL
        </button>
        <button
          type="button"
          className="qvn-key"
          title="Apply to the cell"
          disabled={!valid}
          style={{ ...s.fbtn, ...s.fbtnApply, ...(tone ? { borderColor: tone.border } : null), color: applyColor }}
          onClick={valid ? onApply : undefined}
        >
          APPLY
        </button>
        {onAddFav && (
          <button
            type="button"
            className="qvn-key"
            title="Add the current selection to favorites"
            style={{ ...s.fbtn, color: t.accTx }}
            onClick={onAddFav}
          >
            ADD FAVORITE
          </button>
        )}
      </div>
    </div>
  );
}
