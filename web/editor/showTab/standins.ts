// Stand-in for the fixture tiles' bar tracks until the editor's own lands.
import { PHOTO_COLUMN_WIDTH } from '../../styles/tokens';

export const barTracks: string[] = ['26px', 'minmax(80px, 1fr)', 'minmax(80px, 1fr)', 'minmax(80px, 1fr)', ...Array(3).fill(`${PHOTO_COLUMN_WIDTH}px`)];
