import type { CSSProperties, FocusEvent, KeyboardEvent, Ref } from 'react';
import { monoFontStack, styleTokens as t } from '../../styles/tokens';
import { cellVariant, tileTextStyle } from '../layout/tileLayout';
import type { CellVariant, ColumnDef, GridRow } from '../types';
import { onLongPaste } from '../longPaste';
import { textRenderingFor } from '../texts';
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
}

export function CellEditor<R extends GridRow>({ col, variant, accent, draft, inputRef, onKeyDown, onBlur }: CellEditorProps<R>) {
  const text = useDraft(draft);
  const style = { ...editorStyle(variant, accent, !!col.mono), textRendering: textRenderingFor(text.length) };
  const common = {
    className: 'qvn-cell-editor',
    'data-qvn-col': col.key,
    'data-qvn-variant': cellVariant(variant),
    value: text,
    placeholder: col.label,
    style,
    onKeyDown,
    onBlur,
    onChange: (e: { target: { value: string } }) => draft.set(e.target.value),
    onPaste: onLongPaste,
    // A press in the editor must not start a drag or reach the cell.
    onPointerDown: (e: { stopPropagation(): void }) => e.stopPropagation(),
    onClick: (e: { stopPropagation(): void }) => e.stopPropagation(),
  };
  return col.multiline ? <textarea ref={inputRef} rows={2} {...common} /> : <input ref={inputRef} {...common} />;
}
