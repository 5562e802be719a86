// @vitest-environment jsdom
// The help's picture of the window against the editor's real bars.
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { BottomBar, SearchBar, TopBar } from '../grid';
import { testChrome } from '../grid/bars/testChrome';
import { editorTabs } from '../editor';
import { helpTopics, howToRecipes } from './helpContent';
import { windowDiagramKeys, WindowDiagram } from './helpDiagrams';

afterEach(cleanup);

const noop = () => {};
const chrome = testChrome({ tabs: editorTabs.map((t) => ({ ...t, count: '' })), theme: 'light', signature: 'Your name' });
const tracks = ['26px', '84px', 'minmax(170px, 250px)', 'minmax(170px, 1fr)', '160px'];
const keyTexts = (root: Element) => [...root.querySelectorAll('button')].map((b) => (b.textContent ?? '').trim());

describe('the help describes the window as it is', () => {
  it('the window diagram draws the bars\' own keys, in their order', () => {
    const top = render(<TopBar {...chrome} photoWidth={110} tracks={tracks} />).container;
    const k = windowDiagramKeys;
    const all = keyTexts(top);
    const isTab = (l: string) => editorTabs.some((t) => l === t.label);
    // The top bar stacks its keys in pairs: NEW over OPEN, MERGE over IMPORT …
    expect(all.filter((l) => !isTab(l))).toEqual(k.upper.flatMap((u, i) => [u, k.lower[i]]));
    expect(all.filter(isTab)).toEqual([...k.tabs]);
    cleanup();
    const search = render(
      <SearchBar
        photoWidth={110}
        accent="var(--edit-tx)"
        entity="FIXTURE"
        query=""
        onQuery={noop}
        shown={0}
        total={0}
        sortFields={[]}
        sort={null}
        onSort={noop}
        onAdd={noop}
        onDelete={noop}
        deleteCount={0}
        canMove
        onMove={noop}
      />,
    ).container;
    expect(keyTexts(search)).toEqual([...k.search]);
    expect(search.querySelector('input')!.placeholder).toBe('SEARCH…');
    cleanup();
    const bottom = render(<BottomBar {...chrome} photoWidth={110} zoom={1.1} onZoomIn={noop} onZoomOut={noop} onZoomReset={noop} />).container;
    expect(keyTexts(bottom)).toEqual([...k.bottomLeft, ...k.bottomRight]);
    cleanup();
    const drawn = [...render(<WindowDiagram />).container.querySelectorAll('text')].map((e) => e.textContent);
    for (const label of Object.values(k).flat()) expect(drawn).toContain(label);
  });

  it('names the delete key and the photo slots as the window has them', () => {
    const text = (id: string) => {
      const topic = helpTopics.find((t) => t.id === id)!;
      return render(<div>{topic.body}</div>).container.textContent ?? '';
    };
    expect(text('edit')).toContain('✕ DELETE');
    expect(text('edit')).not.toMatch(/(^|[^✕] )DELETE/);
    for (const id of ['sections', 'photos']) {
      expect(text(id)).toMatch(/six photo slots/);
      expect(text(id)).not.toMatch(/up to three/i);
    }
    expect(text('photos')).not.toMatch(/drop an image file on a slot/i);
    const recipes = Object.fromEntries(howToRecipes.flatMap((a) => a.items));
    expect(recipes['Delete rows']).toContain('✕ DELETE');
    expect(recipes['Gel']).not.toMatch(/maker/i);
  });
});
