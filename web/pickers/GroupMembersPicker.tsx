import { memo, useCallback, useContext, useMemo, useState } from 'react';
import { matchesSearch } from '../catalogues';
import {
  groupChannelList, membersFromChannelText, normalizeNumberKey, notInPatchText, parseChannelListText,
  replaceChannelPrefix, type Fixture, type Group,
} from '../document';
import { GroupFixturesContext, hoverTitle, LINE_MAX_CHARS, TEXT_MAX_CHARS, type PickerProps } from '../grid';
import { styleTokens as t } from '../styles/tokens';
import { PickerFrame } from './PickerFrame';
import { pickerStyles as s } from './styles';
import { useGridWindow } from './useGridWindow';
import { useLivePreview } from './useLivePreview';

const TONE = { tx: t.groupTx, border: t.groupBorder };
const text = (v: unknown): string => (typeof v === 'string' ? v : v === null || v === undefined ? '' : String(v));
const channelKey = (f: Fixture): string => normalizeNumberKey(text(f.channel)) || '?';

/** The list field keeps only what a console channel list can hold. */
export const cleanChannelText = (raw: string): string => raw.toUpperCase().replace(/[^0-9+\s>THRU]/g, '');

/** The group as APPLY writes it: new members, the description's leading list rewritten. */
export function membersRow<G extends Group>(group: G, members: string[], fixtures: readonly Fixture[]): G {
  const oldList = groupChannelList(group, fixtures);
  const newList = groupChannelList({ members }, fixtures);
  return { ...group, members, description: replaceChannelPrefix(group.description ?? '', oldList, newList) };
}

interface MemberRow {
  f: Fixture;
  id: string;
  ch: string;
  loc: string;
  tip: string;
  fields: string[];
}

const memberRow = (f: Fixture): MemberRow => {
  const tip = [text(f.channel) !== '' ? `CH ${text(f.channel)}` : '', text(f.position), text(f.type)].filter((x) => x !== '').join(' · ');
  return {
    f,
    id: text(f.id),
    ch: channelKey(f),
    loc: text(f.position),
    tip,
    fields: [text(f.channel), text(f.position), text(f.type), text(f.name), text(f.purpose)],
  };
};

// A show can hold thousands of fixtures: a click or a scroll redraws only the keys it concerns.
const MemberKey = memo(function MemberKey({ r, at, onToggle }: { r: MemberRow; at: number | undefined; onToggle: (id: string) => void }) {
  return (
    <button
      type="button"
      className="qvn-key"
      disabled={r.id === ''}
      title={r.tip ? hoverTitle(r.tip) : undefined}
      data-qvn-member={r.ch}
      style={{
        ...s.memBtn,
        ...(at !== undefined ? { background: t.bg0, borderColor: t.tm, color: t.tx } : null),
        ...(r.id === '' ? { opacity: 0.3, cursor: 'default' } : null),
      }}
      onClick={() => onToggle(r.id)}
    >
      <span style={s.memCh}>{r.ch}</span>
      <span style={s.memLoc}>{r.loc || '\u00a0'}</span>
      {at !== undefined && <span style={s.memOrd}>{at}</span>}
    </button>
  );
});

export function GroupMembersPicker({ row, applyRow, cancel, preview }: PickerProps<Group>) {
  const fixtures = useContext(GroupFixturesContext);
  const [members, setMembers] = useState<string[]>(() => {
    const ids = new Set(fixtures.filter((f) => text(f.id) !== '').map((f) => f.id));
    const seen = new Set<string>();
    return (row.members ?? []).filter((id) => ids.has(id) && !seen.has(id) && (seen.add(id), true));
  });
  const [search, setSearch] = useState('');
  const [typed, setTyped] = useState<string | null>(null);
  useLivePreview(preview, () => membersRow(row, members, fixtures), [members.join('\u0000')]);

  const canonical = useMemo(() => groupChannelList({ members }, fixtures), [members, fixtures]);
  const place = useMemo(() => new Map(members.map((id, i) => [id, i + 1])), [members]);
  const rows = useMemo(() => fixtures.map(memberRow), [fixtures]);
  const shown = useMemo(() => rows.filter((r) => matchesSearch(r.fields, search)), [rows, search]);
  const missing = typed === null ? '' : notInPatchText(parseChannelListText(typed, fixtures).missing);
  const byId = useMemo(() => new Map(fixtures.filter((f) => text(f.id) !== '').map((f) => [f.id, f])), [fixtures]);
  const win = useGridWindow(shown.length);

  const toggle = useCallback((id: string) => {
    setTyped(null);
    setMembers((m) => (m.includes(id) ? m.filter((x) => x !== id) : [...m, id]));
  }, []);

  return (
    <PickerFrame
      valid={members.length > 0}
      tone={TONE}
      onApply={() => applyRow((current) => membersRow(current, members, fixtures))}
      onCancel={cancel}
    >
      <div style={{ display: 'flex', gap: 6, alignItems: 'center' }}>
        <input
          autoFocus
          style={{ ...s.searchInput, flex: '1 1 auto' }}
          placeholder="SEARCH CHANNEL, LOCATION, TYPE…"
          maxLength={LINE_MAX_CHARS}
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
        <button
          type="button"
          className="qvn-key"
          title="Remove every fixture from the group"
          disabled={members.length === 0}
          style={{ ...s.lineClear, height: 40, marginLeft: 0, color: members.length > 0 ? t.cancelTx : t.tl }}
          onClick={() => {
            setTyped(null);
            setMembers([]);
          }}
        >
          CLEAR
        </button>
      </div>
      <div style={s.memLine}>
        <span style={{ color: t.groupTx, flex: '0 0 auto' }}>{`${members.length} IN GROUP`}</span>
        <input
          style={s.memExpr}
          aria-label="Channel list"
          maxLength={TEXT_MAX_CHARS}
          value={typed ?? canonical}
          placeholder="TYPE 1+2+5 OR CLICK FIXTURES BELOW — THE ORDER IS THE ORDER IN THE GROUP"
          title="Type fixture numbers with + between them and THRU for a range, as on the console"
          onFocus={() => {
            // One key per member, so that two fixtures on one channel both stay when typing on.
            setTyped(members.map((id) => (byId.has(id) ? channelKey(byId.get(id)!) : '?')).join('+'));
          }}
          onChange={(e) => {
            const next = cleanChannelText(e.target.value);
            setTyped(next);
            setMembers(membersFromChannelText(next, fixtures));
          }}
          onBlur={() => setTyped(null)}
        />
      </div>
      {missing !== '' && (
        <div style={{ color: t.cancelTx, fontSize: 13, letterSpacing: '0.08em', margin: '2px 0 4px' }}>{missing}</div>
      )}
      {shown.length === 0 ? (
        <div style={s.favEmpty}>{fixtures.length > 0 ? 'NO MATCHES' : 'NO FIXTURES IN THIS SHOW'}</div>
      ) : (
        <div ref={win.scrollRef} style={s.memScroll} onScroll={win.onScroll}>
          <div style={{ ...s.memGrid, ...win.pad }} data-qvn-members-shown={shown.length}>
            {shown.slice(win.start, win.end).map((r, i) => (
              <MemberKey key={r.id || `noid-${win.start + i}`} r={r} at={r.id === '' ? undefined : place.get(r.id)} onToggle={toggle} />
            ))}
          </div>
        </div>
      )}
    </PickerFrame>
  );
}
