// The catalogue the gobo picker browses: the built-in one, or another made by
// createGoboCatalogue (tests page through a generated one of the real size).
import { createContext } from 'react';
import {
  findGobo, goboCatalogue, goboCategories, goboCollections, goboCollectionsForType, goboThemes, goboThemesForType,
  searchGobos, type GoboCatalogue,
} from '../catalogues';

export const builtInGoboCatalogue: GoboCatalogue = {
  rows: goboCatalogue,
  categories: goboCategories,
  themes: goboThemes,
  collections: goboCollections,
  findGobo,
  searchGobos,
  themesForType: (type) => goboThemesForType(type as never),
  collectionsForType: (type) => goboCollectionsForType(type as never),
};

export const GoboCatalogueContext = createContext<GoboCatalogue>(builtInGoboCatalogue);
