// Stand-ins for the grid's picker types until web/grid lands them; one module, so the
// switch to the real names is one import line per file.
import { createContext } from 'react';
import type { Favorites, Fixture } from '../document';

export interface PickerProps<R = any> {
  row: R;
  draft: string;
  commitValue: (value: string) => void;
  applyRow: (f: (row: R) => R) => void;
  cancel: () => void;
  preview: (row: R | null) => void;
  rowWith: (value: string) => R;
  favorites: Favorites;
  updateFavorites: (f: (favorites: Favorites) => Favorites) => void;
}

export const GroupFixturesContext = createContext<readonly Fixture[]>([]);
