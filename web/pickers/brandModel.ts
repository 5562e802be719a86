// The four choices of the brand and model picker. A level is untouched (the row keeps
// its value), cleared by the user (written empty) or chosen.
import { catalogueModelMods, fixtureCatalogue, type FixtureModEntry } from '../catalogues';
import type { FavoriteType } from '../document';

/** undefined: untouched; "": cleared; else the chosen text. */
export type Choice = string | undefined;

export interface BrandModelChoices {
  brand: Choice;
  family: Choice;
  model: Choice;
  variant: Choice;
}

export type BrandModelRow = { brand?: unknown; family?: unknown; model?: unknown; variant?: unknown };

const asChoice = (v: unknown): Choice => (typeof v === 'string' ? v : undefined);
export const made = (c: Choice): boolean => c !== undefined && c !== '';

export function brandModelStart(row: BrandModelRow): BrandModelChoices {
  const wanted = typeof row.brand === 'string' ? row.brand.trim().toLowerCase() : '';
  const brand = wanted === '' ? undefined : fixtureCatalogue.find((b) => b.brand.toLowerCase() === wanted)?.brand;
  return { brand, family: asChoice(row.family), model: asChoice(row.model), variant: asChoice(row.variant) };
}

// Re-pressing the chosen entry changes nothing; a new choice clears every level below it.
export const pressBrand = (c: BrandModelChoices, brand: string): BrandModelChoices =>
  c.brand === brand ? c : { brand, family: '', model: '', variant: '' };
export const pressFamily = (c: BrandModelChoices, family: string): BrandModelChoices =>
  c.family === family ? c : { ...c, family, model: '', variant: '' };
export const pressModel = (c: BrandModelChoices, model: string): BrandModelChoices =>
  c.model === model ? c : { ...c, model, variant: '' };
export const pressVariant = (c: BrandModelChoices, variant: string): BrandModelChoices => ({
  ...c,
  variant: c.variant === variant ? '' : variant,
});

/** A favourite's choices: its fields, and below the first one it has, cleared levels. */
export function favoriteChoices(e: FavoriteType): BrandModelChoices {
  const levels = [asChoice(e.brand), asChoice(e.family), asChoice(e.model), asChoice(e.variant)];
  const top = levels.findIndex((v) => v !== undefined);
  const [brand, family, model, variant] = levels.map((v, i) => (v === undefined && top >= 0 && i > top ? '' : v));
  return { brand, family, model, variant };
}

export function brandModelValid(c: BrandModelChoices): boolean {
  return made(c.brand) || made(c.model);
}

export function brandModelRow<R extends BrandModelRow>(row: R, c: BrandModelChoices): R {
  const out = { ...row };
  for (const k of ['brand', 'family', 'model', 'variant'] as const) if (c[k] !== undefined) out[k] = c[k];
  return out;
}

/** A module's key text: the code of a spread lens or adapter, else its angle (or code). */
export function variantText(mod: FixtureModEntry): string {
  if (mod.kind === 'lens' || (mod.kind as string) === 'adapter') return mod.code;
  return mod.angle || mod.code;
}

export function modulesOf(c: BrandModelChoices): readonly FixtureModEntry[] {
  return made(c.brand) && made(c.family) && made(c.model) ? catalogueModelMods(c.brand!, c.family!, c.model!) : [];
}

export const passesFilter = (name: string, filter: string): boolean =>
  filter.trim() === '' || name.toLowerCase().includes(filter.trim().toLowerCase());
