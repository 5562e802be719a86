import * as host from '../../host';
import type { SettingsHandle, SettingsSetAside } from '../../host';

export const SETTINGS_FILE = 'settings.json';

/** The users of "settings.json"; each opens it once and keeps the handle, or the failure, for the run. */
export type SettingsUser = 'identity' | 'recentFiles' | 'saveFolder';

const handles = new Map<SettingsUser, Promise<SettingsHandle>>();

// The host tells only the first opener that it set a damaged file aside;
// whoever listens hears it, also after the fact.
let setAside: SettingsSetAside | null = null;
const setAsideListeners = new Set<(s: SettingsSetAside) => void>();

function noteSetAside(s: SettingsSetAside): void {
  setAside = s;
  for (const listener of setAsideListeners) listener(s);
}

/** Tells the listener, once, that the settings file was found damaged and set aside; at once when that happened already. */
export function onSettingsSetAside(listener: (s: SettingsSetAside) => void): () => void {
  if (setAside) {
    listener(setAside);
    return () => undefined;
  }
  const once = (s: SettingsSetAside) => {
    setAsideListeners.delete(once);
    listener(s);
  };
  setAsideListeners.add(once);
  return () => void setAsideListeners.delete(once);
}

/** What the window says when the program started without its damaged settings. */
export function settingsSetAsideNotice(s: SettingsSetAside): { title: string; text: string } {
  const why = s.reason ? ` (${s.reason})` : '';
  return {
    title: 'Settings set aside',
    text: `The settings file could not be read${why}, so QUORVANE started with default settings: no recent files, no name for the edit history. The damaged file was kept as ${s.keptAs}.`,
  };
}

export function settingsHandle(user: SettingsUser): Promise<SettingsHandle> {
  let handle = handles.get(user);
  if (!handle) {
    handle = host.settingsOpen(SETTINGS_FILE).then((opened) => {
      if (opened.setAside) noteSetAside(opened.setAside);
      return opened.handle;
    });
    handle.catch(() => undefined);
    handles.set(user, handle);
  }
  return handle;
}

export async function readSetting(user: SettingsUser, key: string): Promise<unknown> {
  const handle = await settingsHandle(user);
  return host.settingsGet(handle, key);
}

export async function writeSetting(user: SettingsUser, key: string, value: unknown): Promise<void> {
  const handle = await settingsHandle(user);
  await host.settingsSet(handle, key, value);
}

/** Forgets the handles, as a reload of the page does. */
export function resetSettingsHandles(): void {
  handles.clear();
  setAside = null;
  setAsideListeners.clear();
}

