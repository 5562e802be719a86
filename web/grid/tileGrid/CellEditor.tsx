import { useCallback, useLayoutEffect, useRef, type CSSProperties, type FocusEvent, type KeyboardEvent, type Ref } from 'react';
import { monoFontStack, styleTokens as t } from '../../styles/tokens';
import { cellVariant, tileTextStyle } from '../layout/tileLayout';
import type { CellVariant, ColumnDef, GridRow } from '../types';
import { isKeypadDecimalOtherThanPoint } from '../keys';
import { pasteHandler, typeIntoField, useLengthGuard } from '../longPaste';
import { fieldMaxChars, textRenderingFor } from '../texts';
import { useDraft, type DraftStore } from './draftStore';

/** The editor's type is at least this large; ch and time stay at their 30 px. */
export const EDITOR_MIN_FONT = 15;

export function editorStyle(variant: CellVariant | undefined, accent: string, mono: boolean): CSSProperties {
  const v = cellVariant(variant);
  const text = tileTextStyle(v, accent);
  return {
    ...text,
    fontSize: v === 'ch' || v === 'time' ? 30 : EDITOR_MIN_FONT,
    lineHeight: 1.25,
    minHeight: undefined,
    marginTop: undefined,
    width: '100%',
    boxSizing: 'border-box',
    background: t.bg1,
    color: t.tx,
    border: `1px solid ${accent}`,
    borderRadius: 3,
    padding: '3px 6px',
    fontFamily: mono ? monoFontStack : 'inherit',
    fontWeight: 300,
    outline: 'none',
    resize: 'none',
    // The cell is a column; the editor keeps its own height (two lines for a text area).
    flexShrink: 0,
  };
}

export interface CellEditorProps<R extends GridRow> {
  col: ColumnDef<R>;
  variant?: CellVariant;
  accent: string;
  draft: DraftStore;
  inputRef: Ref<HTMLInputElement & HTMLTextAreaElement>;
  onKeyDown: (e: KeyboardEvent<HTMLInputElement | HTMLTextAreaElement>) => void;
  onBlur: (e: FocusEvent<HTMLInputElement | HTMLTextAreaElement>) => void;
  /** Told why a key or a paste was not taken. */
  onRefuse: (message: string) => void;
}

type Field = HTMLInputElement & HTMLTextAreaElement;

// The editor that is letting go of the focus as it leaves the page: its own blur is no focus loss of the edit.
let leaving: Field | null = null;

export function CellEditor<R extends GridRow>({ col, variant, accent, draft, inputRef, onKeyDown, onBlur, onRefuse }: CellEditorProps<R>) {
  const text = useDraft(draft);
  const max = fieldMaxChars(!!col.multiline);
  const guard = useLengthGuard(max, onRefuse);
  const own = useRef<Field | null>(null);
  // Blurred before it is taken out: the web view repaints the whole window when
  // the focused element is taken away, and only the field's box when it is blurred
  // first. Enter moves the edit to the row below by taking this editor away, and
  // the edit has moved on by then, so its blur must not end that edit.
  useLayoutEffect(
    () => () => {
      const el = own.current;
      if (!el || el.ownerDocument.activeElement !== el) return;
      leaving = el;
      try {
        el.blur();
      } finally {
        leaving = null;
      }
    },
    [],
  );
  const ref = useCallback(
    (el: Field | null) => {
      if (el) own.current = el;
      if (typeof inputRef === 'function') inputRef(el);
      else if (inputRef) inputRef.current = el;
      const unguard = guard(el);
      return () => {
        unguard?.();
        if (typeof inputRef === 'function') inputRef(null);
        else if (inputRef) inputRef.current = null;
      };
    },
    [inputRef, guard],
  );
  const style = { ...editorStyle(variant, accent, !!col.mono), textRendering: textRenderingFor(text.length) };
  const common = {
    className: 'qvn-cell-editor',
    'data-qvn-col': col.key,
    'data-qvn-variant': cellVariant(variant),
    value: text,
    placeholder: col.label,
    style,
    onKeyDown: (e: KeyboardEvent<HTMLInputElement | HTMLTextAreaElement>) => {
      if (col.decimalPoint && isKeypadDecimalOtherThanPoint(e)) {
        e.preventDefault();
        typeIntoField(e.currentTarget, '.');
        return;
      }
      onKeyDown(e);
    },
    onBlur: (e: FocusEvent<HTMLInputElement | HTMLTextAreaElement>) => {
      if (e.currentTarget !== leaving) onBlur(e);
    },
    onChange: (e: { target: { value: string } }) => draft.set(e.target.value),
    onPaste: pasteHandler(max, onRefuse),
    // A press in the editor must not start a drag or reach the cell.
    onPointerDown: (e: { stopPropagation(): void }) => e.stopPropagation(),
    onClick: (e: { stopPropagation(): void }) => e.stopPropagation(),
  };
  return col.multiline ? <textarea ref={ref} rows={2} {...common} /> : <input ref={ref} {...common} />;
}
