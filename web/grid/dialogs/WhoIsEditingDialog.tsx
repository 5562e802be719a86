import { useState } from 'react';
import type { Identity } from '../../frame/settings';
import { primaryButtonStyle, styleTokens as t } from '../../styles/tokens';
import { PopupFrame } from '../popup/PopupFrame';
import { popupStyles as s } from '../popup/popupStyles';
import { usePopupZoom } from '../popup/usePopupZoom';
import { LINE_MAX_CHARS } from '../texts';

export interface WhoIsEditingDialogProps {
  value: Identity;
  onSave: (identity: Identity) => void;
  onClose: () => void;
}

/** Edits the signature written into show files; the draft is taken once, when the popup opens. */
export function WhoIsEditingDialog({ value, onSave, onClose }: WhoIsEditingDialogProps) {
  const { zoom, tools } = usePopupZoom();
  const [draft, setDraft] = useState<Identity>(() => ({ user: value.user, device: value.device, recordName: value.recordName }));
  return (
    <PopupFrame title="WHO IS EDITING" width={600} tools={tools} zoom={zoom} onClose={onClose}>
      <form
        style={{ display: 'contents' }}
        // Enter in a field saves nothing; only SAVE does.
        onSubmit={(e) => e.preventDefault()}
      >
        <label style={s.fieldLabel} htmlFor="qvn-who-user">
          YOUR NAME
        </label>
        <input
          id="qvn-who-user"
          autoFocus
          style={s.input}
          placeholder="e.g. DROBNIC"
          maxLength={LINE_MAX_CHARS}
          value={draft.user}
          onChange={(e) => setDraft({ ...draft, user: e.target.value })}
        />
        <label style={s.fieldLabel} htmlFor="qvn-who-device">
          THIS COMPUTER
        </label>
        <input
          id="qvn-who-device"
          style={s.input}
          placeholder="e.g. Mac in the booth"
          maxLength={LINE_MAX_CHARS}
          value={draft.device}
          onChange={(e) => setDraft({ ...draft, device: e.target.value })}
        />
        <label style={s.checkLine}>
          <input type="checkbox" checked={draft.recordName} onChange={(e) => setDraft({ ...draft, recordName: e.target.checked })} />
          Write my name into show files
        </label>
        <p style={s.note}>
          This signature goes into every edit and travels to other people inside the .tessary file. Switch it off and only the computer name
          is written.
        </p>
        <div style={s.keyRow}>
          <button type="button" className="qvn-key" style={{ ...s.key, color: t.cancelTx }} onClick={onClose}>
            CANCEL
          </button>
          <button
            type="button"
            className="qvn-key"
            style={{ ...s.key, ...primaryButtonStyle }}
            onClick={() => {
              onSave(draft);
              onClose();
            }}
          >
            SAVE
          </button>
        </div>
      </form>
    </PopupFrame>
  );
}
