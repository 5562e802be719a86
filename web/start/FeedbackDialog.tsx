import { useEffect, useRef, useState, type CSSProperties } from 'react';
import { APP_VERSION, BUILD_LABEL, FORMAT_VERSION } from '../document';
import { currentIdentity } from '../frame/settings/identity';
import { LINE_MAX_CHARS, PopupFrame, TEXT_MAX_CHARS, usePopupZoom } from '../grid';
import { primaryButtonStyle, styleTokens as t, uiFontStack } from '../styles/tokens';
import {
  buildFeedbackMail,
  diagnosticsText,
  FEEDBACK_SECTIONS,
  feedbackPrompts,
  feedbackSectionLabels,
  guessOperatingSystem,
  hasFeedbackText,
  looksLikeEmail,
  sendFeedbackMail,
  type FeedbackDiagnostics,
  type FeedbackSection,
} from './feedbackMail';
import { openUrl } from './openUrl';

export function currentDiagnostics(): FeedbackDiagnostics {
  const id = currentIdentity();
  return {
    appVersion: APP_VERSION,
    build: BUILD_LABEL,
    modelVersion: FORMAT_VERSION,
    os: `${guessOperatingSystem()} · desktop`,
    deviceName: id.device,
    userName: id.recordName ? id.user : '',
  };
}

/**
 * A clipboard write that may be needed after the mail program has answered.
 * The web view takes clipboard writes only while the press that caused them
 * is being handled, so the write is started at the press with its text still
 * to come; `fill` gives the text (the write goes ahead) or null (it is dropped).
 */
export function heldClipboardWrite(): { fill: (text: string | null) => Promise<void> } {
  const clip = typeof navigator === 'undefined' ? undefined : navigator.clipboard;
  if (!clip) return { fill: (text) => (text === null ? Promise.resolve() : Promise.reject(new Error('no clipboard'))) };
  if (typeof ClipboardItem === 'undefined' || typeof clip.write !== 'function') {
    return { fill: (text) => (text === null ? Promise.resolve() : clip.writeText(text)) };
  }
  let give!: (text: string | null) => void;
  const text = new Promise<string | null>((resolve) => (give = resolve));
  const blob = text.then((t) => (t === null ? Promise.reject(new Error('not needed')) : new Blob([t], { type: 'text/plain' })));
  const written = clip.write([new ClipboardItem({ 'text/plain': blob })]);
  written.catch(() => undefined);
  return {
    fill: (t) => {
      give(t);
      return t === null ? Promise.resolve() : written;
    },
  };
}

const label: CSSProperties = { fontSize: 12, letterSpacing: '0.18em', color: t.tm };
const box: CSSProperties = {
  background: t.bg2,
  color: t.tx,
  border: `1px solid ${t.line}`,
  borderRadius: t.rBtn,
  fontSize: 14,
  fontFamily: uiFontStack,
  outline: 'none',
  boxSizing: 'border-box',
  width: '100%',
};
const footerKey: CSSProperties = {
  flex: '1 1 0',
  minWidth: 0,
  height: 44,
  background: t.bg0,
  border: `1px solid ${t.line}`,
  borderRadius: t.rBtn,
  fontSize: 14,
  letterSpacing: 1,
  fontFamily: 'inherit',
  cursor: 'pointer',
};

