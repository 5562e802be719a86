import { TILE_GAP } from '../../styles/tokens';
import { ROW_NUMBER_WIDTH } from '../layout/tileLayout';

export const KEY_HEIGHT = 30;
export const SMALL_KEY_WIDTH = 48;
/** Bar texts line up with the tiles' content: the number column and one gap. */
export const BAR_INSET = ROW_NUMBER_WIDTH + TILE_GAP;
export const barFontSizes = { title: 22, tab: 13.5, key: 12, meta: 10.5 } as const;
