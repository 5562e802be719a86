import { digitsOnly, parseDmx, stripZeros, valueText } from './dmx';

/** The channel as shown: at least three digits (005, 1234), or "—". */
export function formatChannel(value: unknown): string {
  const digits = digitsOnly(valueText(value));
  if (digits === '') return '—';
  const n = stripZeros(digits);
  return n.length > 3 ? n : n.padStart(3, '0');
}

/** The channel as stored: the first five digits, padded to four (0005, 12345), or empty. */
export function channelText(value: unknown): string {
  const text = valueText(value);
  // The digits are summed as they are met: a reader calls this once a row, so no digit string is made.
  let n = 0;
  let count = 0;
  for (let i = 0; i < text.length && count < 5; i++) {
    const d = text.charCodeAt(i) - 48;
    if (d >= 0 && d <= 9) {
      n = n * 10 + d;
      count++;
    }
  }
  return count === 0 ? '' : String(n).padStart(4, '0');
}

/** One-line label of a fixture's channel and address (012 1.005), or "—". */
export function channelDmxLabel(channel: unknown, dmx: unknown): string {
  const shown = formatChannel(channel);
  const c = shown === '—' ? '' : shown;
  const hasAddress = valueText(dmx).trim() !== '';
  if (c === '' && !hasAddress) return '—';
  const chPart = c === '' ? '···' : c;
  if (!hasAddress) return `${chPart} ·.···`;
  const { universe, address } = parseDmx(dmx);
  let a = '···';
  if (address !== '') {
    const n = parseInt(address.slice(0, 3), 10);
    a = String(Math.min(512, Math.max(1, n === 0 ? 1 : n))).padStart(3, '0');
  }
  return `${chPart} ${universe === '' ? '·' : universe}.${a}`;
}
