// Stand-in editor until the editor screens are built: the open show's title
// (editable), its credits and its lists as plain tables, with HOME, OPEN,
// SAVE and SAVE AS, the theme key, the table zoom, the locked-show question
// and the stand-in frames panel per record.
import { useState } from 'react';
import { photoCount, readPhotoSlots, type ShowPackage } from '../document';
import { confirmDiscard, openDocumentViaDialog, saveDocument } from '../frame/files/documentCommands';
import { ChoiceDialog } from '../frame/dialogs/ChoiceDialog';
import { useTheme } from '../frame/prefs/theme';
import { uiPrefsStore } from '../frame/prefs/uiPrefsStore';
import { documentStore } from '../frame/store/documentStore';
import { FramesPanel, type FramesChange } from '../photos';
import { styleTokens as t } from '../styles/tokens';
import { cellText, EDITOR_TABS, LIST_COLUMNS, listRows, setShowTitle, SHOW_FIELDS, type EditorTab, type ListTab } from './editorColumns';

const key = {
  height: 32,
  padding: '0 12px',
  background: t.bg2,
  color: t.keyTx,
  border: `1px solid ${t.line}`,
  borderRadius: t.rBtn,
  fontFamily: 'inherit',
  letterSpacing: '0.1em',
  cursor: 'pointer',
} as const;
const NO_ROWS: Record<string, unknown>[] = [];
const cell = { padding: '4px 8px', borderBottom: `1px solid ${t.line}`, textAlign: 'left' as const, fontWeight: 400 };

function LockedShowQuestion() {
  const pending = documentStore((st) => st.pendingLockedEdit !== null);
  if (!pending) return null;
  const answer = documentStore.getState().resolveLockedEdit;
  return (
    <ChoiceDialog
      head="THIS SHOW IS LOCKED"
      choices={[
        { label: 'CANCEL', tone: 'cancel', onPick: () => answer('cancel') },
        { label: 'SAVE AS COPY', onPick: () => answer('copy') },
        { label: 'UNLOCK AND EDIT', tone: 'accent', onPick: () => answer('unlock') },
      ]}
    />
  );
}

type PhotoOwner = { section: 'show' } | { section: ListTab; id: string };

function ownerRecord(pkg: ShowPackage, owner: PhotoOwner): { photos: unknown; photoMarks?: unknown } | null {
  if (owner.section === 'show') return pkg.show;
  return (pkg[owner.section] as { id: string; photos: unknown }[]).find((r) => r.id === owner.id) ?? null;
}

function putFrames(owner: PhotoOwner, change: FramesChange) {
  return (pkg: ShowPackage): ShowPackage => {
    if (owner.section === 'show') return { ...pkg, show: { ...pkg.show, ...change } };
    const list = pkg[owner.section] as { id: string }[];
    return { ...pkg, [owner.section]: list.map((r) => (r.id === owner.id ? { ...r, ...change } : r)) } as ShowPackage;
  };
}

async function goHome(): Promise<void> {
  if (await confirmDiscard()) documentStore.getState().closeDocument();
}

