import { useEffect, useRef, type ReactNode } from 'react';
import { shadowClass } from '../../styles/shadows';
import { choiceDialogStyles as s } from './choiceDialogStyles';

/** One answer of a choice dialog; its label names the key, so labels of one dialog differ. */
export interface DialogChoice {
  label: string;
  hint?: string;
  tone?: 'cancel' | 'accent';
  onPick: () => void;
}

export interface ChoiceDialogProps {
  head: string;
  children?: ReactNode;
  choices: DialogChoice[];
}

/**
 * The one modal form for questions with fixed answers. It answers only
 * through its keys: no close key, and keys and clicks on the backdrop do nothing.
 * It takes the keyboard focus when it opens (the card, not a key, so a stray
 * Enter answers nothing): typing cannot reach a field behind the question.
 */
export function ChoiceDialog({ head, children, choices }: ChoiceDialogProps) {
  const hasContent = children !== undefined && children !== null && children !== false;
  const card = useRef<HTMLDivElement>(null);
  useEffect(() => card.current?.focus({ preventScroll: true }), []);
  return (
    <div className="qvn-choice-backdrop" style={s.backdrop} role="presentation">
      {/* The card's shadow, on the box around it: the card clips its corners. */}
      <div className={shadowClass('dialog', { radius: 10, border: 0 })}>
        <div ref={card} className="qvn-choice-card" style={{ ...s.card, outline: 'none' }} role="dialog" aria-modal="true" aria-label={head} tabIndex={-1}>
          <div className="qvn-choice-head" style={s.head}>
            {head}
          </div>
          {hasContent && (
            <div className="qvn-choice-content" style={s.content}>
              {children}
            </div>
          )}
          <div className="qvn-choice-keys" style={s.keys}>
            {choices.map((c) => (
              <button
                key={c.label}
                type="button"
                className={`qvn-key qvn-choice-key${c.tone ? ` qvn-choice-key-${c.tone}` : ''}`}
                data-qvn-choice={c.label}
                style={{
                  ...s.key,
                  ...(c.tone === 'cancel' ? s.keyCancel : null),
                  ...(c.tone === 'accent' ? s.keyAccent : null),
                }}
                onClick={() => c.onPick()}
              >
                <span className="qvn-choice-label">{c.label}</span>
                {c.hint !== undefined && c.hint !== '' && (
                  <span className="qvn-choice-hint" style={s.hint}>
                    {c.hint}
                  </span>
                )}
              </button>
            ))}
          </div>
        </div>
      </div>
    </div>
  );
}
