// The identity of a type favourite: the same key decides equality when a picker adds
// one and when two documents' favourites are joined.
const TYPE_KEY_FIELDS = ['type', 'brand', 'family', 'model', 'variant'] as const;

export type TypeKeyRecord = Partial<Record<(typeof TYPE_KEY_FIELDS)[number], unknown>>;

function keyPart(value: unknown): string {
  if (value === null || value === undefined) return '';
  return String(value).trim().toUpperCase();
}

/** type|brand|family|model|variant, each trimmed and in capitals, missing ones empty. */
export function fixtureTypeKey(record: TypeKeyRecord): string {
  return TYPE_KEY_FIELDS.map((f) => keyPart(record[f])).join('|');
}
