// @vitest-environment jsdom
// The table's own wiring, with the grid's views replaced by recorders of what they are handed.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/react';
import { EMPTY_FAVORITES } from '../document';

const seen: { grid?: Record<string, any>; search?: Record<string, any> } = {};
const revealRow = vi.fn();
vi.mock('../grid', async (importOriginal) => {
  const real = await importOriginal<Record<string, unknown>>();
  return {
    ...real,
    TopBar: () => null,
    BottomBar: () => null,
    HintBar: () => null,
    DragDemo: () => null,
    MergeBar: () => null,
    SearchBar: (p: Record<string, unknown>) => {
      seen.search = p;
      return null;
    },
    TileGrid: (p: Record<string, any>) => {
      seen.grid = p;
      if (p.handle) p.handle.current = { revealRow };
      return (
        <div>
          {(p.visibleIndices as number[]).map((i) => (
            <div key={i} data-qvn-row={i} />
          ))}
        </div>
      );
    },
  };
});

const { EntityTable, REVEAL_DELAY_MS } = await import('./EntityTable');
const { documentStore } = await import('../frame/store');
const { fixtureSortFields, fixtureSearchFields } = await import('./tabs/tabs');

type R = { id: string; channel: string; members?: string[] };
const rowsOf = (n: number): R[] => Array.from({ length: n }, (_, i) => ({ id: `fx${i}`, channel: String(i + 1) }));

function table(rows: R[], extra: Record<string, unknown> = {}) {
  const commit = vi.fn();
  const props = {
    chrome: {} as never,
    rows,
    columns: [],
    layout: [],
    accent: 'x',
    entity: 'FIXTURE' as const,
    sortFields: fixtureSortFields,
    searchFields: fixtureSearchFields,
    makeEmpty: () => ({ id: 'new', channel: '' }),
    commit,
    favorites: EMPTY_FAVORITES,
    updateFavorites: () => undefined,
    dup: { find: () => null, title: '', rule: '', label: () => '' },
    onPhotosChange: () => undefined,
    ...extra,
  };
  const view = render(<EntityTable {...props} />);
  return { commit, rerender: (more: Record<string, unknown>) => view.rerender(<EntityTable {...props} {...more} />) };
}

