import fc from 'fast-check';

/** One random edit of a list: set, add or drop at a place, or go back to a list seen before (an undo). */
export type ListEdit<T> = { kind: 'set' | 'add'; at: number; row: T } | { kind: 'drop' | 'back'; at: number };

export function listEdit<T>(row: fc.Arbitrary<T>): fc.Arbitrary<ListEdit<T>> {
  return fc.oneof(
    fc.record({ kind: fc.constantFrom('set' as const, 'add' as const), at: fc.nat(), row }),
    fc.record({ kind: fc.constantFrom('drop' as const, 'back' as const), at: fc.nat() }),
  );
}

/** Applies the edits in turn and hands each list that follows to `visit`, as a user's edits and undos would make them. */
export function replayEdits<T>(start: T[], edits: ListEdit<T>[], visit: (rows: T[]) => void): void {
  const seen: T[][] = [start];
  let rows = start;
  for (const e of edits) {
    const at = rows.length ? e.at % rows.length : 0;
    if (e.kind === 'set' && rows.length) rows = rows.map((x, i) => (i === at ? e.row : x));
    else if (e.kind === 'add') rows = [...rows.slice(0, at), e.row, ...rows.slice(at)];
    else if (e.kind === 'drop') rows = rows.filter((_, i) => i !== at);
    else if (e.kind === 'back') rows = seen[e.at % seen.length];
    seen.push(rows);
    visit(rows);
  }
}
