import { useState } from 'react';
import {
  fixtureTypeTree, typeCategories, typeChipLabels, typeSelectionNode, typeSelectionText, type TypeCategory,
  type TypeSelection, type TypeTreeNode,
} from '../catalogues';
import { toFieldText, type FavoriteType, type Fixture } from '../document';
import { LINE_MAX_CHARS, type PickerProps } from '../grid';
import { ChipGroup, chipStyle } from './ChipGroup';
import { makeFavoriteId } from './favoriteId';
import { FavoriteTiles } from './FavoriteTiles';
import { PickerFrame } from './PickerFrame';
import { pickerStyles as s } from './styles';
import { openTypeText } from './typeSelection';
import { useLivePreview } from './useLivePreview';

const TREE_CATEGORIES = typeCategories.filter((c) => c.key !== 'CUSTOM' && c.key !== 'FAVORITES');
const typeOf = (e: FavoriteType): string => (e.type === null || e.type === undefined ? '' : toFieldText(e.type));
const filled = (v: unknown): string => (typeof v === 'string' ? v : '');

function typesOf(category: TypeSelection['category']): Readonly<Record<string, TypeTreeNode>> | null {
  if (category === '' || !Object.hasOwn(fixtureTypeTree, category)) return null;
  const entry = fixtureTypeTree[category];
  return 'types' in entry ? entry.types : null;
}

interface SubRow {
  level: number;
  names: string[];
  node: TypeTreeNode;
  chosen: string | undefined;
}

/** One row per chosen sub-type level and one for the first level without a choice. */
function subTypeRows(sel: TypeSelection): SubRow[] {
  const types = typesOf(sel.category);
  if (!types || sel.type === null || !Object.hasOwn(types, sel.type)) return [];
  const rows: SubRow[] = [];
  let node = types[sel.type];
  for (let level = 0; node.subs; level++) {
    const chosen = sel.subPath[level];
    rows.push({ level, names: Object.keys(node.subs), node, chosen });
    if (chosen === undefined || !Object.hasOwn(node.subs, chosen)) break;
    node = node.subs[chosen];
  }
  return rows;
}

export function FixtureTypePicker({ draft, commitValue, cancel, preview, rowWith, favorites, updateFavorites }: PickerProps<Fixture>) {
  const [sel, setSel] = useState<TypeSelection>(() => openTypeText(draft));
  const [favView, setFavView] = useState(false);
  const text = typeSelectionText(sel);
  useLivePreview(preview, () => rowWith(text), [text, sel]);
  const custom = sel.category === 'CUSTOM';
  const types = typesOf(sel.category);
  const node = typeSelectionNode(sel);

  const addFavorite = () => {
    if (text.trim() === '') return;
    updateFavorites((fav) =>
      fav.types.some((e) => typeOf(e).toUpperCase() === text.toUpperCase())
        ? fav
        : { ...fav, types: [...fav.types, { id: makeFavoriteId(), type: text }] },
    );
  };

  const chooseCategory = (key: TypeCategory) =>
    setSel((x) => ({ category: key, type: null, subPath: [], steps: {}, note: x.note, custom: '' }));

  return (
    <PickerFrame
      valid={text.trim() !== ''}
      onApply={() => commitValue(text)}
      onCancel={cancel}
      onAddFav={favView ? undefined : addFavorite}
    >
      <ChipGroup>
        <button
          type="button"
          className="qvn-key"
          style={chipStyle(!favView && !custom, false)}
          onClick={() => {
            setFavView(false);
            if (custom) setSel({ category: 'STATIC LIGHT', type: null, subPath: [], steps: {}, note: '', custom: '' });
          }}
        >
          BY TYPE
        </button>
        <button
          type="button"
          className="qvn-key"
          style={chipStyle(!favView && custom, false)}
          onClick={() => {
            setFavView(false);
            setSel((x) => ({ category: 'CUSTOM', type: null, subPath: [], steps: {}, note: x.note, custom: x.category === 'CUSTOM' ? x.custom : '' }));
          }}
        >
          CUSTOM
        </button>
        <button type="button" className="qvn-key" style={chipStyle(favView, false)} onClick={() => setFavView(true)}>
          FAVORITE
        </button>
      </ChipGroup>
      {favView ? (
        <FavoriteTiles
          items={favorites.types}
          getTile={(e) => ({
            title: typeOf(e),
            sub: [filled(e.brand), filled(e.model)].filter((v) => v !== '').join(' '),
            sub2: filled(e.family),
          })}
          onPick={(e) => {
            setSel(openTypeText(typeOf(e)));
            setFavView(false);
          }}
          onRemove={(e) => updateFavorites((fav) => ({ ...fav, types: fav.types.filter((x) => x.id !== e.id) }))}
        />
      ) : custom ? (
        <input
          autoFocus
          style={s.searchInput}
          placeholder="CUSTOM TYPE…"
          maxLength={LINE_MAX_CHARS}
          value={sel.custom}
          onChange={(e) => {
            const v = e.target.value;
            setSel((x) => ({ ...x, custom: v }));
          }}
        />
      ) : (
        <>
          <ChipGroup>
            {TREE_CATEGORIES.map((c) => (
              <button
                key={c.key}
                type="button"
                className="qvn-key"
                style={chipStyle(sel.category === c.key, sel.category !== '')}
                onClick={() => chooseCategory(c.key)}
              >
                {c.label}
              </button>
            ))}
          </ChipGroup>
          {types && (
            <ChipGroup>
              {Object.keys(types).map((name) => (
                <button
                  key={name}
                  type="button"
                  className="qvn-key"
                  style={chipStyle(sel.type === name, sel.type !== null)}
                  onClick={() => setSel((x) => ({ ...x, type: x.type === name ? null : name, subPath: [], steps: {} }))}
                >
                  {(typeChipLabels[sel.category as TypeCategory]?.[name] ?? name).toUpperCase()}
                </button>
              ))}
            </ChipGroup>
          )}
          {subTypeRows(sel).map((r) => (
            <ChipGroup one key={`sub${r.level}`}>
              {r.names.map((name) => (
                <button
                  key={name}
                  type="button"
                  className="qvn-key"
                  style={chipStyle(r.chosen === name, r.chosen !== undefined)}
                  onClick={() =>
                    setSel((x) => ({
                      ...x,
                      subPath: x.subPath[r.level] === name ? x.subPath.slice(0, r.level) : [...x.subPath.slice(0, r.level), name],
                      steps: {},
                    }))
                  }
                >
                  {(r.node.subs![name].chipLabel ?? name).toUpperCase()}
                </button>
              ))}
            </ChipGroup>
          ))}
          {(node?.steps ?? []).map((step) => {
            const chosen = sel.steps[step.key];
            return (
              <ChipGroup one key={`step-${step.key}`}>
                {step.opts.map((opt) => (
                  <button
                    key={opt}
                    type="button"
                    className="qvn-key"
                    style={chipStyle(chosen === opt, !!chosen)}
                    onClick={() =>
                      setSel((x) => ({ ...x, steps: { ...x.steps, [step.key]: x.steps[step.key] === opt ? '' : opt } }))
                    }
                  >
                    {opt}
                  </button>
                ))}
              </ChipGroup>
            );
          })}
        </>
      )}
    </PickerFrame>
  );
}
