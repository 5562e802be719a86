// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import type { EosColumnStat } from '../readers';
import { ColumnMappingTable, EOS_TARGET_FIELDS } from './ColumnMappingTable';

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
