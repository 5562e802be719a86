import type { Author } from '../deps/model';
import { isRecord } from '../deps/model';
import { readSetting, writeSetting } from './settingsFile';

/** Who is editing, on which computer, and whether the name goes into show files. */
export interface Identity {
  user: string;
  device: string;
  recordName: boolean;
}

export const DEFAULT_IDENTITY: Identity = Object.freeze({ user: '', device: 'Desktop', recordName: true });

let identity: Identity = DEFAULT_IDENTITY;

export function currentIdentity(): Identity {
  return identity;
}

/** The signature of edits: the trimmed user (empty when the name is not recorded) and the trimmed device. */
export function historyIdentity(id: Identity = identity): Author {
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
  try {
    const stored = await readSetting('identity', 'identity');
    const rec = isRecord(stored) ? stored : {};
    identity = {
      user: asText(rec.user),
      device: asText(rec.device).trim() || guessDevice(),
      recordName: rec.recordName !== false,
    };
  } catch {
    identity = { ...DEFAULT_IDENTITY, device: guessDevice() };
  }
  return identity;
}

/** Lays the fields over the identity in memory, as typed, and stores the whole record; a failed store is ignored. */
export async function saveIdentity(fields: Partial<Identity>): Promise<Identity> {
  identity = { ...identity, ...fields };
  const saved = identity;
  try {
    await writeSetting('identity', 'identity', { ...saved });
  } catch {
    // the identity in memory is used all the same
  }
  return saved;
}

/** Back to the start-of-page identity (tests). */
export function resetIdentity(): void {
  identity = DEFAULT_IDENTITY;
}
