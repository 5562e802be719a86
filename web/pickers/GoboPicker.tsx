import { memo, useContext, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { goboCodeLabel, goboTypes, type GoboCatalogue, type GoboEntry, type GoboType } from '../catalogues';
import { normalizeGoboCode, type FavoriteGobo, type Fixture } from '../document';
import { LINE_MAX_CHARS, type PickerProps } from '../grid';
import { styleTokens as t } from '../styles/tokens';
import { ChipGroup, chipStyle } from './ChipGroup';
import { GOBO_PAGE_SIZE, makeFavoriteId } from './favoriteId';
import { FavoriteTiles } from './FavoriteTiles';
import { GoboCatalogueContext } from './goboCatalogue';
import { GoboThumb } from './GoboThumb';
import { PickerFrame } from './PickerFrame';
import { pickerStyles as s } from './styles';
import { useLivePreview } from './useLivePreview';

export type GoboSection = 'THEMES' | 'COLLECT';

/** Where the picker opens: the first theme of the cell's gobo, else its first collection. */
export function goboOpening(cat: GoboCatalogue, code: string): { type: GoboType; section: GoboSection; category: string | null } {
  const row = cat.findGobo(code);
  if (!row) return { type: 'Steel', section: 'THEMES', category: null };
  const theme = row.cats.find((c) => cat.themes.includes(c));
  if (theme !== undefined) return { type: row.type, section: 'THEMES', category: theme };
  const coll = row.cats.find((c) => cat.collections.includes(c));
  if (coll !== undefined) return { type: row.type, section: 'COLLECT', category: coll };
  return { type: row.type, section: 'THEMES', category: null };
}

/** The page that holds the card at index i. */
export const pageHolding = (i: number): number => Math.ceil((i + 1) / GOBO_PAGE_SIZE) * GOBO_PAGE_SIZE;

const NEAR_END_PX = 240;
const favCode = (e: FavoriteGobo): string => normalizeGoboCode(e.code);

// A page is hundreds of cards: a change of the chosen code redraws only the two it concerns.
const GoboCard = memo(function GoboCard({ gobo, chosen, onPick }: { gobo: GoboEntry; chosen: boolean; onPick: (code: string) => void }) {
  return (
    <button
      type="button"
      className="qvn-key"
      data-qvn-gobo={gobo.code}
      title={`${goboCodeLabel(gobo.code)} · ${gobo.name}`}
      style={{ ...s.goboCard, borderColor: chosen ? t.accTx : t.line }}
      onClick={() => onPick(gobo.code)}
    >
      <GoboThumb code={gobo.code} size={40} />
      <span style={s.goboCardCode}>{goboCodeLabel(gobo.code)}</span>
      <span style={s.goboCardName}>{gobo.name}</span>
    </button>
  );
});

export function GoboPicker({ draft, commitValue, cancel, preview, rowWith, favorites, updateFavorites }: PickerProps<Fixture>) {
  const cat = useContext(GoboCatalogueContext);
  const [initial] = useState(() => normalizeGoboCode(draft ?? ''));
  const [opening] = useState(() => goboOpening(cat, initial));
  const [value, setValue] = useState(initial);
  const [type, setType] = useState<GoboType>(opening.type);
  const [section, setSection] = useState<GoboSection>(opening.section);
  const [category, setCategory] = useState<string | null>(opening.category);
  const [query, setQuery] = useState('');
  const [favView, setFavView] = useState(false);
  useLivePreview(preview, () => rowWith(value), [value]);

  const searching = query.trim() !== '';
  const results = useMemo(
    () => (searching ? cat.searchGobos(query, 'All', null) : cat.searchGobos('', type, category)),
    [cat, searching, query, type, category],
  );

  // The page returns to one page whenever what is browsed changes, and grows to hold the chosen card.
  const filterKey = `${query}\u0000${type}\u0000${category ?? ''}`;
  const [page, setPage] = useState({ key: filterKey, size: GOBO_PAGE_SIZE });
  let size = page.key === filterKey ? page.size : GOBO_PAGE_SIZE;
  const chosenIndex = value === '' ? -1 : results.findIndex((g) => g.code === value);
  if (chosenIndex >= size) size = pageHolding(chosenIndex);
  if (page.key !== filterKey || page.size !== size) setPage({ key: filterKey, size });

  const shown = useMemo(() => results.slice(0, size), [results, size]);
  const gridRef = useRef<HTMLDivElement>(null);
  const centred = useRef(false);
  const valueRef = useRef(value);
  valueRef.current = value;
  useLayoutEffect(() => {
    if (centred.current || favView) return;
    const grid = gridRef.current;
    const v = valueRef.current;
    if (!grid || v === '') return;
    const card = [...grid.querySelectorAll<HTMLElement>('[data-qvn-gobo]')].find((el) => el.dataset.qvnGobo === v);
    if (!card) return;
    grid.scrollTop = Math.max(0, card.offsetTop - grid.clientHeight / 2 + card.offsetHeight / 2);
    centred.current = true;
  }, [shown, favView]);

  const chosen = cat.findGobo(value);
  const changed = value !== initial;
  const valid = value !== '' || changed;
  const categories = section === 'THEMES' ? cat.themesForType(type) : cat.collectionsForType(type);

  const browseType = (next: GoboType) => {
    setType(next);
    setCategory((c) => (c !== null && (cat.themesForType(next).includes(c) || cat.collectionsForType(next).includes(c)) ? c : null));
  };

  const addFavorite = () => {
    const c = normalizeGoboCode(value);
    if (c === '') return;
    const name = cat.findGobo(c)?.name;
    updateFavorites((fav) => {
      if (fav.gobo.some((e) => favCode(e).toUpperCase() === c.toUpperCase())) return fav;
      const entry: FavoriteGobo = name === undefined ? { id: makeFavoriteId(), code: c } : { id: makeFavoriteId(), code: c, name };
      return { ...fav, gobo: [...fav.gobo, entry] };
    });
  };

  const onGridScroll = () => {
    const grid = gridRef.current;
    if (!grid) return;
    if (grid.scrollHeight - grid.scrollTop - grid.clientHeight < NEAR_END_PX && size < results.length) {
      setPage({ key: filterKey, size: size + GOBO_PAGE_SIZE });
    }
  };

  const muted = searching ? s.goboMuted : null;
  return (
    <PickerFrame valid={valid} onApply={() => commitValue(value)} onCancel={cancel} onAddFav={favView ? undefined : addFavorite}>
      <ChipGroup>
        <button type="button" className="qvn-key" style={chipStyle(!favView, false)} onClick={() => setFavView(false)}>
          GOBO
        </button>
        <button type="button" className="qvn-key" style={chipStyle(favView, false)} onClick={() => setFavView(true)}>
          GOBO FAV
        </button>
      </ChipGroup>
      {favView ? (
        <FavoriteTiles
          items={favorites.gobo}
          getTile={(e) => ({ thumb: <GoboThumb code={favCode(e)} size={40} />, title: goboCodeLabel(e.code), sub: e.name ?? '' })}
          onPick={(e) => {
            setValue(favCode(e));
            setFavView(false);
          }}
          onRemove={(e) => updateFavorites((fav) => ({ ...fav, gobo: fav.gobo.filter((x) => x.id !== e.id) }))}
        />
      ) : (
        <>
          <div style={{ display: 'flex', alignItems: 'center', gap: 8, fontSize: 17, minHeight: 28 }} data-qvn-gobo-chosen="">
            <span style={{ flex: '1 1 auto', minWidth: 0, display: 'flex', alignItems: 'center', gap: 8, overflow: 'hidden' }}>
              {chosen && <GoboThumb code={chosen.code} size={22} />}
              <span style={{ whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>
                {chosen ? `${goboCodeLabel(chosen.code)} · ${chosen.name}` : goboCodeLabel(value)}
              </span>
            </span>
            <button
              type="button"
              className="qvn-key"
              title="Remove the gobo — the window stays open"
              disabled={value === ''}
              style={{ ...s.lineClear, color: value === '' ? t.tl : t.cancelTx }}
              onClick={() => setValue('')}
            >
              CLEAR
            </button>
          </div>
          <div style={{ display: 'flex', alignItems: 'center', gap: 8, borderBottom: `1px solid ${t.line}` }}>
            <input
              style={s.bareInput}
              placeholder="SEARCH — CODE OR NAME…"
              maxLength={LINE_MAX_CHARS}
              value={query}
              onChange={(e) => setQuery(e.target.value)}
            />
            <span style={s.goboFound} data-qvn-gobo-count="">
              {results.length > size ? `${size} OF ${results.length}` : `${results.length} FOUND`}
            </span>
          </div>
          <div style={{ ...s.goboHeadRow, ...muted }}>
            <button
              type="button"
              className="qvn-key"
              title="Themes ⇄ author collections"
              style={s.goboSectBtn}
              onClick={() => {
                setSection((x) => (x === 'THEMES' ? 'COLLECT' : 'THEMES'));
                setCategory(null);
              }}
            >
              {section}
              <span style={s.goboSectMark}>⇄</span>
            </button>
            <div style={{ flex: '1 1 auto', minWidth: 0 }}>
              <ChipGroup one>
                {goboTypes.map((g) => (
                  <button
                    key={g}
                    type="button"
                    className="qvn-key"
                    style={{ ...chipStyle(g === type, false), minHeight: 34, padding: '2px 2px', fontSize: 11.5 }}
                    onClick={() => browseType(g)}
                  >
                    {g.toUpperCase()}
                  </button>
                ))}
              </ChipGroup>
            </div>
          </div>
          <div style={s.goboCols}>
            <div style={{ ...s.goboCatCol, ...muted }}>
              <button
                type="button"
                className="qvn-row"
                style={{ ...s.goboCat, ...(category === null ? s.goboCatSel : null) }}
                onClick={() => setCategory(null)}
              >
                ALL
              </button>
              {categories.length === 0 ? (
                <span style={{ ...s.goboCat, cursor: 'default', color: t.tl }}>—</span>
              ) : (
                categories.map((c) => (
                  <button
                    key={c}
                    type="button"
                    className="qvn-row"
                    title={c}
                    style={{ ...s.goboCat, ...(category === c ? s.goboCatSel : null) }}
                    onClick={() => setCategory((x) => (x === c ? null : c))}
                  >
                    {c.toUpperCase()}
                  </button>
                ))
              )}
            </div>
            <div ref={gridRef} style={s.goboGridWrap} onScroll={onGridScroll} data-qvn-gobo-grid="">
              {shown.length === 0 ? (
                <div style={s.favEmpty}>NO MATCHES</div>
              ) : (
                <div style={s.goboGrid}>
                  {shown.map((g) => (
                    <GoboCard key={g.code} gobo={g} chosen={g.code === value} onPick={setValue} />
                  ))}
                </div>
              )}
            </div>
          </div>
        </>
      )}
    </PickerFrame>
  );
}
