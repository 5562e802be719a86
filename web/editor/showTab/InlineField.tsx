// A text edited in place: typing changes a draft, and only the loss of the
// focus (or a document command asking first) stores it.
import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { registerOpenEdit } from '../../frame/store/openEdit';
import { metaTextStyle, styleTokens as t } from '../../styles/tokens';

/** The smallest a fitted field's type is set. */
export const FIT_LEAST_PX = 13;

export type InlineFieldVariant = 'theatre' | 'title' | 'credit' | 'foot' | 'notes';

const base: CSSProperties = {
  width: '100%',
  boxSizing: 'border-box',
  background: 'transparent',
  // Width, style and colour apart: a state that sets only the colour never drops the shorthand's colour.
  borderWidth: 1,
  borderStyle: 'solid',
  borderColor: 'transparent',
  borderRadius: t.rBtn,
  outline: 'none',
  font: 'inherit',
  color: t.tx,
  textAlign: 'center',
  padding: '3px 6px',
  resize: 'none',
  overflow: 'hidden',
};

export const inlineFieldVariants: Record<InlineFieldVariant, CSSProperties> = {
  theatre: { fontSize: 11, fontWeight: 300, letterSpacing: '0.2em', color: t.tm, textTransform: 'uppercase' },
  title: { fontSize: 26, fontWeight: 200, letterSpacing: '0.03em', color: t.tx, textTransform: 'uppercase' },
  credit: {
    fontSize: 18,
    fontWeight: 300,
    letterSpacing: '0.01em',
    lineHeight: 1.1,
    padding: '0 4px',
    color: t.tx,
    textShadow: '0 1px 3px var(--text-glow)',
  },
  foot: { ...metaTextStyle, padding: '0 4px' },
  notes: { fontSize: 12.5, fontWeight: 200, lineHeight: 1.5, color: t.tm, textAlign: 'left', whiteSpace: 'pre-wrap' },
};

export interface InlineFieldProps {
  value: string;
  onCommit: (text: string) => void;
  variant: InlineFieldVariant;
  placeholder?: string;
  multiline?: boolean;
  /** A one-line field whose type is set smaller, down to FIT_LEAST_PX, so that a long text shows whole. */
  fit?: boolean;
  className?: string;
}

export function InlineField({ value, onCommit, variant, placeholder, multiline = false, fit = false, className }: InlineFieldProps) {
  const [draft, setDraft] = useState(value);
  const [focused, setFocused] = useState(false);
  const [hover, setHover] = useState(false);
  const area = useRef<HTMLTextAreaElement>(null);
  const live = useRef({ draft, value, onCommit });
  live.current = { draft, value, onCommit };

  // Without the focus the field shows the stored text: undo, a merge or another document show at once.
  if (!focused && draft !== value) setDraft(value);

  // While typed text is not stored, save, open, new and the close question store it first.
  useEffect(() => {
    if (!focused) return;
    return registerOpenEdit(() => {
      const { draft: d, value: v, onCommit: commit } = live.current;
      if (d !== v) commit(d);
    });
  }, [focused]);

  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    el.style.height = 'auto';
    // The height includes the border (border-box): the text's own height and the border, so no line is cut.
    el.style.height = `${el.scrollHeight + el.offsetHeight - el.clientHeight}px`;
  }, [draft, multiline]);

  // A text longer than the field is set smaller until it fits; what still does not is in the tooltip.
  const line = useRef<HTMLInputElement>(null);
  const [fitted, setFitted] = useState<{ size: number; cut: boolean } | null>(null);
  useLayoutEffect(() => {
    const el = line.current;
    if (!fit || !el) return;
    const measure = () => {
      el.style.fontSize = '';
      const full = parseFloat(getComputedStyle(el).fontSize);
      const room = el.clientWidth;
      const wide = el.scrollWidth;
      if (!(full > 0) || room <= 0 || wide <= room) {
        setFitted(null);
        el.style.fontSize = '';
        return;
      }
      let size = Math.max(FIT_LEAST_PX, Math.floor(((full * room) / wide) * 10) / 10);
      el.style.fontSize = `${size}px`;
      while (size > FIT_LEAST_PX && el.scrollWidth > el.clientWidth) {
        size = Math.max(FIT_LEAST_PX, size - 0.5);
        el.style.fontSize = `${size}px`;
      }
      const cut = el.scrollWidth > el.clientWidth;
      setFitted((f) => (f && f.size === size && f.cut === cut ? f : { size, cut }));
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const seen = new ResizeObserver(measure);
    seen.observe(el);
    return () => seen.disconnect();
  }, [fit, draft]);

  const style: CSSProperties = {
    ...base,
    ...inlineFieldVariants[variant],
    borderColor: focused ? t.accTx : hover ? t.line2 : 'transparent',
    background: focused ? t.bg2 : 'transparent',
    ...(fitted ? { fontSize: fitted.size } : {}),
  };
  const common = {
    className: `qvn-inline-field qvn-inline-${variant}${className ? ` ${className}` : ''}`,
    value: draft,
    placeholder,
    style,
    spellCheck: false,
    onFocus: () => setFocused(true),
    onBlur: () => {
      setFocused(false);
      const { draft: d, value: v, onCommit: commit } = live.current;
      if (d !== v) commit(d);
    },
    onMouseEnter: () => setHover(true),
    onMouseLeave: () => setHover(false),
  };
  return multiline ? (
    <textarea ref={area} rows={2} {...common} onChange={(e) => setDraft(e.target.value)} />
  ) : (
    <input ref={line} type="text" {...common} title={fitted?.cut ? draft : undefined} onChange={(e) => setDraft(e.target.value)} />
  );
}