beforeEach(() => {
  seen.grid = undefined;
  seen.search = undefined;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('entity table', () => {
  it('adds after the highest selected row, selects it alone, clears the query and asks the grid to open it', () => {
    const { commit } = table(rowsOf(7));
    act(() => seen.grid!.onSelectedChange(new Set([2, 5])));
    act(() => seen.search!.onQuery('zzz'));
    expect(seen.grid!.visibleIndices).toEqual([]);
    act(() => seen.search!.onAdd());
    expect(commit).toHaveBeenCalledTimes(1);
    expect(commit.mock.calls[0][0].map((r: R) => r.id)).toEqual(['fx0', 'fx1', 'fx2', 'fx3', 'fx4', 'fx5', 'new', 'fx6']);
    expect([...seen.grid!.selected]).toEqual([6]);
    expect(seen.search!.query).toBe('');
    expect(seen.grid!.focusRow).toBe(6);
    act(() => seen.grid!.onFocusRowHandled());
    expect(seen.grid!.focusRow).toBeNull();
  });

  it('adds at the end with nothing selected and hands the grid the focus column', () => {
    const { commit } = table(rowsOf(2), { addFocusCol: 'members' });
    act(() => seen.search!.onAdd());
    expect(commit.mock.calls[0][0]).toHaveLength(3);
    expect(seen.grid!.focusRow).toBe(2);
    expect(seen.grid!.focusCol).toBe('members');
  });

  it.each([
    ['unlock', true],
    ['copy', true],
    ['cancel', false],
  ] as const)('ADD on a locked show waits for the question; after %s the new row is shown and opened: %s', (choice, shown) => {
    const rows = rowsOf(2);
    documentStore.getState().setDocument({ meta: { locked: true }, history: { entries: [] }, show: { title: 'T' }, fixtures: rows } as never, null);
    const commit = (next: R[]) => documentStore.getState().updatePackage((p) => ({ ...p, fixtures: next as never }));
    const props = { rows, commit };
    const view = table(rows, props);
    act(() => seen.grid!.onSelectedChange(new Set([0])));
    act(() => seen.search!.onAdd());
    // Row 2 is still the old second row: nothing may open it or select it.
    expect(seen.grid!.focusRow).toBeNull();
    expect([...seen.grid!.selected]).toEqual([0]);
    // A second ADD (or a delete, a move) would take the held edit's place.
    const held = documentStore.getState().pendingLockedEdit;
    act(() => seen.search!.onAdd());
    act(() => seen.search!.onDelete());
    expect(documentStore.getState().pendingLockedEdit).toBe(held);
    act(() => documentStore.getState().resolveLockedEdit(choice));
    const now = documentStore.getState().pkg!.fixtures as unknown as R[];
    view.rerender({ rows: now });
    expect(now.map((r) => r.id)).toEqual(shown ? ['fx0', 'new', 'fx1'] : ['fx0', 'fx1']);
    expect(seen.grid!.focusRow).toBe(shown ? 1 : null);
    expect([...seen.grid!.selected]).toEqual(shown ? [1] : [0]);
  });

  it('deletes through removeRows when given, else plainly, and empties the selection either way', () => {
    const removeRows = vi.fn();
    table(rowsOf(4), { removeRows });
    act(() => seen.grid!.onSelectedChange(new Set([3, 1, 9])));
    expect(seen.search!.deleteCount).toBe(2);
    act(() => seen.search!.onDelete());
    expect(removeRows).toHaveBeenCalledWith([1, 3]);
    expect(seen.grid!.selected.size).toBe(0);
    cleanup();
    const { commit } = table(rowsOf(4));
    act(() => seen.grid!.onSelectedChange(new Set([0])));
    act(() => seen.search!.onDelete());
    expect(commit.mock.calls[0][0].map((r: R) => r.id)).toEqual(['fx1', 'fx2', 'fx3']);
  });

  it('moves only without a query or sort, and writes nothing when the block is at the edge', () => {
    const { commit } = table(rowsOf(5));
    act(() => seen.grid!.onSelectedChange(new Set([0, 1])));
    expect(seen.search!.canMove).toBe(true);
    act(() => seen.search!.onMove(-1));
    expect(commit).not.toHaveBeenCalled();
    act(() => seen.grid!.onSelectedChange(new Set([2, 3])));
    act(() => seen.search!.onMove(-1));
    expect(commit.mock.calls[0][0].map((r: R) => r.id)).toEqual(['fx0', 'fx2', 'fx3', 'fx1', 'fx4']);
    expect([...seen.grid!.selected]).toEqual([1, 2]);
    act(() => seen.search!.onSort({ key: 'channel', dir: 1 }));
    expect(seen.search!.canMove).toBe(false);
    act(() => seen.search!.onSort(null));
    act(() => seen.search!.onQuery(' 2 '));
    expect(seen.search!.canMove).toBe(false);
    expect(seen.search!.shown).toBe(1);
    expect(seen.search!.total).toBe(5);
  });

  it('reveals a row: takes the request, clears the query, selects it and scrolls it to the middle 60 ms later', () => {
    vi.useFakeTimers();
    revealRow.mockClear();
    const handled = vi.fn();
    const { rerender } = table(rowsOf(4), { onRevealHandled: handled });
    act(() => seen.search!.onQuery('4'));
    rerender({ revealId: { id: 'fx2', n: 1 }, onRevealHandled: handled });
    expect(handled).toHaveBeenCalledTimes(1);
    expect(seen.search!.query).toBe('');
    expect([...seen.grid!.selected]).toEqual([2]);
    act(() => vi.advanceTimersByTime(REVEAL_DELAY_MS - 1));
    expect(revealRow).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(revealRow).toHaveBeenCalledWith(2, { block: 'center', behavior: 'smooth' });
    rerender({ revealId: { id: 'nosuch', n: 2 }, onRevealHandled: handled });
    expect(handled).toHaveBeenCalledTimes(2);
    expect([...seen.grid!.selected]).toEqual([2]);
  });

  it('prunes a row its rule rejects after its column was edited, reading the list the store holds now', () => {
    const drawn: R[] = [{ id: 'g1', channel: '', members: [] }];
    const now: R[] = [{ id: 'g1', channel: '', members: ['fx1'] }];
    const rule = { col: 'members', drop: (g: R) => (g.members ?? []).length === 0 };
    const { commit } = table(drawn, { pruneAfterEdit: rule, readRows: () => now });
    act(() => seen.grid!.onEditEnd(0, 'members'));
    expect(commit).not.toHaveBeenCalled();
    now[0] = { ...now[0], members: [] };
    act(() => seen.grid!.onSelectedChange(new Set([0])));
    act(() => seen.grid!.onEditEnd(0, 'name'));
    expect(commit).not.toHaveBeenCalled();
    act(() => seen.grid!.onEditEnd(0, 'members'));
    expect(commit).toHaveBeenCalledWith([]);
    expect(seen.grid!.selected.size).toBe(0);
  });

  it('appends three photo cells that open the frames panel captioned with the entity and row number', () => {
    table(rowsOf(3));
    const cells = (seen.grid!.layout as { key: string; width: number; noDrag: boolean; onClick: (r: unknown, i: number) => void }[]).slice(-3);
    expect(cells.map((c) => [c.key, c.width, c.noDrag])).toEqual([
      ['__photo1', 110, true],
      ['__photo2', 110, true],
      ['__photo3', 110, true],
    ]);
    act(() => cells[2].onClick(rowsOf(3)[2], 2));
    expect(document.querySelector('.qvn-frames-panel')?.textContent).toContain('FIXTURE 3');
  });
});
