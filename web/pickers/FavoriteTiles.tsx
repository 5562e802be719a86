import type { ReactNode } from 'react';
import { pickerStyles as s } from './styles';

export interface FavoriteTile {
  thumb?: ReactNode;
  title: string;
  sub?: string;
  sub2?: string;
}

export interface FavoriteTilesProps<E> {
  items: readonly E[];
  getTile: (entry: E) => FavoriteTile;
  onPick: (entry: E) => void;
  onRemove: (entry: E) => void;
}

export function FavoriteTiles<E>({ items, getTile, onPick, onRemove }: FavoriteTilesProps<E>) {
  if (items.length === 0) return <div style={s.favEmpty}>NO FAVORITES YET</div>;
  return (
    <div style={s.favTilesGrid}>
      {items.map((entry, i) => {
        const tile = getTile(entry);
        return (
          // The ✕ sits beside the tile's key, not inside it, so its press never picks the tile.
          <div key={i} style={{ position: 'relative', display: 'flex' }} data-qvn-fav-tile="">
            <button type="button" className="qvn-key" style={{ ...s.favTile, flex: '1 1 auto', minWidth: 0 }} onClick={() => onPick(entry)}>
              {tile.thumb}
              <span style={s.favTileTitle}>{tile.title}</span>
              {tile.sub ? <span style={s.favTileSub}>{tile.sub}</span> : null}
              {tile.sub2 ? <span style={s.favTileSub2}>{tile.sub2}</span> : null}
            </button>
            <button type="button" title="Remove from favorites" style={s.favTileX} onClick={() => onRemove(entry)}>
              ✕
            </button>
          </div>
        );
      })}
    </div>
  );
}
