// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import type { EditorChrome, SortField, SortSpec } from '../types';
import { BottomBar } from './BottomBar';
import { MergeBar } from './MergeBar';
import { SearchBar } from './SearchBar';
import { TopBar, topBarColumns } from './TopBar';
import { BAR_INSET } from './barConstants';
import { testChrome as chrome } from './testChrome';

// A key's label is its own element inside the button.
const key = (label: string) => screen.getByText(label).closest('button')!;

afterEach(cleanup);

const tracks = ['26px', '84px', 'minmax(170px, 250px)', 'minmax(170px, 1fr)', '160px'];

describe('TopBar', () => {
  it('shows UNTITLED for an empty title, capitals on screen and the typed case in the tooltip', () => {
    const { rerender, container } = render(<TopBar {...chrome({ title: '' })} photoWidth={110} tracks={tracks} />);
    expect(container.querySelector('.qvn-bar-title')!.textContent).toBe('UNTITLED');
    expect(container.querySelector('.qvn-bar-title')!.getAttribute('title')).toBe('UNTITLED');
    rerender(<TopBar {...chrome({ title: 'hamlet' })} photoWidth={110} tracks={tracks} />);
    const title = container.querySelector<HTMLElement>('.qvn-bar-title')!;
    expect(title.getAttribute('title')).toBe('hamlet');
    expect(title.style.textTransform).toBe('uppercase');
  });

  it.each([
    [0, '10.03 · 08:07  ·  NO UPDATE'],
    [2, '10.03 · 08:07  ·  UPDATE 2'],
  ])('revision %i reads %j', (revision, stamp) => {
    const { container } = render(<TopBar {...chrome({ meta: { ...chrome().meta, revision } })} photoWidth={110} tracks={tracks} />);
    expect(container.querySelector('.qvn-stamp')!.textContent).toBe(stamp);
  });

  it('shows no save state after opening, SAVED · time after a save, UNSAVED after an edit', () => {
    const { rerender } = render(<TopBar {...chrome()} photoWidth={110} tracks={tracks} />);
    expect(screen.queryByText(/SAVED/)).toBeNull();
    rerender(<TopBar {...chrome({ savedAt: '2025-03-10T18:45:00.000Z' })} photoWidth={110} tracks={tracks} />);
    expect(screen.getByText('SAVED · 21:45')).toBeTruthy();
    rerender(<TopBar {...chrome({ savedAt: '2025-03-10T18:45:00.000Z', dirty: true })} photoWidth={110} tracks={tracks} />);
    expect(screen.getByText('UNSAVED')).toBeTruthy();
    expect(screen.queryByText(/SAVED ·/)).toBeNull();
  });

  it('shows counts but not for SHOW INFO, calls onTab, lays out on the first four tracks', () => {
    const onTab = vi.fn();
    const { container } = render(<TopBar {...chrome({ onTab })} photoWidth={110} tracks={tracks} />);
    const tabs = [...container.querySelectorAll('[data-qvn-tab]')].map((b) => b.textContent);
    expect(tabs).toEqual(['SHOW INFO', 'CUES0', 'FIXTURES12']);
    fireEvent.click(container.querySelector('[data-qvn-tab="cues"]')!);
    expect(onTab).toHaveBeenCalledWith('cues');
    expect(container.querySelector<HTMLElement>('.qvn-top-bar')!.style.gridTemplateColumns).toBe(
      '26px 84px minmax(170px, 250px) minmax(170px, 1fr) minmax(min-content, 1fr)',
    );
  });

  it.each([
    // The fixture tracks: one head column between the spanned tracks' bounds (their gaps counted).
    ['fixed and bounded tracks', ['26px', '84px', 'minmax(170px, 250px)', 'minmax(110px, 170px)'], 'minmax(min-content, 545px) minmax(min-content, 1fr)', 405],
    ['a track that grows without bound keeps the tracks', ['26px', 'minmax(170px, 1fr)'], '26px minmax(170px, 1fr) minmax(min-content, 1fr)', null],
    ['no tracks', [], 'minmax(min-content, 1fr)', null],
  ])('lays the head over %s', (_name, head, template, least) => {
    expect(topBarColumns(head)).toEqual({ template, headMin: least });
  });

  it('gives each tab at least its label, and the head at least the tracks it stands over', () => {
    const head = ['26px', '84px', 'minmax(170px, 250px)', 'minmax(110px, 170px)'];
    const { container } = render(<TopBar {...chrome()} photoWidth={110} tracks={head} />);
    const tabRow = container.querySelector<HTMLElement>('[data-qvn-tab]')!.parentElement!;
    expect(tabRow.style.gridTemplateColumns).toBe('repeat(3, minmax(min-content, 1fr))');
    expect(tabRow.parentElement!.style.minWidth).toBe('405px');
  });

  it('calls each of its eight keys', () => {
    const calls: string[] = [];
    const names = ['onNew', 'onOpen', 'onMerge', 'onImport', 'onHtml', 'onPrint', 'onSave', 'onSaveAs'] as const;
    const handlers = Object.fromEntries(names.map((n) => [n, () => calls.push(n)]));
    render(<TopBar {...chrome(handlers)} photoWidth={110} tracks={tracks} />);
    for (const k of ['NEW', 'OPEN', 'MERGE', 'IMPORT', 'EXPORT HTML', 'PRINT', 'SAVE', 'SAVE AS']) fireEvent.click(screen.getByText(k));
    expect(calls).toEqual([...names]);
    expect(key('SAVE').getAttribute('title')).toBe('Save .tessary (Cmd/Ctrl+S)');
  });
});

