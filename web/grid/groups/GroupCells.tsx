import { useContext, type MouseEvent } from 'react';
import { channelPrefixLength, groupChannelList, groupMemberFixtures, normalizeNumberKey, type Group } from '../../document';
import { ghostTextStyle, styleTokens as t } from '../../styles/tokens';
import { tileTextStyle } from '../layout/tileLayout';
import { GroupFixturesContext, MODIFIER_KEY_LABEL, OpenFixtureContext } from './contexts';

export const NO_MEMBERS_TEXT = 'NO FIXTURES — CLICK TO PICK';

export function chipTooltip(modifier: 'CMD' | 'CTRL'): string {
  return `Click — edit the group · ${modifier === 'CMD' ? 'Cmd' : 'Ctrl'}+click — open this fixture`;
}

/** One chip per member fixture; Cmd/Ctrl+click opens that fixture where the screen offers it. */
export function GroupMembersCell({ group }: { group: Group }) {
  const fixtures = useContext(GroupFixturesContext);
  const open = useContext(OpenFixtureContext);
  const members = groupMemberFixtures(group, fixtures);
  if (members.length === 0) return <span style={{ color: t.warnTx, fontSize: 12, letterSpacing: '0.08em' }}>{NO_MEMBERS_TEXT}</span>;
  return (
    <div style={{ display: 'flex', flexWrap: 'wrap', gap: 4, alignContent: 'flex-start' }}>
      {members.map((f, i) => {
        const label = normalizeNumberKey(f.channel);
        const onClick = (e: MouseEvent) => {
          if (!open || !(e.ctrlKey || e.metaKey)) return;
          e.stopPropagation();
          if (f.id) open(f.id);
        };
        return (
          <span
            key={`${f.id}:${i}`}
            className="qvn-member-chip"
            title={open ? chipTooltip(MODIFIER_KEY_LABEL) : undefined}
            onClick={onClick}
            style={{
              fontSize: 15,
              fontWeight: 200,
              lineHeight: 1,
              color: t.tx,
              padding: '3px 6px',
              background: t.groupBg,
              border: `1px solid ${t.groupBorder}`,
              borderRadius: 4,
            }}
          >
            {label === '' ? '?' : label}
          </span>
        );
      })}
    </div>
  );
}

export function groupCountText(count: number): string {
  return count === 1 ? '1 fixture' : `${count} fixtures`;
}

export function GroupCountCell({ group }: { group: Group }) {
  const fixtures = useContext(GroupFixturesContext);
  return <>{groupCountText(groupMemberFixtures(group, fixtures).length)}</>;
}

export function GroupDescriptionCell({ group }: { group: Group }) {
  const fixtures = useContext(GroupFixturesContext);
  const text = typeof group.description === 'string' ? group.description : '';
  if (text.trim() === '') return <span style={ghostTextStyle}>DESCRIPTION</span>;
  const length = channelPrefixLength(text, groupChannelList(group, fixtures));
  if (length === 0) return <>{text}</>;
  const big = tileTextStyle('big', t.tx);
  return (
    <>
      <span className="qvn-channel-prefix" style={{ fontSize: big.fontSize, fontWeight: big.fontWeight }}>
        {text.slice(0, length)}
      </span>
      {text.slice(length)}
    </>
  );
}

export function GroupMembersPreview({ group }: { group: Group }) {
  const fixtures = useContext(GroupFixturesContext);
  const list = groupChannelList(group, fixtures);
  if (list === '') return <span style={{ color: t.tl }}>—</span>;
  return <span style={{ overflowWrap: 'anywhere', wordBreak: 'break-all' }}>{list}</span>;
}
