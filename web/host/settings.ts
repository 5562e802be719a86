// The JSON key-value settings file kept by the host in the application data
// folder; the host writes it shortly after each change and at exit.
import { call } from './bridge';
import { HOST_COMMANDS as C } from './commands';

/** An open settings file, as the host numbers it. */
export type SettingsHandle = number & { readonly __settings: unique symbol };

/** A damaged settings file that the host renamed before it opened the file empty. */
export interface SettingsSetAside {
  /** Where the damaged file now lies. */
  keptAs: string;
  /** Why it could not be used, as the host words it ("it is nested deeper than 256 levels"). */
  reason: string;
}

export interface OpenedSettings {
  handle: SettingsHandle;
  /** Told to the first opener only, when this open set a damaged file aside. */
  setAside: SettingsSetAside | null;
}

/** The host answers the handle, or `{handle, setAside, reason}` when it had to set a damaged file aside. */
export async function settingsOpen(name: string): Promise<OpenedSettings> {
  const answer = await call<unknown>(C.settingsOpen, { name });
  if (typeof answer === 'number') return { handle: answer as SettingsHandle, setAside: null };
  if (answer && typeof answer === 'object') {
    const { handle, setAside, reason } = answer as Record<string, unknown>;
    if (typeof handle === 'number' && typeof setAside === 'string') {
      return { handle: handle as SettingsHandle, setAside: { keptAs: setAside, reason: typeof reason === 'string' ? reason : '' } };
    }
  }
  throw `unexpected answer of ${C.settingsOpen}`;
}

/**
 * The stored value of the key, or undefined when it is absent. The host
 * answers `{value}` for a present key and `{}` for an absent one, so a
 * stored null stays null.
 */
export async function settingsGet(handle: SettingsHandle, key: string): Promise<unknown> {
  const answer = await call<unknown>(C.settingsGet, { handle, key });
  if (answer && typeof answer === 'object' && 'value' in answer) return (answer as { value: unknown }).value;
  return undefined;
}

/** Stores the value under the key, replacing the old one. */
export async function settingsSet(handle: SettingsHandle, key: string, value: unknown): Promise<void> {
  await call(C.settingsSet, { handle, key, value: value === undefined ? null : value });
}
