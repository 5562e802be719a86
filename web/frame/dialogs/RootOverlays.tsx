import type { BusyStatus, Notice } from '../store/types';
import { documentStore } from '../store/documentStore';
import { busyCardHoldStore } from '../store/busyCardHold';
import { unsavedPromptStore } from '../store/unsavedPromptStore';
import { rootOverlayStyles as s } from './rootOverlayStyles';
import { UnsavedChangesDialog } from './UnsavedChangesDialog';
import { diskChangePromptStore } from '../store/diskChangePromptStore';
import { DiskChangedDialog } from './DiskChangedDialog';

/** Covers the window for the pointer while a long operation runs; keys still reach the page. */
export function BusyOverlay({ busy }: { busy: BusyStatus }) {
  const percent = Math.max(0, Math.min(100, busy.percent));
  // Held back (see busyCardHold.ts), it stays in place but is not drawn.
  const held = busyCardHoldStore((st) => st.holds > 0);
  return (
    <div className="qvn-busy" style={held ? s.heldBackdrop : s.backdrop}>
      <div className="qvn-busy-card" style={s.card}>
        <div className="qvn-busy-label" style={s.label}>
          {busy.label}
        </div>
        <div className="qvn-busy-track" style={s.track}>
          <div className="qvn-busy-fill" style={{ ...s.fill, width: `${percent}%` }} />
        </div>
        <div className="qvn-busy-percent" style={s.percent}>
          {`${busy.percent}%`}
        </div>
      </div>
    </div>
  );
}

export function ErrorBox({ text, onDismiss }: { text: string; onDismiss: () => void }) {
  return (
    <div className="qvn-error-box" role="alert" title="Click to dismiss" style={s.error} onClick={onDismiss}>
      {text}
    </div>
  );
}

export function NoticeBox({ notice, onDismiss }: { notice: Notice; onDismiss: () => void }) {
  return (
    <div className="qvn-notice-box" role="status" title="Click to dismiss" style={s.notice} onClick={onDismiss}>
      <div className="qvn-notice-title" style={s.noticeTitle}>
        {notice.title}
      </div>
      <div className="qvn-notice-text" style={s.noticeText}>
        {notice.text}
      </div>
    </div>
  );
}

/**
 * The layers the application root lays over every screen, bottom to top:
 * busy card, error box (or, without an error, the notice), and the
 * unsaved-changes question (or the one before a save over a changed file).
 */
export function RootOverlays() {
  const busy = documentStore((st) => st.busy);
  const error = documentStore((st) => st.error);
  const notice = documentStore((st) => st.notice);
  const hasFile = documentStore((st) => st.filePath !== null);
  const asking = unsavedPromptStore((st) => st.pending !== null);
  const changedFile = diskChangePromptStore((st) => (st.pending !== null ? st.fileName : null));
  return (
    <>
      {busy && <BusyOverlay busy={busy} />}
      {error !== null && <ErrorBox text={error} onDismiss={() => documentStore.getState().setError(null)} />}
      {error === null && notice && (
        <NoticeBox notice={notice} onDismiss={() => documentStore.getState().setNotice(null)} />
      )}
      {asking && <UnsavedChangesDialog hasFile={hasFile} />}
      {!asking && changedFile !== null && <DiskChangedDialog fileName={changedFile} />}
    </>
  );
}