describe('the bars drawn again after an edit', () => {
  // An edit gives new meta and tab objects; each bar draws again when what it shows changes, and never shows an old value.
  const meta = (modified: string, revision = 0) => ({ modified, revision }) as EditorChrome['meta'];
  const tabs = (count: string) => chrome().tabs.map((t) => (t.key === 'fixtures' ? { ...t, count } : { ...t }));
  it.each([
    ['a later minute', { meta: meta('2025-03-10T05:08:00.000Z') }, '10.03 · 08:08  ·  NO UPDATE', '12'],
    ['the same minute', { meta: meta('2025-03-10T05:07:41.000Z') }, '10.03 · 08:07  ·  NO UPDATE', '12'],
    ['a revision', { meta: meta('2025-03-10T05:07:00.000Z', 3) }, '10.03 · 08:07  ·  UPDATE 3', '12'],
    ['a new count', { tabs: tabs('13') }, '10.03 · 08:07  ·  NO UPDATE', '13'],
    ['equal tabs anew', { tabs: tabs('12') }, '10.03 · 08:07  ·  NO UPDATE', '12'],
  ])('the top bar after %s', (_, over, stamp, count) => {
    const { rerender, container } = render(<TopBar {...chrome()} photoWidth={110} tracks={tracks} />);
    rerender(<TopBar {...chrome(over)} photoWidth={110} tracks={tracks} />);
    expect(container.querySelector('.qvn-stamp')!.textContent).toBe(stamp);
    expect(container.querySelector('[data-qvn-tab="fixtures"]')!.textContent).toBe(`FIXTURES${count}`);
  });

  it('the bottom bar follows the undo stacks and a new handler', () => {
    const undo = vi.fn();
    const { rerender } = render(<BottomBar {...chrome()} photoWidth={110} zoom={1} onZoomIn={() => {}} onZoomOut={() => {}} onZoomReset={() => {}} />);
    rerender(<BottomBar {...chrome({ canUndo: true, canRedo: false, onUndo: undo, meta: meta('2025-03-10T06:00:00.000Z') })} photoWidth={110} zoom={1} onZoomIn={() => {}} onZoomOut={() => {}} onZoomReset={() => {}} />);
    expect(screen.getByText('REDO').closest('button')!.disabled).toBe(true);
    fireEvent.click(screen.getByText('UNDO'));
    expect(undo).toHaveBeenCalledTimes(1);
  });
});

describe('BottomBar', () => {
  it('disables undo and redo by the stacks, shows the zoom and the signature in capitals', () => {
    const onUndo = vi.fn();
    render(<BottomBar {...chrome({ onUndo })} photoWidth={110} zoom={1.254} onZoomIn={() => {}} onZoomOut={() => {}} onZoomReset={() => {}} />);
    expect(key('UNDO').disabled).toBe(true);
    fireEvent.click(screen.getByText('UNDO'));
    expect(onUndo).not.toHaveBeenCalled();
    expect(key('REDO').disabled).toBe(false);
    expect(key('125%').getAttribute('title')).toBe('Reset zoom (Cmd/Ctrl 0)');
    expect(screen.getByText('ANA')).toBeTruthy();
    expect(key('☀').getAttribute('title')).toBe('Switch to light');
  });

  it('a light theme shows the moon; HOME closes', () => {
    const onClose = vi.fn();
    render(<BottomBar {...chrome({ theme: 'light', onClose })} photoWidth={110} zoom={1} onZoomIn={() => {}} onZoomOut={() => {}} onZoomReset={() => {}} />);
    expect(key('☾').getAttribute('title')).toBe('Switch to dark');
    fireEvent.click(screen.getByText('HOME'));
    expect(onClose).toHaveBeenCalledOnce();
  });
});

