// Grid names used before the grid folder lands them; each goes for the real one.
import type { ReactNode } from 'react';
import { formatStamp, revisionLabel as revLabel, type EditorChrome, type SortField, type SortSpec } from '../grid';
import { styleTokens as st } from '../styles/tokens';

export { formatDate, makeId, revisionLabel, tileGridTracks } from '../grid';

type GroupLike = { members?: unknown; description?: unknown };
const count = (g: GroupLike) => (Array.isArray(g.members) ? g.members.length : 0);

export function GroupCountCell({ group }: { group: GroupLike }) {
  const n = count(group);
  return <span>{n === 1 ? '1 fixture' : `${n} fixtures`}</span>;
}
export function GroupMembersCell({ group }: { group: GroupLike }) {
  return <span>{Array.isArray(group.members) ? group.members.join(' ') : ''}</span>;
}
export function GroupMembersPreview({ group }: { group: GroupLike }) {
  return <GroupMembersCell group={group} />;
}
export function GroupDescriptionCell({ group }: { group: GroupLike }) {
  return <span>{typeof group.description === 'string' ? group.description : ''}</span>;
}

// ---- bars, until the grid's own land -----------------------------------


const barBox = { display: 'flex', gap: 5, alignItems: 'center', padding: 5, marginBottom: 5, background: 'var(--bar-bg)', borderRadius: 7 } as const;
function Key({ children, onClick, disabled, title, color }: { children: ReactNode; onClick?: () => void; disabled?: boolean; title?: string; color?: string }) {
  return (
    <button
      type="button"
      className="qvn-key"
      title={title}
      disabled={disabled}
      onClick={onClick}
      style={{ height: 30, padding: '0 6px', border: `1px solid ${st.line2}`, borderRadius: 4, background: st.bg2, color: disabled ? st.tl : (color ?? st.keyTx), fontFamily: 'inherit', fontSize: 12, letterSpacing: '0.04em' }}
    >
      {children}
    </button>
  );
}

export function TopBar(c: EditorChrome & { photoWidth: number; tracks: string[] }) {
  return (
    <div style={{ ...barBox, flexWrap: 'wrap' }}>
      <div style={{ flex: 1, minWidth: 0 }}>
        <div className="qvn-editor-title" style={{ fontSize: 22, fontWeight: 300 }}>
          {(c.title || 'UNTITLED').toUpperCase()}
        </div>
        <div style={{ fontSize: 10.5, color: st.tl }}>
          {`${formatStamp(c.meta?.modified ?? '')}  ·  ${typeof c.meta?.revision === 'number' && c.meta.revision > 0 ? revLabel(c.meta.revision) : 'NO UPDATE'}`}
          {c.dirty ? '  UNSAVED' : ''}
        </div>
        <div data-qvn-tabs="" style={{ display: 'flex', gap: 5, marginTop: 4 }}>
          {c.tabs.map((tab) => (
            <button
              type="button"
              key={tab.key}
              className="qvn-editor-tab"
              data-active={tab.key === c.tab ? 'true' : 'false'}
              onClick={() => c.onTab(tab.key)}
              style={{ height: 30, flex: 1, border: `1px solid ${st.line2}`, borderRadius: 4, background: tab.key === c.tab ? st.bg0 : st.bg2, color: tab.key === c.tab ? tab.accent : st.tm, fontFamily: 'inherit' }}
            >
              {tab.label}
              {tab.count !== '' && <span style={{ fontSize: 10.5, marginLeft: 6 }}>{tab.count}</span>}
            </button>
          ))}
        </div>
      </div>
      <Key onClick={c.onNew}>NEW</Key>
      <Key onClick={c.onOpen}>OPEN</Key>
      <Key onClick={c.onMerge}>MERGE</Key>
      <Key onClick={c.onImport}>IMPORT</Key>
      <Key onClick={c.onHtml}>EXPORT HTML</Key>
      <Key onClick={c.onPrint}>PRINT</Key>
      <Key onClick={c.onSave}>SAVE</Key>
      <Key onClick={c.onSaveAs}>SAVE AS</Key>
    </div>
  );
}

