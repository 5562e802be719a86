import { formatChannel, formatDmxBadge } from '../../document';

/** What heads a pair: a fixture's channel with its address as the table writes it, else the number without a leading Q. */
export function pairKeyLabel(row: object): string {
  const r = row as { channel?: unknown; dmx?: unknown; number?: unknown };
  if (typeof r.channel === 'string') {
    const shown = formatChannel(r.channel);
    const channel = shown === '—' ? '' : shown;
    const address = formatDmxBadge(r.dmx);
    if (address === '') return channel === '' ? '—' : channel;
    return `${channel === '' ? '···' : channel} ${address}`;
  }
  return String(r.number ?? '')
    .trim()
    .replace(/^[Qq]\s*/, '');
}
