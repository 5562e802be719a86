// A text edited in place: typing changes a draft, and only the loss of the
// focus (or a document command asking first) stores it.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { documentStore } from '../../frame/store';
import { registerOpenEdit } from '../../frame/store/openEdit';
import { fieldMaxChars, hoverTitle, keptNotice, keptText, pasteHandler, splitLongText, textRenderingFor, useLengthGuard } from '../../grid';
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
  const [focused, setFocused] = useState(false);
  const [hover, setHover] = useState(false);
  // The draft is the element's own text. A keystroke then redraws nothing and
  // hands React no copy to compare and write back, which for a pasted text of
  // megabytes cost far more than the key itself.
  const el = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  const max = fieldMaxChars(multiline);
  // A text longer than the field holds (from a file) is edited by its head; the rest is kept as it is.
  const { head, tail } = useMemo(() => splitLongText(value, max), [value, max]);
  const live = useRef({ value, onCommit, tail });
  live.current = { value, onCommit, tail };
  const fitFrame = useRef(0);
  // Whether every edit since the text area's last fit put text in at the caret: such a text only grew,
  // and its height needs no full fit.
  const onlyGrew = useRef(false);
  const [fitted, setFitted] = useState<{ size: number; title?: string } | null>(null);

  // A text longer than the one-line field is set smaller until it fits; what still does not is in the tooltip.
  const fitType = () => {
    const e = el.current;
    if (!fit || multiline || !e) return;
    // Measured at the field's own size, which stays set: React sets it only when its own value changes,
    // so a size taken off here would leave the field at the inherited one.
    const full = Number(inlineFieldVariants[variant].fontSize);
    e.style.fontSize = `${full}px`;
    // An empty field shows its placeholder at the field's own size, as every other field does.
    if (e.value === '') {
      setFitted(null);
      return;
    }
    const room = e.clientWidth;
    const wide = e.scrollWidth;
    if (!(full > 0) || room <= 0 || wide <= room) {
      setFitted(null);
      return;
    }
    let size = Math.max(FIT_LEAST_PX, Math.floor(((full * room) / wide) * 10) / 10);
    e.style.fontSize = `${size}px`;
    while (size > FIT_LEAST_PX && e.scrollWidth > e.clientWidth) {
      size = Math.max(FIT_LEAST_PX, size - 0.5);
      e.style.fontSize = `${size}px`;
    }
    const title = e.scrollWidth > e.clientWidth ? hoverTitle(e.value) : undefined;
    setFitted((f) => (f && f.size === size && f.title === title ? f : { size, title }));
  };
  const fitTypeNow = useRef(fitType);
  fitTypeNow.current = fitType;

  // Without the focus the field shows the stored text: undo, a merge or another document show at once.
  // Only here is the element's text set: React given a value or a default would write it again on
  // every redraw (a hover is one), and lay a long text out anew each time.
  useLayoutEffect(() => {
    const e = el.current;
    if (!e || focused) return;
    const stale = e.value !== head;
    if (stale) {
      e.style.textRendering = textRenderingFor(head.length) ?? '';
      e.value = head;
    }
    if (multiline && (stale || e.style.height === '')) {
      fitHeight(e, false);
      onlyGrew.current = true;
    }
    if (stale || fit) fitTypeNow.current();
  }, [head, focused, multiline, fit]);

  useLayoutEffect(() => {
    const e = el.current;
    if (!fit || multiline || !e || typeof ResizeObserver === 'undefined') return;
    const seen = new ResizeObserver(() => fitTypeNow.current());
    seen.observe(e);
    return () => seen.disconnect();
  }, [fit, multiline]);

  useEffect(() => () => cancelAnimationFrame(fitFrame.current), []);

  // While typed text is not stored, save, open, new and the close question store it first.
  useEffect(() => {
    if (!focused) return;
    return registerOpenEdit(commitDraft);
  }, [focused]);

  // The element's text, with the kept rest of a text too long to show, is stored when it changed.
  function commitDraft(): void {
    const { value: v, onCommit: commit, tail: rest } = live.current;
    const d = el.current?.value;
    if (d !== undefined && d + rest !== v) commit(d + rest);
  }

  // A text longer than the field holds is refused on the window's error line; nothing typed before is lost.
  const guard = useLengthGuard(max, refuse);
  const fieldRef = useCallback(
    (e: (HTMLInputElement & HTMLTextAreaElement) | null) => {
      el.current = e;
      const unguard = guard(e);
      return () => {
        unguard?.();
        el.current = null;
      };
    },
    [guard],
  );

  const style: CSSProperties = {
    ...base,
    ...inlineFieldVariants[variant],
    borderColor: focused ? t.accTx : hover ? t.line2 : 'transparent',
    background: focused ? t.bg2 : 'transparent',
    ...(fitted ? { fontSize: fitted.size } : {}),
  };
  const common = {
    ref: fieldRef,
    className: `qvn-inline-field qvn-inline-${variant}${className ? ` ${className}` : ''}`,
    placeholder,
    style,
    spellCheck: false,
    onFocus: () => {
      setFocused(true);
      const rest = live.current.tail;
      if (rest !== '') documentStore.getState().setNotice(keptNotice(rest.length, (el.current?.value ?? '').length));
    },
    onBlur: () => {
      setFocused(false);
      commitDraft();
    },
    onMouseEnter: () => setHover(true),
    onMouseLeave: () => setHover(false),
  };
  // The text's look and the height follow the text once per frame, however many inputs it had.
  const onInput = (ev: { nativeEvent: Event }) => {
    const type = (ev.nativeEvent as InputEvent).inputType ?? '';
    if (!type.startsWith('insert')) onlyGrew.current = false;
    if (fitFrame.current !== 0) return;
    fitFrame.current = requestAnimationFrame(() => {
      fitFrame.current = 0;
      const e = el.current;
      if (!e) return;
      e.style.textRendering = textRenderingFor(e.value.length) ?? '';
      if (multiline) {
        fitHeight(e, onlyGrew.current);
        onlyGrew.current = true;
      }
      else fitTypeNow.current();
    });
  };
  // A paste may bring megabytes: one the field cannot hold is refused, a long one goes in as the field's own text.
  const paste = pasteHandler(max, refuse);
  // Text put over a selection may take fewer lines than what it replaced.
  const overSelection = (e: { currentTarget: HTMLInputElement | HTMLTextAreaElement }) => {
    if (e.currentTarget.selectionStart !== e.currentTarget.selectionEnd) onlyGrew.current = false;
  };
  const edits = {
    onInput,
    onKeyDown: overSelection,
    onPaste: (e: Parameters<typeof paste>[0]) => {
      overSelection(e);
      paste(e);
    },
  };
  const field = multiline ? <textarea rows={2} {...common} {...edits} /> : <input type="text" {...common} {...edits} title={fitted?.title} />;
  if (tail === '') return field;
  return (
    <>
      {field}
      <span className="qvn-inline-kept" style={keptStyle}>
        {keptText(tail.length, max)}
      </span>
    </>
  );
}

const keptStyle: CSSProperties = { ...metaTextStyle, display: 'block', fontSize: 9, letterSpacing: '0.16em', color: t.tl, textAlign: 'left', padding: '2px 6px 0' };

const refuse = (message: string) => documentStore.getState().setError(message);

/**
 * A text area as high as its text; the height includes the border
 * (border-box), so no line is cut. Setting the height back to automatic lays
 * the whole text out again, which for a long text costs several frames a key:
 * a text that only grew (`grown`) has the area grown only when it overflows.
 */
function fitHeight(e: HTMLTextAreaElement, grown: boolean): void {
  if (!grown) e.style.height = 'auto';
  else if (e.scrollHeight <= e.clientHeight) return;
  e.style.height = `${e.scrollHeight + e.offsetHeight - e.clientHeight}px`;
}
