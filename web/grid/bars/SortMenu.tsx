import { useState } from 'react';
import { shadowClass } from '../../styles/shadows';
import { styleTokens as t, TILE_GAP } from '../../styles/tokens';
import { LAYERS } from '../../styles/layers';
import type { SortField, SortSpec } from '../types';
import { KEY_HEIGHT } from './barConstants';
import { KeyButton } from './KeyButton';

export interface SortMenuProps {
  width: number;
  fields: SortField[];
  sort: SortSpec | null;
  onSort: (sort: SortSpec | null) => void;
}

const arrow = (dir: 1 | -1) => (dir === 1 ? '↑' : '↓');

/** The next sort when a field is chosen: the sorted field flips, another starts ascending. */
export function nextSort(sort: SortSpec | null, key: string): SortSpec {
  return sort && sort.key === key ? { key, dir: sort.dir === 1 ? -1 : 1 } : { key, dir: 1 };
}

export function SortMenu({ width, fields, sort, onSort }: SortMenuProps) {
  const [open, setOpen] = useState(false);
  const current = sort ? fields.find((f) => f.key === sort.key) : undefined;
  const choose = (next: SortSpec | null) => {
    setOpen(false);
    onSort(next);
  };
  const item = (active: boolean) => ({
    height: KEY_HEIGHT,
    padding: '0 9px',
    background: t.bg2,
    border: `1px solid ${active ? t.accTx : t.line2}`,
    color: active ? t.accTx : t.keyTx,
    borderRadius: 4,
    fontSize: 12,
    fontWeight: 300,
    letterSpacing: '0.06em',
    whiteSpace: 'nowrap' as const,
    fontFamily: 'inherit',
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'space-between',
    cursor: 'pointer',
  });
  return (
    <div style={{ position: 'relative', display: 'flex', flex: '0 0 auto' }}>
      <KeyButton width={width} tone={sort ? 'accent' : 'plain'} title="Sort the view — the document order is not changed" onClick={() => setOpen(!open)}>
        {current && sort ? `${current.label} ${arrow(sort.dir)}` : 'SORT'}
      </KeyButton>
      {open && (
        <>
          <div className="qvn-sort-catcher" style={{ position: 'fixed', inset: 0, zIndex: LAYERS.sortCatcher }} onMouseDown={() => setOpen(false)} />
          <div
            role="menu"
            className={shadowClass('menu', { radius: 6 })}
            style={{
              position: 'absolute',
              right: 0,
              top: KEY_HEIGHT + TILE_GAP,
              zIndex: LAYERS.sortMenu,
              minWidth: 168,
              display: 'flex',
              flexDirection: 'column',
              gap: 5,
              padding: 5,
              background: t.bg1,
              border: `1px solid ${t.line2}`,
              borderRadius: 6,
            }}
          >
            <button type="button" role="menuitem" className="qvn-key" style={{ ...item(false), color: sort ? t.keyTx : t.tm }} onClick={() => choose(null)}>
              IN ORDER
            </button>
            {fields.map((f) => {
              const active = !!sort && sort.key === f.key;
              return (
                <button key={f.key} type="button" role="menuitem" className="qvn-key" style={item(active)} onClick={() => choose(nextSort(sort, f.key))}>
                  <span>{f.label}</span>
                  {active && <span style={{ color: t.accTx }}>{arrow(sort!.dir)}</span>}
                </button>
              );
            })}
          </div>
        </>
      )}
    </div>
  );
}
