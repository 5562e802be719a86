// The cue list as the tile grid draws it, with the Q label, the action and the time views.
import type { CSSProperties } from 'react';
import type { ColumnDef, TileCell } from '../../grid';
import { cueTimeParts, cueKey, normalizeCueTime, splitCueAction, type Cue, type CueTimePart } from '../../document';
import { styleTokens as t } from '../../styles/tokens';
import { CueTimeColumnPicker } from '../../pickers';
import { Dash, dotSuffix } from './fixtureColumns';
import { rowText, type Row } from './rowText';
import { keyedDuplicateRule } from './duplicateRules';

export const CUE_TIME_GRID_FONT_SIZE = 15;
export const CUE_TIME_FIT_WIDTH = 86;

const LEADING_Q = /^[Qq]\s*/;

/** The number as shown: "Q" in front, or the whole number in capitals when it has its own Q. */
export function cueNumberLabel(number: string): string {
  const n = number.trim();
  if (n === '') return '';
  return /^[Qq]/.test(n) ? n.toUpperCase() : `Q${n}`;
}

/** Type size of a lone TIME value. */
export function cueTimeFontSize(value: string): number {
  return value.length <= 3 ? 30 : value.length <= 5 ? 22 : 17;
}

/** Type size of the TIME grid in the table's cell. */
export function cueTimeGridFontSize(parts: readonly CueTimePart[]): number {
  let w = 0;
  for (const part of parts) w = Math.max(w, (0.5 * part.label.length + 0.47 * part.value.length + 0.4) * CUE_TIME_GRID_FONT_SIZE);
  return w === 0 ? CUE_TIME_GRID_FONT_SIZE : CUE_TIME_GRID_FONT_SIZE * Math.min(1, CUE_TIME_FIT_WIDTH / w);
}

/** Type size of the TIME grid in the picker's preview. */
export function cueTimePreviewFontSize(parts: readonly CueTimePart[]): number {
  const m = Math.max(0, ...parts.map((part) => part.label.length + part.value.length));
  const b = parts.length >= 3 ? 15 : 18;
  return Math.max(10, Math.min(b, Math.floor((b * 13) / Math.max(13, m))));
}

export function CueActionView({ value }: { value: string }) {
  if (value.trim() === '') return <Dash />;
  return (
    <span className="qvn-cue-action">
      {splitCueAction(value).map((piece, i) => (
        <span key={i}>
          {piece.sep !== '' && <span style={{ color: t.tl, whiteSpace: 'pre' }}>{piece.sep}</span>}
          <span style={piece.command ? { color: t.cmdTx } : undefined}>{piece.text}</span>
        </span>
      ))}
    </span>
  );
}

const nowrap: CSSProperties = { whiteSpace: 'nowrap' };

export function CueTimeView({ value, screen = false }: { value: string; screen?: boolean }) {
  const parts = cueTimeParts(value);
  if (parts.length === 0) return <Dash />;
  if (parts.length === 1 && parts[0].label === 'TIME') {
    const v = parts[0].value;
    return <span style={{ ...nowrap, fontWeight: 300, lineHeight: 0.95, fontSize: cueTimeFontSize(v) }}>{v}</span>;
  }
  const fontSize = screen ? cueTimePreviewFontSize(parts) : cueTimeGridFontSize(parts);
  return (
    <span
      className="qvn-cue-time-grid"
      // A block of its own: set inline, it would stand on the field's 30 px line and push its last row out of the cell.
      style={{ display: 'grid', gridTemplateColumns: 'auto auto', columnGap: '0.4em', rowGap: 0, alignItems: 'baseline', justifyContent: 'center', textAlign: 'left', lineHeight: 0.95, fontSize }}
    >
      {parts.map((part, i) => [
        <span key={`l${i}`} style={{ ...nowrap, color: t.tm, letterSpacing: screen ? '0.04em' : '0.03em' }}>
          {part.label}
        </span>,
        <span key={`v${i}`} style={{ ...nowrap, fontWeight: 300 }}>
          {part.value}
        </span>,
      ])}
    </span>
  );
}

const setText = (key: string) => (r: Row, text: string) => ({ ...r, [key]: text });

export const cueColumns: ColumnDef[] = [
  {
    key: 'number',
    label: 'NUMBER',
    get: (r) => rowText(r, 'number'),
    set: (r: Row, text: string) => ({ ...r, number: text.replace(LEADING_Q, '') }),
    renderView: (r) => {
      const label = cueNumberLabel(rowText(r, 'number'));
      return label === '' ? <Dash /> : label;
    },
  },
  { key: 'action', label: 'ACTION', get: (r) => rowText(r, 'action'), set: setText('action'), renderView: (r) => <CueActionView value={rowText(r, 'action')} />, multiline: true },
  {
    key: 'time',
    label: 'TIME',
    get: (r) => rowText(r, 'time'),
    set: setText('time'),
    normalize: normalizeCueTime,
    renderView: (r) => <CueTimeView value={rowText(r, 'time')} />,
    renderPreview: (r) => <CueTimeView value={rowText(r, 'time')} screen />,
    picker: CueTimeColumnPicker,
  },
  { key: 'notes', label: 'NOTES', get: (r) => rowText(r, 'notes'), set: setText('notes'), multiline: true },
];

export const cueTiles: TileCell[] = [
  { key: 'num', label: 'CUE', width: 86, fields: [{ col: 'number', variant: 'ch' }], center: true, noDrag: true },
  { key: 'time', label: 'TIME', width: 104, fields: [{ col: 'time', variant: 'time' }], center: true },
  { key: 'action', label: 'ACTION', grow: [180, 1], fields: [{ col: 'action', variant: 'big' }] },
  { key: 'notes', label: 'NOTES', grow: [150, 1], fields: [{ col: 'notes', variant: 'val' }] },
];

export const cueDuplicateRule = keyedDuplicateRule<Cue>(cueKey, {
  title: 'CUE NUMBER ALREADY IN THE SHOW',
  rule: 'One cue number, one card.',
  label: (row) => `CUE ${rowText(row, 'number')}${dotSuffix(rowText(row, 'action'))}`,
});

export type { Cue };
