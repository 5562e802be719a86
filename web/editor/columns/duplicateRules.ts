import type { DuplicateRule } from '../../grid';
import { findDuplicateRow, keyedDuplicateFinder } from '../../document';

/**
 * The clash rule of a list whose rows clash by one key: a single row is found
 * by reading the list, the grid's stored rows from an index of the keys.
 */
export function keyedDuplicateRule<T extends object>(keyOf: (row: T) => string, says: Pick<DuplicateRule, 'title' | 'rule' | 'label'>): DuplicateRule {
  return {
    find: (rows: T[], row: T) => findDuplicateRow(rows, row, keyOf),
    findAt: keyedDuplicateFinder(keyOf),
    ...says,
  };
}
