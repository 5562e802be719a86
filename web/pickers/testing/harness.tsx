// Plays the grid's side of PickerProps over the real documentStore, so each picker can
// be driven without the editor: commit mode through a column's normalize, get and set,
// apply mode, a duplicate rule with EDIT NUMBER, and favourites as one edit each.
import { render, type RenderResult } from '@testing-library/react';
import { useState, type ComponentType } from 'react';
import type { Favorites, Fixture, SectionKey, ShowPackage } from '../../document';
import { documentStore } from '../../frame/store';
import { GroupFixturesContext, type ColumnDef, type DuplicateRule, type PickerProps } from '../../grid';

export interface HarnessOptions<R extends object> {
  list: SectionKey;
  index: number;
  column: Pick<ColumnDef<R>, 'get' | 'set' | 'normalize'>;
  picker: ComponentType<PickerProps<R>>;
  dup?: DuplicateRule<R>;
  /** What the table does when the edit ends (the groups table deletes a group left empty). */
  onEditEnd?: (index: number) => void;
}

export interface HarnessLog<R> {
  open: boolean;
  previews: (R | null)[];
  /** The rejected row while the duplicate question stands. */
  question: { row: R; other: R } | null;
  writes: number;
  opened: number;
}

const rowsOf = <R,>(pkg: ShowPackage, list: SectionKey) => pkg[list] as unknown as R[];

export function openPicker<R extends object>(options: HarnessOptions<R>): {
  view: RenderResult;
  log: HarnessLog<R>;
  row: () => R;
  favorites: () => Favorites;
  editNumber: () => void;
  reopen: () => void;
} {
  const { list, index, column, picker: Picker, dup, onEditEnd } = options;
  const log: HarnessLog<R> = { open: true, previews: [], question: null, writes: 0, opened: 0 };
  const stored = () => rowsOf<R>(documentStore.getState().pkg!, list)[index];
  let setOpening: (o: { key: number; draft: string } | null) => void = () => undefined;
  let keyCounter = 0;

  const close = () => {
    log.open = false;
    setOpening(null);
    onEditEnd?.(index);
  };

  const write = (next: R) => {
    const rows = rowsOf<R>(documentStore.getState().pkg!, list);
    const others = rows.filter((_, i) => i !== index);
    const clash = dup?.find(others, next);
    if (clash) {
      log.question = { row: next, other: clash };
      return;
    }
    log.writes++;
    documentStore.getState().updatePackage((pkg) => {
      const copy = [...rowsOf<R>(pkg, list)];
      copy[index] = next;
      return { ...pkg, [list]: copy };
    });
  };

  function Host() {
    const [opening, setState] = useState<{ key: number; draft: string } | null>({ key: 0, draft: column.get(stored()) });
    setOpening = setState;
    const pkg = documentStore((s) => s.pkg);
    if (!opening || !pkg) return null;
    const row = rowsOf<R>(pkg, list)[index];
    const props: PickerProps<R> = {
      row,
      draft: opening.draft,
      commitValue: (text) => {
        if (column.set) {
          const value = column.normalize ? column.normalize(text) : text;
          if (value !== column.get(stored())) write(column.set(stored(), value));
        }
        close();
      },
      applyRow: (build) => {
        write(build(stored()));
        close();
      },
      cancel: close,
      preview: (r) => log.previews.push(r),
      rowWith: (text) => (column.set ? column.set(row, column.normalize ? column.normalize(text) : text) : row),
      favorites: pkg.favorites,
      updateFavorites: (f) =>
        documentStore.getState().updatePackage((p) => {
          const next = f(p.favorites);
          return next === p.favorites ? p : { ...p, favorites: next };
        }),
    };
    return (
      <GroupFixturesContext.Provider value={pkg.fixtures as readonly Fixture[]}>
        <Picker key={opening.key} {...props} />
      </GroupFixturesContext.Provider>
    );
  }

  const view = render(<Host />);
  log.opened = 1;
  const reopenWith = (draft: string) => {
    log.open = true;
    log.opened++;
    setOpening({ key: ++keyCounter, draft });
  };
  return {
    view,
    log,
    row: stored,
    favorites: () => documentStore.getState().pkg!.favorites,
    editNumber: () => {
      const q = log.question;
      if (!q) throw new Error('no duplicate question');
      log.question = null;
      reopenWith(column.get(q.row));
    },
    reopen: () => reopenWith(column.get(stored())),
  };
}

/** The number of undo steps, to count document edits. */
export const undoDepth = (): number => documentStore.getState().undoStack.length;
