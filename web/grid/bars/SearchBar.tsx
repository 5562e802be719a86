import { memo } from 'react';
import { shadowClass } from '../../styles/shadows';
import { styleTokens as t } from '../../styles/tokens';
import type { EntityLabel, SortField, SortSpec } from '../types';
import { BAR_INSET, KEY_HEIGHT } from './barConstants';
import { barClass, barStyle, LOW_BAR_HEIGHT } from './barStyles';
import { KeyButton } from './KeyButton';
import { SortMenu } from './SortMenu';
import { LINE_MAX_CHARS } from '../texts';

export interface SearchBarProps {
  photoWidth: number;
  accent: string;
  entity: EntityLabel;
  query: string;
  onQuery: (query: string) => void;
  shown: number;
  total: number;
  sortFields: SortField[];
  sort: SortSpec | null;
  onSort: (sort: SortSpec | null) => void;
  onAdd: () => void;
  onDelete: () => void;
  deleteCount: number;
  canMove: boolean;
  onMove: (step: -1 | 1) => void;
}

/** The search field's shadow. */
export const searchFieldClass = () => shadowClass('key', { radius: 4, border: 0 });

export const SearchBar = memo(function SearchBar(p: SearchBarProps) {
  const half = (p.photoWidth - 5) / 2;
  return (
    <div className={`qvn-search-bar ${barClass('top', LOW_BAR_HEIGHT)}`} style={{ ...barStyle('top'), paddingLeft: BAR_INSET }}>
      {/* The field's shadow, on its box: a text field draws no ::before. */}
      <div className={searchFieldClass()} style={{ position: 'relative', flex: '1 1 auto', display: 'flex', minWidth: 120 }}>
        <input
          className="qvn-search"
          value={p.query}
          placeholder="SEARCH…"
          maxLength={LINE_MAX_CHARS}
          onChange={(e) => p.onQuery(e.target.value)}
          style={{
            flex: '1 1 auto',
            height: KEY_HEIGHT,
            background: t.bg2,
            color: t.tx,
            border: `1px solid ${t.line2}`,
            borderRadius: 4,
            padding: '0 10px',
            fontSize: 12,
            letterSpacing: '0.1em',
            outline: 'none',
            fontFamily: 'inherit',
            minWidth: 0,
            boxSizing: 'border-box',
          }}
        />
        {p.query !== '' && (
          <span style={{ position: 'absolute', right: 10, top: '50%', transform: 'translateY(-50%)', fontSize: 10.5, color: t.tm, pointerEvents: 'none' }}>
            {`${p.shown} / ${p.total}`}
          </span>
        )}
      </div>
      <SortMenu width={p.photoWidth} fields={p.sortFields} sort={p.sort} onSort={p.onSort} />
      <KeyButton width={p.photoWidth} color={p.accent} title={`Add a ${p.entity.toLowerCase()} and start editing it`} onClick={p.onAdd}>
        {`+ ADD ${p.entity}`}
      </KeyButton>
      <KeyButton width={p.photoWidth} tone="danger" disabled={p.deleteCount === 0} onClick={p.onDelete}>
        {p.deleteCount > 0 ? `✕ DELETE (${p.deleteCount})` : '✕ DELETE'}
      </KeyButton>
      <KeyButton width={half} title="Move up" disabled={!p.canMove} onClick={() => p.onMove(-1)}>
        UP
      </KeyButton>
      <KeyButton width={half} title="Move down" disabled={!p.canMove} onClick={() => p.onMove(1)}>
        DOWN
      </KeyButton>
    </div>
  );
});
