// The shadows that only a list tab draws: its search bar, its field and its
// cells. Drawn ahead, a list opened the first time draws no shadow picture.
import { barClass, LOW_BAR_HEIGHT } from './bars/barStyles';
import { searchFieldClass } from './bars/SearchBar';
import { cellClass } from './layout/tileLayout';

export function makeListShadowsAhead(): void {
  barClass('top', LOW_BAR_HEIGHT);
  searchFieldClass();
  cellClass({});
}
