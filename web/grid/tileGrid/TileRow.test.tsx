// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { act, cleanup, render } from '@testing-library/react';
import { useState } from 'react';
import { EMPTY_FAVORITES } from '../../document';
import type { ColumnDef, TileCell } from '../types';
import { TileGrid } from './TileGrid';
import { sameCellView } from './TileRow';

interface Row {
  a: string;
  b: string;
  tags: string[];
}

const drawn: string[] = [];
function Badge({ text }: { text: string }) {
  drawn.push(text);
  return <b>{text}</b>;
}
function Tags({ tags }: { tags: string[] }) {
  drawn.push(`tags:${tags.join('+')}`);
  return <i>{tags.join('+')}</i>;
}

const columns: ColumnDef<Row>[] = [
  { key: 'a', label: 'A', get: (r) => r.a, set: (r, v) => ({ ...r, a: v }) },
  { key: 'b', label: 'B', get: (r) => r.b, set: (r, v) => ({ ...r, b: v }), renderView: (r) => <Badge text={r.b} /> },
];
const layout: TileCell<Row>[] = [
  { key: 'aCell', fields: [{ col: 'a' }] },
  { key: 'bCell', fields: [{ col: 'b' }] },
  { key: 'tagCell', fields: [], render: (r) => <Tags tags={r.tags} /> },
];

afterEach(() => {
  cleanup();
  drawn.length = 0;
});

describe('a row edited in place', () => {
  it('draws again only the cells whose view changed, and shows every new value', () => {
    let setRows: (rows: Row[]) => void = () => {};
    const tags = ['x'];
    function Grid() {
      const [rows, set] = useState<Row[]>([{ a: '1', b: 'one', tags }]);
      setRows = set;
      return (
        <TileGrid<Row>
          rows={rows}
          columns={columns}
          layout={layout}
          visibleIndices={rows.map((_, i) => i)}
          onRowsChange={set}
          selected={new Set()}
          onSelectedChange={() => {}}
          accent="var(--edit-tx)"
          favorites={EMPTY_FAVORITES}
          updateFavorites={() => {}}
        />
      );
    }
    const { container } = render(<Grid />);
    const text = () => [...container.querySelectorAll('.qvn-cell')].map((c) => c.textContent);
    expect(drawn).toEqual(['one', 'tags:x']);
    act(() => setRows([{ a: '2', b: 'one', tags }]));
    expect(text()).toEqual(['2', 'one', 'x']);
    expect(drawn).toEqual(['one', 'tags:x']);
    act(() => setRows([{ a: '2', b: 'two', tags: ['x', 'y'] }]));
    expect(text()).toEqual(['2', 'two', 'x+y']);
    expect(drawn).toEqual(['one', 'tags:x', 'two', 'tags:x+y']);
  });

  const base = { a: 'v', b: 'w', tags: [] as string[] };
  const handlers = {};
  const props = (cell: TileCell<Row>, row: Row, over = false) =>
    ({ cell, row, index: 0, columns, accent: 'red', editCol: null, over, dragTint: null, dragClears: false, handlers }) as never;
  it.each([
    ['the same row', layout[0], base, base, true],
    ['an equal value in a new row', layout[0], base, { ...base }, true],
    ['a new value', layout[0], base, { ...base, a: 'x' }, false],
    ['a view of the same type and props', layout[1], base, { ...base, a: 'x' }, true],
    ['a view with a new prop', layout[1], base, { ...base, b: 'x' }, false],
    ['a drawing with the same props', layout[2], base, { ...base, b: 'x' }, true],
    ['a drawing with a new list', layout[2], base, { ...base, tags: [] }, false],
  ] as [string, TileCell<Row>, Row, Row, boolean][])('%s', (_, cell, a, b, same) => {
    expect(sameCellView(props(cell, a), props(cell, b))).toBe(same);
  });

  it('draws again when the cell itself changes state', () => {
    expect(sameCellView(props(layout[0], base), props(layout[0], base, true))).toBe(false);
  });
});
