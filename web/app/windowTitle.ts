import { baseName } from '../frame/files/paths';
import type { ShowPackage } from '../frame/deps/model';

export const PRODUCT_TITLE = 'QUORVANE';

interface TitleSource {
  pkg: ShowPackage | null;
  filePath: string | null;
  dirty: boolean;
}

/** The document's name in the title: the file name when it has one, else the show title. */
export function documentTitleName({ pkg, filePath }: TitleSource): string | null {
  if (filePath) return baseName(filePath);
  if (!pkg) return null;
  const title = pkg.show?.title;
  return typeof title === 'string' && title !== '' ? title : 'untitled';
}

/** "● name — QUORVANE" for a changed document, "name — QUORVANE" for a clean one, else the product alone. */
export function windowTitleFor(state: TitleSource): string {
  const name = documentTitleName(state);
  if (name === null) return PRODUCT_TITLE;
  return `${state.dirty ? '\u25CF ' : ''}${name} \u2014 ${PRODUCT_TITLE}`;
}