describe('SearchBar and SortMenu', () => {
  const fields: SortField[] = [
    { key: 'number', label: 'NUMBER', get: () => '' },
    { key: 'name', label: 'NAME', get: () => '' },
  ];
  function Bar(over: { query?: string; deleteCount?: number; canMove?: boolean; onMove?: (s: -1 | 1) => void }) {
    const [sort, setSort] = useState<SortSpec | null>(null);
    return (
      <SearchBar
        photoWidth={110}
        accent="var(--preset-tx)"
        entity="PRESET"
        query={over.query ?? ''}
        onQuery={() => {}}
        shown={2}
        total={9}
        sortFields={fields}
        sort={sort}
        onSort={setSort}
        onAdd={() => {}}
        onDelete={() => {}}
        deleteCount={over.deleteCount ?? 0}
        canMove={over.canMove ?? false}
        onMove={over.onMove ?? (() => {})}
      />
    );
  }

  it('shows the counts while searching, the delete count, and the add key for the entity', () => {
    const { rerender } = render(<Bar />);
    expect(screen.queryByText('2 / 9')).toBeNull();
    expect(key('✕ DELETE').disabled).toBe(true);
    rerender(<Bar query="a" deleteCount={3} />);
    expect(screen.getByText('2 / 9')).toBeTruthy();
    expect(screen.getByText('✕ DELETE (3)')).toBeTruthy();
    expect(key('+ ADD PRESET').getAttribute('title')).toBe('Add a preset and start editing it');
  });

  it('moves only when allowed', () => {
    const onMove = vi.fn();
    const { rerender } = render(<Bar onMove={onMove} />);
    fireEvent.click(screen.getByText('UP'));
    expect(onMove).not.toHaveBeenCalled();
    rerender(<Bar onMove={onMove} canMove />);
    fireEvent.click(screen.getByText('UP'));
    fireEvent.click(screen.getByText('DOWN'));
    expect(onMove.mock.calls).toEqual([[-1], [1]]);
  });

  it('cycles the sort: a field ascending, again descending, another ascending, IN ORDER back to SORT', () => {
    render(<Bar />);
    const pick = (item: string) => {
      fireEvent.click(screen.getByTitle('Sort the view — the document order is not changed'));
      fireEvent.click(screen.getAllByRole('menuitem').find((m) => m.textContent!.startsWith(item))!);
    };
    expect(screen.getByText('SORT')).toBeTruthy();
    pick('NAME');
    expect(screen.getByText('NAME ↑')).toBeTruthy();
    pick('NAME');
    expect(screen.getByText('NAME ↓')).toBeTruthy();
    pick('NUMBER');
    expect(screen.getByText('NUMBER ↑')).toBeTruthy();
    expect(screen.queryByRole('menu')).toBeNull();
    pick('IN ORDER');
    expect(screen.getByText('SORT')).toBeTruthy();
  });

  it('a press outside closes the menu and chooses nothing', () => {
    const { container } = render(<Bar />);
    fireEvent.click(screen.getByText('SORT'));
    fireEvent.mouseDown(container.querySelector('.qvn-sort-catcher')!);
    expect(screen.queryByRole('menu')).toBeNull();
    expect(screen.getByText('SORT')).toBeTruthy();
  });
});

describe('MergeBar', () => {
  const base = {
    photoWidth: 110,
    accent: 'var(--edit-tx)',
    fileName: 'other show',
    entity: 'FIXTURE' as const,
    freshCount: 4,
    theirsCount: 0,
    onSection: () => {},
    onApply: () => {},
    onCancel: () => {},
  };
  it('without pairs shows only the new rows and disables both ALL keys', () => {
    const onAll = vi.fn();
    render(<MergeBar {...base} dupCount={0} fromConsole={false} onAll={onAll} />);
    expect(screen.getByText('MERGING FROM')).toBeTruthy();
    expect(screen.getByText('+4')).toBeTruthy();
    expect(screen.getByText('NEW FIXTURES WILL BE ADDED')).toBeTruthy();
    expect(screen.queryByText('DUPLICATES')).toBeNull();
    expect(key('ALL MINE').disabled).toBe(true);
    expect(key('ALL THEIRS').disabled).toBe(true);
    expect(key('APPLY').disabled).toBe(false);
  });

  it('from a console names the console', () => {
    const onAll = vi.fn();
    render(<MergeBar {...base} dupCount={2} theirsCount={1} fromConsole onAll={onAll} />);
    expect(screen.getByText('IMPORTING FROM')).toBeTruthy();
    expect(screen.getByText('CHANGED BY THE CONSOLE')).toBeTruthy();
    expect(screen.getByText('TAKEN FROM CONSOLE')).toBeTruthy();
    fireEvent.click(screen.getByText('ALL CONSOLE'));
    fireEvent.click(screen.getByText('ALL MINE'));
    expect(onAll.mock.calls).toEqual([[true], [false]]);
  });

  it('indents by the number column and one gap', () => {
    expect(BAR_INSET).toBe(31);
  });
});
