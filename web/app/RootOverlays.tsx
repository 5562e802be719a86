import { useLayoutEffect, useRef, type RefObject } from 'react';
import { MESSAGE_ROOM_VAR } from '../styles/tokens';
import type { BusyStatus, Notice } from '../frame/store/types';
import { documentStore } from '../frame/store/documentStore';
import { busyCardHoldStore } from '../frame/store/busyCardHold';
import { unsavedPromptStore } from '../frame/store/unsavedPromptStore';
import { MESSAGE_GAP, rootOverlayStyles as s } from './rootOverlayStyles';
import { UnsavedChangesDialog } from './UnsavedChangesDialog';
import { diskChangePromptStore } from '../frame/store/diskChangePromptStore';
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

/** Keeps the room the box takes at the window's bottom in MESSAGE_ROOM while it is shown. */
function useMessageRoom(box: RefObject<HTMLDivElement | null>): void {
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const root = document.documentElement.style;
    const note = () => root.setProperty(MESSAGE_ROOM_VAR, `${Math.ceil(el.getBoundingClientRect().height) + 2 * MESSAGE_GAP}px`);
    note();
    const watch = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(note);
    watch?.observe(el);
    return () => {
      watch?.disconnect();
      root.removeProperty(MESSAGE_ROOM_VAR);
    };
  }, [box]);
}

// A press on the box keeps the focus where it is: an open edit under a picker
// would otherwise lose it, commit and close, and the click would act twice.
const keepFocus = (e: { preventDefault(): void }) => e.preventDefault();

export function ErrorBox({ text, onDismiss }: { text: string; onDismiss: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  useMessageRoom(box);
  return (
    <div ref={box} className="qvn-error-box" role="alert" title="Click to dismiss" style={s.error} onMouseDown={keepFocus} onClick={onDismiss}>
      {text}
    </div>
  );
}

export function NoticeBox({ notice, onDismiss }: { notice: Notice; onDismiss: () => void }) {
  const box = useRef<HTMLDivElement>(null);
  useMessageRoom(box);
  return (
    <div ref={box} className="qvn-notice-box" role="status" title="Click to dismiss" style={s.notice} onMouseDown={keepFocus} onClick={onDismiss}>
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
