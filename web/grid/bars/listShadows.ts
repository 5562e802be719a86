// The shadows that only a list tab draws: its search bar, its field and its
// cells. Drawn ahead, a list opened the first time draws no shadow picture.
// So are the bars' own, which every tab draws: ahead of the first show, while
// its file is read.
import { barClass, LOW_BAR_HEIGHT } from './barStyles';
import { keyButtonClass } from './KeyButton';
import { searchFieldClass } from './SearchBar';
import { tabKeyClass, titleBlockClass } from './TopBar';
import { cellClass } from '../layout/tileLayout';

export function makeBarShadowsAhead(): void {
  barClass('top');
  barClass('bottom', LOW_BAR_HEIGHT);
  tabKeyClass();
  titleBlockClass();
  keyButtonClass();
}

export function makeListShadowsAhead(): void {
  barClass('top', LOW_BAR_HEIGHT);
  searchFieldClass();
  cellClass({});
}
