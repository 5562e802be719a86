// Building blocks of the help's pages.
import type { ReactNode } from 'react';
import { monoFontStack, styleTokens as t } from '../styles/tokens';
import { howToRecipes, keyboardShortcuts } from './helpData';
import { openUrl } from './openUrl';

export function HelpParagraph({ children }: { children: ReactNode }) {
  return <p style={{ fontSize: 13.5, lineHeight: 1.55, color: t.tx, margin: 0 }}>{children}</p>;
}

export function KeyCap({ children }: { children: ReactNode }) {
  return (
    <span className="qvn-keycap" style={{ fontFamily: monoFontStack, fontSize: 12, letterSpacing: '0.04em', color: t.accTx, whiteSpace: 'nowrap' }}>
      {children}
    </span>
  );
}

/** A link key; a refused address is ignored, the dialog stays as it was. */
export function HelpLink({ url, text }: { url: string; text: string }) {
  return (
    <button
      type="button"
      className="qvn-key qvn-help-link qvn-no-shadow"
      title={url}
      onClick={() => void openUrl(url).catch(() => undefined)}
      style={{
        background: 'none',
        border: 'none',
        padding: 0,
        color: t.accTx,
        textDecoration: 'underline',
        font: 'inherit',
        cursor: 'pointer',
      }}
    >
      {text}
    </button>
  );
}

export function ShortcutTable() {
  return (
    <table className="qvn-shortcuts" style={{ width: '100%', borderCollapse: 'collapse' }}>
      <tbody>
        {keyboardShortcuts.map((row) => (
          <tr key={row.keys}>
            <td style={{ fontFamily: monoFontStack, fontSize: 12, color: t.accTx, whiteSpace: 'nowrap', padding: '4px 10px 4px 0' }}>{row.keys}</td>
            <td style={{ fontSize: 13.5, color: t.tx, padding: '4px 0' }}>{row.action}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function RecipeList() {
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
      {howToRecipes.map((area) => (
        <div key={area.area}>
          <div style={{ fontSize: 10, letterSpacing: '0.22em', color: t.accTx, marginBottom: 4 }}>{area.area}</div>
          {area.items.map(([what, how]) => (
            <div key={what} style={{ display: 'grid', gridTemplateColumns: '176px 1fr', columnGap: 10, alignItems: 'baseline', padding: '2px 0' }}>
              <span style={{ fontSize: 12.5, color: t.tx }}>{what}</span>
              <span style={{ fontSize: 12.5, lineHeight: 1.45, color: t.tm }}>{how}</span>
            </div>
          ))}
        </div>
      ))}
    </div>
  );
}
