import { useMemo, useState } from 'react';
import { findGelsByNumber, gelCatalogue, gelHex } from '../catalogues';
import { toFieldText, type FavoriteGel, type Fixture } from '../document';
import type { PickerProps } from '../grid';
import { styleTokens as t } from '../styles/tokens';
import { ChipGroup, chipStyle } from './ChipGroup';
import { makeFavoriteId } from './favoriteId';
import { FavoriteTiles } from './FavoriteTiles';
import { gelDropLast, gelKey, gelStart, gelTyped, gelValue, type GelState } from './gel';
import { Keypad } from './Keypad';
import { GEL_KEYS } from './keys';
import { PickerFrame } from './PickerFrame';
import { pickerStyles as s } from './styles';
import { useLivePreview } from './useLivePreview';

const codeOf = (e: FavoriteGel): string => (e.code === null || e.code === undefined ? '' : toFieldText(e.code));

export function GelPicker({ draft, commitValue, cancel, preview, rowWith, favorites, updateFavorites }: PickerProps<Fixture>) {
  const [state, setState] = useState<GelState>(() => gelStart(draft ?? ''));
  const [favView, setFavView] = useState(false);
  const value = gelValue(state);
  useLivePreview(preview, () => rowWith(value), [value]);
  const candidates = useMemo(() => (state.buffer === '' ? [] : findGelsByNumber(state.buffer)), [state.buffer]);

  const addFavorite = () => {
    const code = state.chosen;
    if (code === null || code === '') return;
    const name = gelCatalogue.find((g) => g.code === code)?.name;
    updateFavorites((fav) => {
      if (fav.gel.some((e) => codeOf(e).toUpperCase() === code.toUpperCase())) return fav;
      const entry: FavoriteGel = name === undefined ? { id: makeFavoriteId(), code } : { id: makeFavoriteId(), code, name };
      return { ...fav, gel: [...fav.gel, entry] };
    });
  };

  const valid = value.trim() !== '';
  return (
    <PickerFrame
      valid={valid}
      onApply={() => commitValue(value.trim())}
      onCancel={cancel}
      onAddFav={favView ? undefined : addFavorite}
    >
      <ChipGroup>
        <button type="button" className="qvn-key" style={chipStyle(!favView, false)} onClick={() => setFavView(false)}>
          GEL
        </button>
        <button type="button" className="qvn-key" style={chipStyle(favView, false)} onClick={() => setFavView(true)}>
          GEL FAV
        </button>
      </ChipGroup>
      {favView ? (
        <FavoriteTiles
          items={favorites.gel}
          getTile={(e) => ({
            thumb: <span style={{ ...s.swatch, width: 30, height: 30, background: gelHex(codeOf(e)) ?? 'transparent' }} />,
            title: codeOf(e),
            sub: e.name ?? '',
          })}
          onPick={(e) => {
            const code = codeOf(e);
            setState({ chain: '', buffer: '', chosen: code === '' ? null : code });
            setFavView(false);
          }}
          onRemove={(e) => updateFavorites((fav) => ({ ...fav, gel: fav.gel.filter((x) => x.id !== e.id) }))}
        />
      ) : (
        <>
          <label style={s.gelInputLine}>
            {state.chain !== '' && <span style={{ color: t.tm }}>{`${state.chain}\u00a0\u00a0+\u00a0\u00a0`}</span>}
            <span>#</span>
            <input
              autoFocus
              inputMode="numeric"
              aria-label="Filter number"
              style={s.gelBufInput}
              value={state.buffer}
              placeholder={state.chain === '' ? '000' : ''}
              onChange={(e) => setState((st) => gelTyped(st, e.target.value))}
              onKeyDown={(e) => {
                if (e.key === '+' || e.key === '=') {
                  e.preventDefault();
                  setState((st) => gelKey(st, 'plus'));
                } else if (e.key === 'Backspace' && state.buffer === '' && state.chain !== '') {
                  e.preventDefault();
                  setState(gelDropLast);
                }
              }}
            />
          </label>
          <Keypad keys={GEL_KEYS} onKey={(k) => setState((st) => gelKey(st, k))} />
          <div style={s.gelVarBox}>
            {state.buffer === '' ? (
              <div style={s.emptyNote}>enter a filter number</div>
            ) : candidates.length === 0 ? (
              <div style={s.emptyNote}>{`no filter #${state.buffer}`}</div>
            ) : (
              candidates.map((g) => (
                <button
                  key={g.code}
                  type="button"
                  className="qvn-key"
                  data-qvn-gel={g.code}
                  style={{ ...s.gelVarRow, borderColor: g.code === state.chosen ? t.accTx : t.line }}
                  onClick={() => setState((st) => ({ ...st, chosen: g.code }))}
                >
                  <span style={{ ...s.swatch, width: 18, height: 18, background: g.hex }} />
                  <span style={{ display: 'flex', flexDirection: 'column', minWidth: 0 }}>
                    <span style={s.gelVarTop}>{`${g.code} · ${g.name}`}</span>
                    <span style={s.gelVarSub}>{`${g.brand} ${g.collection}`}</span>
                  </span>
                </button>
              ))
            )}
          </div>
        </>
      )}
    </PickerFrame>
  );
}
