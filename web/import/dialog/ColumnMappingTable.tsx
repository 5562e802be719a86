// Which Eos column feeds each passport field; the mapping lives in the import.
import { useMemo, useState, type CSSProperties } from 'react';
import { mangledLabelsNotice, type EosColumnStat, type EosMappedField, type EosMapping } from '../readers';
import { hoverTitle, LINE_MAX_CHARS } from '../../grid';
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

/** Up to this many filled columns each list offers every one, as a console's own export has. */
export const MAPPING_LIST_LIMIT = 40;
/** With more, each list offers the named columns, the chosen one and this many that the search finds. */
export const MAPPING_FOUND_LIMIT = 25;
/** The console's own column names that may hold a passport field. */
export const NAMED_EOS_COLUMNS: readonly string[] = [
  'LABEL',
  'MANUFACTURER',
  'FIXTURE_TYPE',
  'GEL',
  'NOTES',
  ...Array.from({ length: 10 }, (_, i) => `TEXT${i + 1}`),
];

const optionText = (c: EosColumnStat) => `${c.column} (${c.filled})`;

/** What the lists of a wide file offer, under its search field. */
export function searchNote(filled: number, matching: number, searching: boolean): string {
  const lead = `${filled} filled columns — more than an Eos export has, so each list offers the Eos text columns`;
  if (matching === 0) return `${lead}; no other column ${searching ? 'matches' : 'is in the file'}.`;
  const which = matching > MAPPING_FOUND_LIMIT ? `the first ${MAPPING_FOUND_LIMIT} of the ${matching} other columns` : matching === 1 ? 'the 1 other column' : `the ${matching} other columns`;
  const where = searching ? (matching === 1 ? 'that matches' : 'that match') : 'in the file';
  return `${lead} and ${which} ${where}. Type part of a name to find another.`;
}

/** The columns a list offers when there are too many for all: the named ones, then those the search finds. */
export function offeredColumns(
  columns: readonly EosColumnStat[],
  query: string,
): { named: EosColumnStat[]; found: EosColumnStat[]; matching: number } {
  const byName = new Map(columns.map((c) => [c.column, c] as const));
  const named = NAMED_EOS_COLUMNS.map((n) => byName.get(n)).filter((c): c is EosColumnStat => c !== undefined);
  const taken = new Set(named.map((c) => c.column));
  const words = query.trim().toUpperCase();
  const found: EosColumnStat[] = [];
  let matching = 0;
  for (const c of columns) {
    if (taken.has(c.column) || (words !== '' && !c.column.toUpperCase().includes(words))) continue;
    matching++;
    if (found.length < MAPPING_FOUND_LIMIT) found.push(c);
  }
  return { named, found, matching };
}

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

const selectStyle: CSSProperties = {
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
};

export function ColumnMappingTable({ columns, mapping, mangledLabels, onChange }: ColumnMappingTableProps) {
  const notice = mangledLabels > 0 ? mangledLabelsNotice(mangledLabels) : null;
  const filled = useMemo(() => columns.filter((c) => c.filled > 0), [columns]);
  const byName = useMemo(() => new Map(filled.map((c) => [c.column, c] as const)), [filled]);
  // A file with more columns than a console writes in one section gets a search instead of lists of every column.
  const wide = filled.length > MAPPING_LIST_LIMIT;
  const [query, setQuery] = useState('');
  const offered = useMemo(() => (wide ? offeredColumns(filled, query) : null), [wide, filled, query]);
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
      {offered && (
        <div className="qvn-mapping-search" style={{ display: 'flex', flexDirection: 'column', gap: 6 }}>
          <input
            type="search"
            aria-label="Find a column"
            placeholder="FIND A COLUMN — type part of its name"
            maxLength={LINE_MAX_CHARS}
            value={query}
            onChange={(e) => setQuery(e.target.value)}
            style={{ ...selectStyle, background: t.bg0 }}
          />
          <span className="qvn-mapping-search-note" style={{ fontSize: 12.5, color: t.tm, lineHeight: 1.45 }}>
            {searchNote(filled.length, offered.matching, query.trim() !== '')}
          </span>
        </div>
      )}
      <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
        <div style={{ ...row, borderTop: 'none', padding: 0, fontSize: 10.5, letterSpacing: '0.16em', color: t.tm }}>
          <span>PASSPORT FIELD</span>
          <span>EOS COLUMN</span>
          <span>WHAT IS IN IT</span>
        </div>
        {EOS_TARGET_FIELDS.map((f) => {
          const chosen = mapping[f.key];
          const stat = chosen === undefined ? undefined : byName.get(chosen);
          const samples = stat && stat.samples.length > 0 ? stat.samples.join(' · ') : '—';
          const listed = offered ? [...offered.named, ...offered.found] : null;
          const extra = offered && stat && !listed!.includes(stat) ? stat : null;
          return (
            <div key={f.key} style={row} data-qvn-field={f.key}>
              <div style={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
                <span style={{ fontSize: 16, letterSpacing: '0.1em', color: t.tx }}>{f.label}</span>
                <span style={{ fontSize: 12, color: t.tm }}>{f.hint}</span>
              </div>
              <select aria-label={f.label} value={stat ? stat.column : ''} onChange={(e) => choose(f.key, e.target.value)} style={selectStyle}>
                <option value="">{NOT_IMPORTED}</option>
                {!offered &&
                  filled.map((c) => (
                    <option key={c.column} value={c.column}>
                      {optionText(c)}
                    </option>
                  ))}
                {offered && extra && <option value={extra.column}>{optionText(extra)}</option>}
                {offered && offered.named.length > 0 && (
                  <optgroup label="EOS TEXT COLUMNS">
                    {offered.named.map((c) => (
                      <option key={c.column} value={c.column}>
                        {optionText(c)}
                      </option>
                    ))}
                  </optgroup>
                )}
                {offered && offered.found.length > 0 && (
                  <optgroup label={query.trim() === '' ? 'OTHER COLUMNS' : `MATCHING “${query.trim()}”`}>
                    {offered.found.map((c) => (
                      <option key={c.column} value={c.column}>
                        {optionText(c)}
                      </option>
                    ))}
                  </optgroup>
                )}
              </select>
              <span title={hoverTitle(samples)} style={{ fontSize: 13, color: t.accTx, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>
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