export function BottomBar(c: EditorChrome & { photoWidth: number; zoom: number; onZoomIn: () => void; onZoomOut: () => void; onZoomReset: () => void }) {
  return (
    <div style={{ ...barBox, marginTop: 5, marginBottom: 0 }}>
      <Key onClick={c.onUndo} disabled={!c.canUndo}>UNDO</Key>
      <Key onClick={c.onRedo} disabled={!c.canRedo}>REDO</Key>
      <Key onClick={c.onZoomOut}>A−</Key>
      <Key onClick={c.onZoomReset}>{`${Math.round(c.zoom * 100)}%`}</Key>
      <Key onClick={c.onZoomIn}>A+</Key>
      <Key onClick={c.onToggleTheme}>{c.theme === 'dark' ? '☀' : '☾'}</Key>
      <Key onClick={c.onHelp}>?</Key>
      <span style={{ flex: 1 }} />
      <Key onClick={c.onWho}>{c.signature.toUpperCase()}</Key>
      <Key onClick={c.onHistory}>HISTORY</Key>
      <Key onClick={c.onFeedback}>FEEDBACK</Key>
      <Key onClick={c.onClose}>HOME</Key>
    </div>
  );
}

export interface SearchBarProps {
  photoWidth: number;
  accent: string;
  entity: string;
  query: string;
  onQuery: (q: string) => void;
  shown: number;
  total: number;
  sortFields: SortField[];
  sort: SortSpec | null;
  onSort: (s: SortSpec | null) => void;
  onAdd: () => void;
  onDelete: () => void;
  deleteCount: number;
  canMove: boolean;
  onMove: (dir: -1 | 1) => void;
}

export function SearchBar(p: SearchBarProps) {
  return (
    <div style={barBox}>
      <input placeholder="SEARCH…" value={p.query} onChange={(e) => p.onQuery(e.target.value)} style={{ flex: 1, height: 30, background: st.bg2, color: st.tx, border: `1px solid ${st.line2}`, borderRadius: 4, padding: '0 10px' }} />
      {p.query !== '' && <span style={{ fontSize: 10.5, color: st.tm }}>{`${p.shown} / ${p.total}`}</span>}
      <select
        value={p.sort ? `${p.sort.key}:${p.sort.dir}` : ''}
        onChange={(e) => {
          const [k, d] = e.target.value.split(':');
          p.onSort(k ? { key: k, dir: d === '-1' ? -1 : 1 } : null);
        }}
      >
        <option value="">IN ORDER</option>
        {p.sortFields.flatMap((f) => [
          <option key={`${f.key}:1`} value={`${f.key}:1`}>{`${f.label} ↑`}</option>,
          <option key={`${f.key}:-1`} value={`${f.key}:-1`}>{`${f.label} ↓`}</option>,
        ])}
      </select>
      <Key onClick={p.onAdd} color={p.accent}>{`+ ADD ${p.entity}`}</Key>
      <Key onClick={p.onDelete} disabled={p.deleteCount === 0}>{`✕ DELETE${p.deleteCount > 0 ? ` (${p.deleteCount})` : ''}`}</Key>
      <Key onClick={() => p.onMove(-1)} disabled={!p.canMove}>UP</Key>
      <Key onClick={() => p.onMove(1)} disabled={!p.canMove}>DOWN</Key>
    </div>
  );
}

export function MergeBar(_p: Record<string, unknown>) {
  return null;
}

export function HintBar({ text, kbd, onShowMe, onClose }: { accent: string; text: string; kbd?: string; padLeft?: number; onShowMe?: () => void; onClose: () => void }) {
  const [a, b] = text.split('{kbd}');
  return (
    <div style={{ ...barBox, fontSize: 11, color: st.tm }}>
      <span>
        {a}
        {kbd !== undefined && <b>{kbd}</b>}
        {b}
      </span>
      <span style={{ flex: 1 }} />
      {onShowMe && <Key onClick={onShowMe}>SHOW ME</Key>}
      <Key onClick={onClose} title="Hide this for good">GOT IT ✕</Key>
    </div>
  );
}

export function DragDemo(_p: { from: string; to: string | ((from: Element) => string); onDone: (reached: boolean) => void }) {
  return null;
}
