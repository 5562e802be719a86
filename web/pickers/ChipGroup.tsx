import { Children, type CSSProperties, type ReactNode } from 'react';
import { pickerStyles as s } from './styles';

/** A wrapping grid of chips, or with `one` a single row of as many equal columns as chips present. */
export function ChipGroup({ children, one = false }: { children?: ReactNode; one?: boolean }) {
  if (!one) return <div style={s.chipRow}>{children}</div>;
  const n = Math.max(1, Children.toArray(children).length);
  return <div style={{ ...s.chipRowOne, gridTemplateColumns: `repeat(${n}, minmax(0, 1fr))` }}>{children}</div>;
}

/** A chip's look: selected, dimmed beside a selected one, or plain. */
export function chipStyle(selected: boolean, anySelected: boolean): CSSProperties {
  if (selected) return { ...s.chip, ...s.chipSel };
  if (anySelected) return { ...s.chip, ...s.chipDim };
  return s.chip;
}
