import { useEffect, useRef, useState } from 'react';
import { toFieldText, type FavoriteLoc, type Fixture } from '../document';
import { LINE_MAX_CHARS, type PickerProps } from '../grid';
import { ChipGroup, chipStyle } from './ChipGroup';
import { makeFavoriteId } from './favoriteId';
import { FavoriteTiles } from './FavoriteTiles';
import { Keypad } from './Keypad';
import { DIGIT_KEYS, isDigitKey } from './keys';
import {
  formatLocation, LOCATION_TYPES, locationGrammar, openLocation, parseLocation, type LocationParts, type LocationType,
} from './location';
import { PickerFrame } from './PickerFrame';
import { pickerStyles as s } from './styles';
import { useLivePreview } from './useLivePreview';

const NUM_CHARS = 5;
const positionOf = (e: FavoriteLoc): string => (e.position === null || e.position === undefined ? '' : toFieldText(e.position));

export function LocationPicker({ draft, commitValue, cancel, preview, rowWith, favorites, updateFavorites }: PickerProps<Fixture>) {
  const [parts, setParts] = useState<LocationParts>(() => openLocation(draft ?? ''));
  const [favView, setFavView] = useState(false);
  const [keypad, setKeypad] = useState(false);
  const pad = useRef<HTMLDivElement>(null);
  // The keypad opens under the chips, past the end of a short window's picker: scrolled into view whole.
  useEffect(() => {
    if (keypad) pad.current?.scrollIntoView?.({ block: 'nearest' });
  }, [keypad]);
  const [fresh, setFresh] = useState(true);
  const text = formatLocation(parts);
  useLivePreview(preview, () => rowWith(text), [
    parts.type, parts.subType, parts.side, parts.num, parts.height, parts.custom, parts.note,
  ]);
  const rule = locationGrammar[parts.type];
  const usable = text.trim() !== '' && text !== 'CUSTOM';

  const chooseType = (type: LocationType) => {
    setFavView(false);
    setKeypad(false);
    setParts((p) => ({ type, subType: type === 'LX' ? 'LX' : '', side: '', num: '', height: '', custom: p.custom, note: '' }));
  };

  const addFavorite = () => {
    const position = text.trim();
    if (position === '' || position === 'CUSTOM') return;
    updateFavorites((fav) =>
      fav.loc.some((e) => positionOf(e).toUpperCase() === position.toUpperCase())
        ? fav
        : { ...fav, loc: [...fav.loc, { id: makeFavoriteId(), position }] },
    );
  };

  const onKey = (key: string) => {
    if (key === 'del') {
      setFresh(false);
      setParts((p) => ({ ...p, num: p.num.slice(0, -1) }));
    } else if (isDigitKey(key)) {
      setParts((p) => ({ ...p, num: ((fresh ? '' : p.num) + key).slice(0, NUM_CHARS) }));
      setFresh(false);
    }
  };

  const showHeights = rule.height.length > 0 && !rule.skipHeightFor.includes(parts.subType);
  return (
    <PickerFrame valid={usable} onApply={() => commitValue(text)} onCancel={cancel} onAddFav={favView ? undefined : addFavorite}>
      <ChipGroup>
        {LOCATION_TYPES.map((type) => (
          <button
            key={type}
            type="button"
            className="qvn-key"
            style={chipStyle(!favView && parts.type === type, false)}
            onClick={() => chooseType(type)}
          >
            {type}
          </button>
        ))}
        <button type="button" className="qvn-key" style={chipStyle(favView, false)} onClick={() => setFavView(true)}>
          FAVORITE
        </button>
      </ChipGroup>
      {favView ? (
        <FavoriteTiles
          items={favorites.loc}
          getTile={(e) => ({ title: positionOf(e) })}
          onPick={(e) => {
            setParts(parseLocation(positionOf(e)));
            setFavView(false);
          }}
          onRemove={(e) => updateFavorites((fav) => ({ ...fav, loc: fav.loc.filter((x) => x.id !== e.id) }))}
        />
      ) : parts.type === 'CUSTOM' ? (
        <input
          autoFocus
          style={s.searchInput}
          placeholder="CUSTOM LOCATION TEXT…"
          maxLength={LINE_MAX_CHARS}
          value={parts.custom}
          onChange={(e) => {
            const custom = e.target.value;
            setParts((p) => ({ ...p, custom }));
          }}
        />
      ) : (
        <>
          {rule.subs.length > 0 && (
            <ChipGroup one>
              {rule.subs.map((w) => (
                <button
                  key={w}
                  type="button"
                  className="qvn-key"
                  style={chipStyle(parts.subType === w, parts.subType !== '')}
                  onClick={() =>
                    setParts((p) => ({ ...p, subType: p.subType === w ? '' : w, side: '', num: '', height: '' }))
                  }
                >
                  {w}
                </button>
              ))}
            </ChipGroup>
          )}
          {rule.sides.length > 0 && (
            <ChipGroup one>
              {rule.sides.map((w) => (
                <button
                  key={w}
                  type="button"
                  className="qvn-key"
                  style={chipStyle(parts.side === w, parts.side !== '')}
                  onClick={() => setParts((p) => ({ ...p, side: p.side === w ? '' : w }))}
                >
                  {w}
                </button>
              ))}
            </ChipGroup>
          )}
          <ChipGroup one>
            {showHeights &&
              rule.height.map((w) => (
                <button
                  key={w}
                  type="button"
                  className="qvn-key"
                  style={chipStyle(parts.height === w, parts.height !== '')}
                  onClick={() => setParts((p) => ({ ...p, height: p.height === w ? '' : w }))}
                >
                  {w}
                </button>
              ))}
            <button
              type="button"
              className="qvn-key"
              title="Enter the number"
              style={{ ...s.numVal, ...(keypad ? s.numValOn : null) }}
              onClick={() => {
                setKeypad((k) => !k);
                setFresh(true);
              }}
            >
              {`#${parts.num}`}
            </button>
          </ChipGroup>
          {keypad && (
            <div ref={pad}>
              <Keypad keys={DIGIT_KEYS} onKey={onKey} />
            </div>
          )}
        </>
      )}
    </PickerFrame>
  );
}