function ShowTab() {
  const show = (documentStore((st) => st.pkg?.show) ?? {}) as unknown as Record<string, unknown>;
  const title = typeof show.title === 'string' ? show.title : '';
  return (
    <div style={{ padding: 16, display: 'flex', flexDirection: 'column', gap: 8, maxWidth: 720 }}>
      <label style={{ display: 'flex', flexDirection: 'column', gap: 4, color: t.tm, fontSize: 12, letterSpacing: '0.1em' }}>
        TITLE
        <input
          className="qvn-show-title"
          value={title}
          onChange={(e) => documentStore.getState().updatePackage(setShowTitle(e.target.value))}
          style={{ fontSize: 20, padding: '6px 8px', background: t.bg0, color: t.tx, border: `1px solid ${t.line2}`, borderRadius: t.r }}
        />
      </label>
      <table style={{ borderCollapse: 'collapse' }}>
        <tbody>
          {SHOW_FIELDS.map(({ label, field }) => (
            <tr key={field}>
              <th style={{ ...cell, color: t.tm, width: 200 }}>{label}</th>
              <td style={cell}>{cellText(show, field)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function ListTable({ tab, onPhotos }: { tab: ListTab; onPhotos: (id: string, title: string) => void }) {
  // The store can lose its package a moment before this view goes.
  const rows = documentStore((st) => (st.pkg ? listRows(st.pkg, tab) : NO_ROWS));
  const columns = LIST_COLUMNS[tab];
  return (
    <table className={`qvn-list qvn-list-${tab}`} style={{ borderCollapse: 'collapse', width: '100%' }}>
      <thead>
        <tr>
          {columns.map((c) => (
            <th key={c.field} style={{ ...cell, color: t.tm, fontSize: 12, letterSpacing: '0.1em' }}>
              {c.head}
            </th>
          ))}
          <th style={{ ...cell, color: t.tm, fontSize: 12 }}>PHOTOS</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={String(row.id)} className="qvn-row">
            {columns.map((c) => (
              <td key={c.field} style={cell}>
                {cellText(row, c.field)}
              </td>
            ))}
            <td style={cell}>
              <button
                type="button"
                className="qvn-key"
                style={{ ...key, height: 24 }}
                onClick={() => onPhotos(String(row.id), cellText(row, columns[0].field))}
              >
                {photoCount(readPhotoSlots(row))}
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function EditorScreen() {
  const { theme, toggleTheme } = useTheme();
  const tableZoom = uiPrefsStore((st) => st.tableZoom);
  const title = documentStore((st) => st.pkg?.show.title ?? '');
  const [tab, setTab] = useState<EditorTab>('show');
  const [panel, setPanel] = useState<{ owner: PhotoOwner; title: string } | null>(null);
  const panelRecord = documentStore((st) => (st.pkg && panel ? ownerRecord(st.pkg, panel.owner) : null));

  return (
    <div className="qvn-editor" style={{ position: 'fixed', inset: 0, display: 'flex', flexDirection: 'column', background: t.bg0, color: t.tx }}>
      <div style={{ display: 'flex', gap: 6, alignItems: 'center', padding: 10, borderBottom: `1px solid ${t.line}`, background: t.bg1 }}>
        <button type="button" className="qvn-key" style={key} title="Home" onClick={() => void goHome()}>
          HOME
        </button>
        <button type="button" className="qvn-key" style={key} title="Open · Cmd/Ctrl+O" onClick={() => void openDocumentViaDialog()}>
          OPEN
        </button>
        <button type="button" className="qvn-key" style={key} title="Save · Cmd/Ctrl+S" onClick={() => void saveDocument(false)}>
          SAVE
        </button>
        <button type="button" className="qvn-key" style={key} title="Save as · Cmd/Ctrl+Shift+S" onClick={() => void saveDocument(true)}>
          SAVE AS
        </button>
        <span className="qvn-editor-title" style={{ flex: 1, textAlign: 'center', letterSpacing: '0.14em' }}>
          {title === '' ? '—' : title.toUpperCase()}
        </span>
        <button
          type="button"
          className="qvn-key"
          style={key}
          title="Show photos"
          onClick={() => setPanel({ owner: { section: 'show' }, title: 'SHOW' })}
        >
          SHOW PHOTOS
        </button>
        <span style={{ color: t.tm, fontSize: 12 }}>{`${Math.round(tableZoom * 100)}%`}</span>
        <button type="button" className="qvn-key qvn-theme-key" style={key} title={theme === 'dark' ? 'Light theme' : 'Dark theme'} onClick={toggleTheme}>
          {theme === 'dark' ? '☀' : '☾'}
        </button>
      </div>
      <div style={{ display: 'flex', gap: 4, padding: '6px 10px' }}>
        {EDITOR_TABS.map((e) => (
          <button
            type="button"
            key={e.tab}
            className="qvn-key qvn-editor-tab"
            data-active={tab === e.tab ? 'true' : 'false'}
            style={{ ...key, color: tab === e.tab ? t.tx : t.keyTx, borderColor: tab === e.tab ? t.tm : t.line }}
            onClick={() => setTab(e.tab)}
          >
            {e.label}
          </button>
        ))}
      </div>
      <div style={{ flex: 1, overflow: 'auto', zoom: tableZoom }}>
        {tab === 'show' ? (
          <ShowTab />
        ) : (
          <ListTable tab={tab} onPhotos={(id, rowTitle) => setPanel({ owner: { section: tab, id }, title: rowTitle })} />
        )}
      </div>
      {panel && panelRecord && (
        <FramesPanel
          photos={readPhotoSlots(panelRecord)}
          marks={panelRecord.photoMarks}
          caption={panel.title}
          tone={panel.owner.section === 'show' ? 'show' : 'fixture'}
          onChange={(c) => documentStore.getState().updatePackage(putFrames(panel.owner, c))}
          onClose={() => setPanel(null)}
        />
      )}
      <LockedShowQuestion />
    </div>
  );
}
