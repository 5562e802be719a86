// Which Eos column feeds each passport field; the mapping lives in the import.
import type { CSSProperties } from 'react';
import { mangledLabelsNotice, type EosColumnStat, type EosMappedField, type EosMapping } from '../readers';
import { styleTokens as t, uiFontStack } from '../../styles/tokens';
import { HighlightedText } from './HighlightedText';

export interface EosTargetField {
  key: EosMappedField;
  label: string;
  hint: string;
}

export const EOS_TARGET_FIELDS: readonly EosTargetField[] = [
  { key: 'type', label: 'TYPE', hint: 'PC, fresnel, profile, PAR…' },
  { key: 'brand', label: 'BRAND', hint: 'who made it' },
  { key: 'model', label: 'MODEL', hint: 'the exact product' },
  { key: 'position', label: 'LOCATION', hint: 'where it hangs' },
  { key: 'purpose', label: 'PURPOSE', hint: 'what it does in the show' },
  { key: 'name', label: 'NAME', hint: 'the label on the console' },
  { key: 'gel', label: 'GEL', hint: 'colour filter' },
  { key: 'notes', label: 'NOTES', hint: 'anything else' },
];

export const NOT_IMPORTED = '— not imported —';

const row: CSSProperties = {
  display: 'grid',
  gridTemplateColumns: '190px 220px 1fr',
  columnGap: 14,
  alignItems: 'center',
  padding: '6px 0',
  borderTop: `1px solid ${t.line}`,
};
const hiWord: CSSProperties = { color: t.hiTx, fontWeight: 600 };

export interface ColumnMappingTableProps {
  columns: readonly EosColumnStat[];
  mapping: EosMapping;
  mangledLabels: number;
  onChange: (mapping: EosMapping) => void;
}

export function ColumnMappingTable({ columns, mapping, mangledLabels, onChange }: ColumnMappingTableProps) {
  const notice = mangledLabels > 0 ? mangledLabelsNotice(mangledLabels) : null;
  const choose = (field: EosMappedField, column: string) => {
    const next: EosMapping = { ...mapping };
    if (column === '') delete next[field];
    else next[field] = column;
    onChange(next);
  };
  return (
    <div className="qvn-eos-mapping" style={{ display: 'flex', flexDirection: 'column', gap: 12, fontFamily: uiFontStack }}>
      {notice && (
        <div style={{ padding: '2px 2px 4px' }}>
          <div style={{ fontSize: 15, letterSpacing: 0.6, color: t.tx }}>
            <HighlightedText text={notice.title} hi={notice.hi} />
          </div>
          <div style={{ fontSize: 13.5, lineHeight: 1.5, color: t.tm, marginTop: 2 }}>
            <HighlightedText text={notice.text} hi={notice.hi} />
          </div>
        </div>
      )}
      <div style={{ fontSize: 12, letterSpacing: '0.18em', color: t.tm }}>WHICH EOS COLUMN GOES WHERE</div>
      <div style={{ fontSize: 14, color: t.tx, lineHeight: 1.45 }}>
        Eos text fields are free-form, so the guess below may be wrong. Check <b style={hiWord}>TYPE</b> and <b style={hiWord}>MODEL</b>{' '}
        especially: the console calls its library profile the “fixture type”, and on conventional rigs that is just{' '}
        <i style={hiWord}>Dimmer</i> — the real instrument is usually typed by hand into one of the TEXT columns.
      </div>
      <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
        <div style={{ ...row, borderTop: 'none', padding: 0, fontSize: 10.5, letterSpacing: '0.16em', color: t.tm }}>
          <span>PASSPORT FIELD</span>
          <span>EOS COLUMN</span>
          <span>WHAT IS IN IT</span>
        </div>
        {EOS_TARGET_FIELDS.map((f) => {
          const chosen = mapping[f.key];
          const stat = chosen === undefined ? undefined : columns.find((c) => c.column === chosen);
          const samples = stat && stat.samples.length > 0 ? stat.samples.join(' · ') : '—';
          return (
            <div key={f.key} style={row} data-qvn-field={f.key}>
              <div style={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
                <span style={{ fontSize: 16, letterSpacing: '0.1em', color: t.tx }}>{f.label}</span>
                <span style={{ fontSize: 12, color: t.tm }}>{f.hint}</span>
              </div>
              <select
                aria-label={f.label}
                value={stat ? stat.column : ''}
                onChange={(e) => choose(f.key, e.target.value)}
                style={{
                  width: '100%',
                  height: 42,
                  background: t.bg2,
                  color: t.tx,
                  border: `1px solid ${t.line}`,
                  borderRadius: t.rBtn,
                  padding: '0 10px',
                  fontSize: 15,
                  font: 'inherit',
                  outline: 'none',
                }}
              >
                <option value="">{NOT_IMPORTED}</option>
                {columns.filter((c) => c.filled > 0).map((c) => (
                  <option key={c.column} value={c.column}>{`${c.column} (${c.filled})`}</option>
                ))}
              </select>
              <span title={samples} style={{ fontSize: 13, color: t.accTx, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>
                {samples}
              </span>
            </div>
          );
        })}
      </div>
      <div style={{ fontSize: 12.5, color: t.tm, lineHeight: 1.45 }}>
        Channel and address are always imported. Cue numbers, labels and times come from the console as they are.
      </div>
    </div>
  );
}
