import { localDayText, type HistoryEntry, type PackageHistory } from '../../document';
import { styleTokens as t } from '../../styles/tokens';
import { PopupFrame } from '../popup/PopupFrame';
import { popupStyles as s } from '../popup/popupStyles';
import { usePopupZoom } from '../popup/usePopupZoom';
import { formatDate, revisionLabel } from '../texts';

export const HISTORY_NOTE =
  'Entries group per author and day — otherwise autosave would fill the log in minutes. The log travels inside the .tessary file.';

/** Who made an entry: the user, else the device, else "—". */
export function historyWho(entry: HistoryEntry): string {
  const user = (entry.by?.user ?? '').trim();
  if (user !== '') return user;
  const device = (entry.by?.device ?? '').trim();
  return device !== '' ? device : '—';
}

/** When: one date, or a range when the entry ends on another local day. */
export function historyWhen(entry: HistoryEntry): string {
  const at = formatDate(entry.at);
  if (localDayText(entry.until) === localDayText(entry.at)) return at;
  return `${at} — ${formatDate(entry.until)}`;
}

export interface HistoryDialogProps {
  history: PackageHistory;
  onClose: () => void;
}

export function HistoryDialog({ history, onClose }: HistoryDialogProps) {
  const { zoom, tools } = usePopupZoom();
  const entries = history?.entries ?? [];
  return (
    <PopupFrame title="HISTORY" width={600} tools={tools} zoom={zoom} onClose={onClose}>
      {entries.length === 0 ? (
        <div style={s.empty}>NO CHANGES RECORDED YET</div>
      ) : (
        <div>
          {entries.map((e, i) => (
            <div key={i} className="qvn-history-row" style={s.historyRow}>
              {e.revision == null ? (
                <span style={{ ...s.historyRevision, color: t.tm }}>draft</span>
              ) : (
                <span style={{ ...s.historyRevision, color: t.cueTx }}>{revisionLabel(e.revision)}</span>
              )}
              <span style={s.historyWho}>{historyWho(e)}</span>
              <span style={s.historyWhen}>{historyWhen(e)}</span>
              <span style={s.historyWhat}>{(e.sections ?? []).join(' · ')}</span>
            </div>
          ))}
        </div>
      )}
      <p style={s.note}>{HISTORY_NOTE}</p>
    </PopupFrame>
  );
}
