import { styleTokens as t } from '../styles/tokens';
import { KEY_WORDS, type KeyValue } from './keys';
import { pickerStyles as s, pickerTypeScale as f, SELECTED_BG } from './styles';

export function DeleteKeyIcon({ size = 24 }: { size?: number }) {
  return (
    <svg
      viewBox="0 0 32 24"
      width={size}
      height={size * 0.75}
      role="img"
      aria-label="Delete"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.7}
      strokeLinejoin="round"
      strokeLinecap="round"
      style={{ display: 'block', margin: '0 auto' }}
    >
      <path d="M10 2h19a1 1 0 0 1 1 1v18a1 1 0 0 1-1 1H10L2 12z" />
      <path d="M15 8l8 8M23 8l-8 8" />
    </svg>
  );
}

function keyFace(value: KeyValue) {
  if (value === 'del') return <DeleteKeyIcon size={24} />;
  if (value === 'plus') return '+';
  if (Object.hasOwn(KEY_WORDS, value)) return <span style={s.numWord}>{KEY_WORDS[value]}</span>;
  return value;
}

export function Keypad({ keys, onKey }: { keys: readonly KeyValue[]; onKey: (value: KeyValue) => void }) {
  return (
    <div style={s.numpad} data-qvn-keypad="">
      {keys.map((value, i) =>
        value === '' ? (
          <span key={i} />
        ) : (
          <button
            key={i}
            type="button"
            className="qvn-key"
            style={s.numkey}
            data-qvn-key={value}
            aria-label={value === 'del' ? 'Delete' : undefined}
            onClick={() => onKey(value)}
          >
            {keyFace(value)}
          </button>
        ),
      )}
    </div>
  );
}

export interface KeypadFieldProps {
  label: string;
  value: string;
  on: boolean;
  onClick: () => void;
  lit?: boolean;
}

/** A field cell: its label over its value, lit while chosen. */
export function KeypadField({ label, value, on, onClick, lit = false }: KeypadFieldProps) {
  const hasValue = value !== '';
  return (
    <button
      type="button"
      className="qvn-key"
      aria-pressed={on}
      data-qvn-field={label}
      style={{ ...s.fcell, background: on ? SELECTED_BG : t.bg2, borderColor: on ? t.accTx : t.line }}
      onClick={onClick}
    >
      <span style={{ ...s.fcellLbl, color: on || lit ? t.accTx : t.tm }}>{label}</span>
      <span
        style={{
          ...s.fcellVal,
          fontSize: lit && !hasValue ? f.lead : f.display,
          color: hasValue || lit ? t.accTx : t.tl,
        }}
      >
        {hasValue ? value : lit ? 'FOLLOW' : '—'}
      </span>
    </button>
  );
}
