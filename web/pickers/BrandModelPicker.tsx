import { useLayoutEffect, useRef, useState } from 'react';
import { catalogueFamilies, catalogueModels, fixtureCatalogue } from '../catalogues';
import type { FavoriteType, Fixture } from '../document';
import { LINE_MAX_CHARS, type PickerProps } from '../grid';
import { fixtureTypeKey } from '../document';
import {
  brandModelRow, brandModelStart, brandModelValid, favoriteChoices, made, modulesOf, passesFilter, pressBrand,
  pressFamily, pressModel, pressVariant, variantText, type BrandModelChoices,
} from './brandModel';
import { ChipGroup, chipStyle } from './ChipGroup';
import { makeFavoriteId } from './favoriteId';
import { FavoriteTiles } from './FavoriteTiles';
import { PickerFrame } from './PickerFrame';
import { pickerStyles as s } from './styles';
import { useLivePreview } from './useLivePreview';

const filled = (v: unknown): string => (typeof v === 'string' ? v : '');

function ListColumn({ placeholder, filter, onFilter, items }: {
  placeholder: string;
  filter: string;
  onFilter: (v: string) => void;
  items: { key: string; label: string; title?: string; selected: boolean; onPress: () => void }[];
}) {
  const list = useRef<HTMLDivElement>(null);
  // The list opens on the choice the row holds, however far down the catalogue it stands.
  useLayoutEffect(() => {
    const box = list.current;
    const chosen = box?.querySelector<HTMLElement>('[aria-pressed="true"]');
    if (!box || !chosen) return;
    const top = chosen.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop;
    if (top < box.scrollTop || top + chosen.offsetHeight > box.scrollTop + box.clientHeight) box.scrollTop = top - (box.clientHeight - chosen.offsetHeight) / 2;
    // Only when the picker opens: later presses choose rows the user can already see.
  }, []);
  return (
    <div style={s.col}>
      <input style={s.colInput} placeholder={placeholder} maxLength={LINE_MAX_CHARS} value={filter} onChange={(e) => onFilter(e.target.value)} />
      <div ref={list} style={s.colScroll} data-qvn-list={placeholder}>
        {items.map((it) => (
          <button
            key={it.key}
            type="button"
            className="qvn-row"
            title={it.title}
            aria-pressed={it.selected}
            style={{ ...s.listItem, ...(it.selected ? s.listItemSel : null) }}
            onClick={it.onPress}
          >
            {it.label}
          </button>
        ))}
      </div>
    </div>
  );
}

export function BrandModelPicker({ row, applyRow, cancel, preview, favorites, updateFavorites }: PickerProps<Fixture>) {
  const [c, setC] = useState<BrandModelChoices>(() => brandModelStart(row));
  const [filters, setFilters] = useState({ brand: '', family: '', model: '' });
  const [favView, setFavView] = useState(false);
  useLivePreview(preview, () => brandModelRow(row, c), [c.brand, c.family, c.model, c.variant]);

  const brands = fixtureCatalogue.filter((b) => passesFilter(b.brand, filters.brand));
  const families = made(c.brand) ? catalogueFamilies(c.brand!).filter((f) => passesFilter(f.family, filters.family)) : [];
  const models =
    made(c.brand) && made(c.family) ? catalogueModels(c.brand!, c.family!).filter((m) => passesFilter(m.name, filters.model)) : [];
  const mods = modulesOf(c);

  const addFavorite = () => {
    const type = filled(row.type);
    if (!made(c.brand) && !made(c.model) && type === '') return;
    const fields = { type, brand: c.brand, family: c.family, model: c.model, variant: c.variant };
    const key = fixtureTypeKey(fields);
    updateFavorites((fav) => {
      if (fav.types.some((e) => fixtureTypeKey(e) === key)) return fav;
      const entry: FavoriteType = { id: makeFavoriteId(), type };
      for (const k of ['brand', 'family', 'model', 'variant'] as const) if (made(c[k])) entry[k] = c[k];
      return { ...fav, types: [...fav.types, entry] };
    });
  };

  return (
    <PickerFrame
      valid={brandModelValid(c)}
      onApply={() => applyRow((current) => brandModelRow(current, c))}
      onCancel={cancel}
      onAddFav={favView ? undefined : addFavorite}
    >
      <ChipGroup>
        <button type="button" className="qvn-key" style={chipStyle(!favView, false)} onClick={() => setFavView(false)}>
          BY BRAND
        </button>
        <button type="button" className="qvn-key" style={chipStyle(favView, false)} onClick={() => setFavView(true)}>
          FAVORITE
        </button>
      </ChipGroup>
      {favView ? (
        <FavoriteTiles
          items={favorites.types}
          getTile={(e) => ({
            title: filled(e.brand) !== '' ? filled(e.brand) : filled(e.type),
            sub: [filled(e.family), filled(e.model)].filter((v) => v !== '').join(' '),
            sub2: filled(e.variant),
          })}
          onPick={(e) => {
            setC(favoriteChoices(e));
            setFavView(false);
          }}
          onRemove={(e) => updateFavorites((fav) => ({ ...fav, types: fav.types.filter((x) => x.id !== e.id) }))}
        />
      ) : (
        <>
          <div style={s.columns}>
            <ListColumn
              placeholder="BRAND…"
              filter={filters.brand}
              onFilter={(v) => setFilters((f) => ({ ...f, brand: v }))}
              items={brands.map((b) => ({
                key: b.brand,
                label: b.brand.toUpperCase(),
                selected: b.brand === c.brand,
                onPress: () => setC((x) => pressBrand(x, b.brand)),
              }))}
            />
            <ListColumn
              placeholder="FAMILY…"
              filter={filters.family}
              onFilter={(v) => setFilters((f) => ({ ...f, family: v }))}
              items={families.map((f) => ({
                key: f.family,
                label: f.family.toUpperCase(),
                selected: f.family === c.family,
                onPress: () => setC((x) => pressFamily(x, f.family)),
              }))}
            />
            <ListColumn
              placeholder="MODEL…"
              filter={filters.model}
              onFilter={(v) => setFilters((f) => ({ ...f, model: v }))}
              items={models.map((m) => ({
                key: m.name,
                label: m.name.toUpperCase(),
                title: m.optic ? `${m.type} · ${m.optic}` : m.type,
                selected: m.name === c.model,
                onPress: () => setC((x) => pressModel(x, m.name)),
              }))}
            />
          </div>
          {mods.length > 0 && (
            <ChipGroup one>
              {mods.map((m) => {
                const v = variantText(m);
                return (
                  <button
                    key={`${m.code}-${m.name}`}
                    type="button"
                    className="qvn-key"
                    title={m.name}
                    style={chipStyle(v === c.variant, made(c.variant))}
                    onClick={() => setC((x) => pressVariant(x, v))}
                  >
                    {v.toUpperCase()}
                  </button>
                );
              })}
            </ChipGroup>
          )}
        </>
      )}
    </PickerFrame>
  );
}