export function FeedbackDialog({ onClose }: { onClose: () => void }) {
  const { zoom, tools } = usePopupZoom();
  const [sections, setSections] = useState<Record<FeedbackSection, string>>({ ideas: '', bugs: '', other: '' });
  const [replyTo, setReplyTo] = useState('');
  const [withDiagnostics, setWithDiagnostics] = useState(true);
  const [notice, setNotice] = useState<string | null>(null);
  // Bumped by every fallback, so a second notice of the same text is brought into view again.
  const [noticeShown, setNoticeShown] = useState(0);
  const noticeRef = useRef<HTMLDivElement>(null);
  const diagnostics = currentDiagnostics();
  const canSend = hasFeedbackText(sections);
  const badReply = replyTo.trim() !== '' && !looksLikeEmail(replyTo);

  const send = async () => {
    const mail = buildFeedbackMail({ sections, replyTo, diagnostics: withDiagnostics ? diagnostics : null, appVersion: APP_VERSION });
    const clipboard = heldClipboardWrite();
    let copied = false;
    const outcome = await sendFeedbackMail(mail, {
      openUrl,
      writeClipboard: (text) => {
        copied = true;
        return clipboard.fill(text);
      },
    });
    if (!copied) void clipboard.fill(null);
    if (outcome.sent) onClose();
    else {
      setNotice(outcome.notice);
      setNoticeShown((n) => n + 1);
    }
  };

  // The notice stands at the end of a body that scrolls: without this the user sees nothing happen.
  useEffect(() => {
    const el = noticeRef.current;
    if (noticeShown === 0 || !el) return;
    el.scrollIntoView?.({ block: 'nearest' });
    el.focus({ preventScroll: true });
  }, [noticeShown]);

  // The keys stand in the frame's footer row itself, which shares its width among them.
  const footer = (
    <>
      <button type="button" className="qvn-key" style={{ ...footerKey, color: t.cancelTx }} onClick={onClose}>
        CANCEL
      </button>
      <button
        type="button"
        className="qvn-key"
        disabled={!canSend}
        title={canSend ? 'Open your mail app' : 'Write something first'}
        style={canSend ? { ...footerKey, color: t.keyTx, ...primaryButtonStyle } : { ...footerKey, color: t.tl, cursor: 'default' }}
        onClick={() => void send()}
      >
        SEND
      </button>
    </>
  );

  return (
    <PopupFrame title="FEEDBACK" width={620} zoom={zoom} tools={tools} onClose={onClose} footer={footer}>
      <p style={{ fontSize: 13, color: t.tx, lineHeight: 1.5, margin: 0 }}>
        Tell what to fix and what to add. Fill any of the three — empty ones are left out of the mail.
      </p>
      {FEEDBACK_SECTIONS.map((s) => (
        <label key={s} style={{ display: 'flex', flexDirection: 'column', gap: 5 }}>
          <span style={label}>{feedbackSectionLabels[s]}</span>
          <textarea
            rows={3}
            value={sections[s]}
            placeholder={feedbackPrompts[s]}
            maxLength={TEXT_MAX_CHARS}
            onChange={(e) => {
              const text = e.target.value;
              setSections((prev) => ({ ...prev, [s]: text }));
            }}
            style={{ ...box, padding: '10px 12px', lineHeight: 1.45, resize: 'vertical' }}
          />
        </label>
      ))}
      <label style={{ display: 'flex', flexDirection: 'column', gap: 5 }}>
        <span style={label}>YOUR EMAIL — IF YOU WANT AN ANSWER</span>
        <input
          type="text"
          value={replyTo}
          placeholder="lighting.lead@theatre.example"
          maxLength={LINE_MAX_CHARS}
          onChange={(e) => setReplyTo(e.target.value)}
          style={{ ...box, height: 44, padding: '0 12px', borderColor: badReply ? t.cancelTx : t.line }}
        />
        {badReply && <span style={{ fontSize: 12, color: t.cancelTx }}>This does not look like an email address.</span>}
      </label>
      <label style={{ display: 'flex', alignItems: 'center', gap: 9, fontSize: 14, color: t.tx, cursor: 'pointer' }}>
        <input type="checkbox" checked={withDiagnostics} onChange={(e) => setWithDiagnostics(e.target.checked)} />
        Attach diagnostics
      </label>
      {withDiagnostics && (
        <pre
          className="qvn-feedback-diagnostics"
          style={{
            margin: 0,
            whiteSpace: 'pre-wrap',
            padding: '10px 12px',
            background: t.bg2,
            border: `1px solid ${t.line}`,
            borderRadius: t.rBtn,
            fontSize: 12.5,
            lineHeight: 1.55,
            color: t.tm,
            fontFamily: uiFontStack,
          }}
        >
          {diagnosticsText(diagnostics)}
        </pre>
      )}
      {notice !== null && (
        <div ref={noticeRef} role="status" tabIndex={-1} className="qvn-feedback-notice" style={{ outline: 'none', background: t.accDim, color: t.accTx, borderRadius: t.rBtn, padding: '10px 12px', fontSize: 13, lineHeight: 1.5 }}>
          {notice}
        </div>
      )}
    </PopupFrame>
  );
}
