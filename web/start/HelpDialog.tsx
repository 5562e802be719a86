import { useState } from 'react';
import { PopupFrame, usePopupZoom } from '../grid';
import { styleTokens as t } from '../styles/tokens';
import { helpTopicFor, helpTopics } from './helpContent';

/** The built-in manual; `section` picks the first topic shown, once, when it opens. */
export function HelpDialog({ onClose, section }: { onClose: () => void; section?: string | null }) {
  const { zoom, tools } = usePopupZoom();
  const [topicId, setTopicId] = useState(() => helpTopicFor(section).id);
  const topic = helpTopicFor(topicId);
  return (
    <PopupFrame title="HELP" width={860} zoom={zoom} tools={tools} onClose={onClose}>
      <div style={{ display: 'flex', gap: 16, alignItems: 'flex-start', minHeight: 340 }}>
        <nav style={{ width: 176, flex: 'none', display: 'flex', flexDirection: 'column', gap: 2 }}>
          {helpTopics.map((h) => {
            const on = h.id === topic.id;
            return (
              <button
                key={h.id}
                type="button"
                className="qvn-key qvn-help-topic"
                aria-current={on ? 'page' : undefined}
                onClick={() => setTopicId(h.id)}
                style={{
                  textAlign: 'left',
                  fontSize: 12,
                  letterSpacing: '0.12em',
                  padding: '7px 10px',
                  borderRadius: t.rBtn,
                  border: `1px solid ${on ? t.line2 : 'transparent'}`,
                  background: on ? t.bg0 : 'none',
                  color: on ? t.tx : t.tm,
                  fontFamily: 'inherit',
                  cursor: 'pointer',
                }}
              >
                {h.title}
              </button>
            );
          })}
        </nav>
        <article className="qvn-help-page" style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 10, overflowWrap: 'anywhere' }}>
          <h2 style={{ fontSize: 13, letterSpacing: '0.22em', color: t.tm, margin: 0, fontWeight: 'normal' }}>{topic.title}</h2>
          {topic.body}
        </article>
      </div>
    </PopupFrame>
  );
}
