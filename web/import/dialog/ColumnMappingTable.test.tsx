// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { EosColumnStat } from '../readers';
import { ColumnMappingTable, EOS_TARGET_FIELDS, MAPPING_FOUND_LIMIT, MAPPING_LIST_LIMIT, NAMED_EOS_COLUMNS } from './ColumnMappingTable';

afterEach(cleanup);

const columns: EosColumnStat[] = [
  { column: 'LABEL', filled: 48, samples: ['Key L', 'Key R'] },
  { column: 'TEXT1', filled: 12, samples: ['Source Four 26°'] },
  { column: 'TEXT9', filled: 0, samples: [] },
];

describe('Eos column mapping', () => {
  it('offers filled columns with their counts, shows the samples, and "—" for a field not imported', () => {
    render(<ColumnMappingTable columns={columns} mapping={{ name: 'LABEL' }} mangledLabels={0} onChange={() => {}} />);
    expect(EOS_TARGET_FIELDS.map((f) => f.label)).toEqual(['TYPE', 'BRAND', 'MODEL', 'LOCATION', 'PURPOSE', 'NAME', 'GEL', 'NOTES']);
    const name = screen.getByLabelText('NAME') as HTMLSelectElement;
    expect([...name.options].map((o) => o.textContent)).toEqual(['— not imported —', 'LABEL (48)', 'TEXT1 (12)']);
    expect(name.value).toBe('LABEL');
    const row = (key: string) => document.querySelector(`[data-qvn-field="${key}"]`)!;
    expect(row('name').lastElementChild!.textContent).toBe('Key L · Key R');
    expect(row('type').lastElementChild!.textContent).toBe('—');
    expect(screen.queryByText(/CYRILLIC LOST/)).toBeNull();
  });

  it('a change hands over a new mapping: set one field, remove another, the same column twice allowed', () => {
    const onChange = vi.fn();
    const mapping = { name: 'LABEL', model: 'TEXT1' };
    render(<ColumnMappingTable columns={columns} mapping={mapping} mangledLabels={0} onChange={onChange} />);
    fireEvent.change(screen.getByLabelText('TYPE'), { target: { value: 'TEXT1' } });
    expect(onChange).toHaveBeenLastCalledWith({ name: 'LABEL', model: 'TEXT1', type: 'TEXT1' });
    fireEvent.change(screen.getByLabelText('NAME'), { target: { value: '' } });
    expect(onChange).toHaveBeenLastCalledWith({ model: 'TEXT1' });
    expect(mapping).toEqual({ name: 'LABEL', model: 'TEXT1' });
  });

  it.each([
    [1, 'CYRILLIC LOST — 1 LABEL'],
    [3, 'CYRILLIC LOST — 3 LABELS'],
  ])('%i mangled labels: %s', (n, title) => {
    render(<ColumnMappingTable columns={columns} mapping={{}} mangledLabels={n} onChange={() => {}} />);
    const text = document.querySelector('.qvn-eos-mapping')!.textContent!;
    expect(text).toContain(title);
    expect(text).not.toContain(`${title}S`);
    expect([...document.querySelectorAll('.qvn-eos-mapping b')].some((b) => /UTF-8/.test(b.textContent!))).toBe(true);
  });
});

describe('a file with more columns than a console writes', () => {
  // Eos text columns among 1,000 others, as a spreadsheet or a crafted file could hold.
  const wide: EosColumnStat[] = [
    ...Array.from({ length: 1000 }, (_, i) => ({ column: `COL_${i}`, filled: 1, samples: [`v${i}`] })),
    { column: 'LABEL', filled: 3, samples: ['Key L'] },
    { column: 'TEXT1', filled: 2, samples: ['Profile'] },
  ];
  const optionsOf = (label: string) => [...(screen.getByLabelText(label) as HTMLSelectElement).options].map((o) => o.value);

  it('offers the Eos text columns and a bounded number of others, never one option per column', () => {
    render(<ColumnMappingTable columns={wide} mapping={{ name: 'LABEL' }} mangledLabels={0} onChange={() => {}} />);
    for (const f of EOS_TARGET_FIELDS) {
      const options = optionsOf(f.label);
      expect(options.length).toBeLessThanOrEqual(1 + NAMED_EOS_COLUMNS.length + MAPPING_FOUND_LIMIT + 1);
      expect(options.slice(0, 3)).toEqual(['', 'LABEL', 'TEXT1']);
    }
    expect(document.querySelectorAll('.qvn-eos-mapping option').length).toBeLessThan(8 * 40);
    expect(document.querySelector('.qvn-mapping-search-note')!.textContent).toBe(
      `1002 filled columns — more than an Eos export has, so each list offers the Eos text columns and the first ${MAPPING_FOUND_LIMIT} of the 1000 other columns in the file. Type part of a name to find another.`,
    );
  });

  it('finds any column by part of its name, and keeps a chosen column listed after the search moves on', () => {
    const onChange = vi.fn();
    const { rerender } = render(<ColumnMappingTable columns={wide} mapping={{}} mangledLabels={0} onChange={onChange} />);
    fireEvent.change(screen.getByLabelText('Find a column'), { target: { value: 'col_99' } });
    expect(optionsOf('TYPE')).toEqual(['', 'LABEL', 'TEXT1', 'COL_99', 'COL_990', 'COL_991', 'COL_992', 'COL_993', 'COL_994', 'COL_995', 'COL_996', 'COL_997', 'COL_998', 'COL_999']);
    expect(document.querySelector('.qvn-mapping-search-note')!.textContent).toContain('the 11 other columns that match');
    fireEvent.change(screen.getByLabelText('TYPE'), { target: { value: 'COL_995' } });
    expect(onChange).toHaveBeenLastCalledWith({ type: 'COL_995' });
    rerender(<ColumnMappingTable columns={wide} mapping={{ type: 'COL_995' }} mangledLabels={0} onChange={onChange} />);
    fireEvent.change(screen.getByLabelText('Find a column'), { target: { value: 'nothing like it' } });
    expect(optionsOf('TYPE')).toEqual(['', 'COL_995', 'LABEL', 'TEXT1']);
    expect((screen.getByLabelText('TYPE') as HTMLSelectElement).value).toBe('COL_995');
    expect(document.querySelector('[data-qvn-field="type"]')!.lastElementChild!.textContent).toBe('v995');
    expect(document.querySelector('.qvn-mapping-search-note')!.textContent).toContain('no other column matches');
  });

  it('a file of an Eos export\'s width has no search', () => {
    const forty = Array.from({ length: MAPPING_LIST_LIMIT }, (_, i) => ({ column: `C${i}`, filled: 1, samples: [] }));
    render(<ColumnMappingTable columns={forty} mapping={{}} mangledLabels={0} onChange={() => {}} />);
    expect(screen.queryByLabelText('Find a column')).toBeNull();
    expect(optionsOf('NAME')).toHaveLength(MAPPING_LIST_LIMIT + 1);
  });
});
