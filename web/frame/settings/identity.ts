import type { Author } from '../deps/model';
import { isRecord } from '../deps/model';
import { pageSlot } from '../page/framePage';
import { readSetting, writeSetting } from './settingsFile';

/** Who is editing, on which computer, and whether the name goes into show files. */
export interface Identity {
  user: string;
  device: string;
  recordName: boolean;
}

export const DEFAULT_IDENTITY: Identity = Object.freeze({ user: '', device: 'Desktop', recordName: true });

// The identity of this page, as loaded from the settings and changed since.
const held = pageSlot(() => ({ identity: DEFAULT_IDENTITY }));

export function currentIdentity(): Identity {
  return held().identity;
}

/** The signature of edits: the trimmed user (empty when the name is not recorded) and the trimmed device. */
export function historyIdentity(id: Identity = held().identity): Author {
  return {
    user: id.recordName ? String(id.user ?? '').trim() : '',
    device: String(id.device ?? '').trim(),
  };
}

export function guessDevice(): string {
  const ua = (typeof navigator !== 'undefined' && typeof navigator.userAgent === 'string' ? navigator.userAgent : '').toLowerCase();
  if (ua.includes('macintosh') || ua.includes('mac os x')) return 'Mac desktop';
  if (ua.includes('windows')) return 'Windows desktop';
  if (ua.includes('linux')) return 'Linux desktop';
  return 'Desktop';
}

const asText = (v: unknown): string => (v === undefined || v === null ? '' : String(v));

export async function loadIdentity(): Promise<Identity> {
  const page = held();
  try {
    const stored = await readSetting('identity', 'identity');
    const rec = isRecord(stored) ? stored : {};
    page.identity = {
      user: asText(rec.user),
      device: asText(rec.device).trim() || guessDevice(),
      recordName: rec.recordName !== false,
    };
  } catch {
    page.identity = { ...DEFAULT_IDENTITY, device: guessDevice() };
  }
  return page.identity;
}

/** Lays the fields over the identity in memory, as typed, and stores the whole record; a failed store is ignored. */
export async function saveIdentity(fields: Partial<Identity>): Promise<Identity> {
  const page = held();
  page.identity = { ...page.identity, ...fields };
  const saved = page.identity;
  try {
    await writeSetting('identity', 'identity', { ...saved });
  } catch {
    // the identity in memory is used all the same
  }
  return saved;
}
