// @vitest-environment jsdom
// The review inside the real editor screen: the chooser among its dialogs, the
// section's table showing the merge bar and the pairs, the tab following the section.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { EditorScreen } from '../EditorScreen';
import { freshPage } from '../../frame/testing/setup';
import { makeShow } from '../../frame/testing/fixtures';
import { documentStore } from '../../frame/store/documentStore';
import { createNewDocument } from '../../document';
import { applyImport } from '../../import/merge';
import type { ParsedImport } from '../../import/readers';
import { endReview, reviewStore, startConsoleReview } from './flow';

const st = () => documentStore.getState();

beforeEach(() => {
  freshPage();
  endReview();
});
afterEach(cleanup);

const mine = () =>
  makeShow({
    fixtures: [
      { id: 'fx1', channel: '1', type: 'Mine A' },
      { id: 'fx2', channel: '2', type: 'Mine B' },
    ],
    presets: [{ id: 'pre1', number: '1', name: 'Warm' }],
  });

const parsed: ParsedImport = {
  kind: 'eos',
  sourceTitle: 'Console',
  found: '',
  fixtures: [{ channel: '1', type: 'Console A', photos: [] }],
  presets: [{ number: '1', name: 'Cold', photos: [] }],
};

describe('the review in the editor', () => {
  it('a console review with two changed sections opens the chooser; a tile opens its tab with the merge bar and pairs; APPLY writes the choice', async () => {
    st().setDocument(mine(), null);
    render(<EditorScreen />);
    await act(() =>
      startConsoleReview({ incoming: createNewDocument(), report: applyImport(st().pkg!, parsed, 'merge').report, name: 'show.csv', sameShow: false, console: { parsed } }),
    );
    expect(document.querySelector('.qvn-merge-chooser')).not.toBeNull();
    expect(screen.getByText('IMPORT — MERGE')).toBeTruthy();
    const tile = [...document.querySelectorAll('.qvn-merge-chooser .qvn-summary-tile')].find((b) => b.textContent!.startsWith('PRESETS'))!;
    fireEvent.click(tile);
    expect(document.querySelector('.qvn-merge-chooser')).toBeNull();
    expect(document.querySelector('.qvn-editor')!.getAttribute('data-qvn-tab')).toBe('presets');
    expect(document.querySelector('.qvn-merge-bar')).not.toBeNull();
    expect(screen.queryByText('+ ADD PRESET')).toBeNull();
    const rows = () => [...document.querySelectorAll('.qvn-pair-row')].map((r) => `${r.getAttribute('data-mark')}:${r.getAttribute('data-chosen')}`);
    expect(rows()).toEqual(['MINE:false', 'CONSOLE:true']);
    fireEvent.click(document.querySelector('.qvn-pair-row[data-mark="MINE"]')!);
    expect(rows()).toEqual(['MINE:true', 'CONSOLE:false']);
    expect(st().undoStack).toHaveLength(0);
    await act(async () => fireEvent.click(screen.getByText('APPLY')));
    expect(st().pkg!.presets.map((p) => p.name)).toEqual(['Warm']);
    expect(st().undoStack).toHaveLength(1);
    // FIXTURES is left: the chooser again, and the presets table is plain.
    expect(document.querySelector('.qvn-merge-chooser')).not.toBeNull();
    expect(document.querySelector('.qvn-merge-bar')).toBeNull();
    fireEvent.click([...document.querySelectorAll('.qvn-merge-chooser button')].find((b) => b.textContent === 'FINISH')!);
    expect(reviewStore.getState().source).toBeNull();
    expect(document.querySelector('.qvn-merge-chooser')).toBeNull();
  });

  it('a second console review opens its only section on its tab again', async () => {
    st().setDocument(mine(), null);
    render(<EditorScreen />);
    const onlyFixtures: ParsedImport = { ...parsed, presets: [] };
    const review = () =>
      act(() =>
        startConsoleReview({ incoming: createNewDocument(), report: applyImport(st().pkg!, onlyFixtures, 'merge').report, name: 'show.csv', sameShow: false, console: { parsed: onlyFixtures } }),
      );
    const tab = () => document.querySelector('.qvn-editor')!.getAttribute('data-qvn-tab');
    await review();
    expect(tab()).toBe('fixtures');
    fireEvent.click(screen.getByText('CANCEL'));
    fireEvent.click(screen.getByText('SHOW INFO'));
    expect(tab()).toBe('show');
    await review();
    expect(tab()).toBe('fixtures');
    expect(document.querySelector('.qvn-merge-bar')).not.toBeNull();
  });
});
