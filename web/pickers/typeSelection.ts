// Opening a type text in the fixture type picker.
import { emptyTypeSelection, parseTypeText, typeSelectionText, type TypeSelection } from '../catalogues';

/**
 * The selection a stored text opens with. A text that the tree does not give back
 * (letter case aside) opens as CUSTOM with that text, so APPLY never drops its words.
 */
export function openTypeText(text: string | null | undefined): TypeSelection {
  const t = text ?? '';
  const sel = parseTypeText(t);
  if (t.trim() === '' || typeSelectionText(sel).toUpperCase() === t.trim().toUpperCase()) return sel;
  return { ...emptyTypeSelection(), category: 'CUSTOM', custom: t };
}
