import * as host from '../../host';
import type { SettingsHandle, SettingsSetAside } from '../../host';
import { pageSlot } from '../page/framePage';

export const SETTINGS_FILE = 'settings.json';

/** The users of "settings.json"; each opens it once and keeps the handle, or the failure, for the run. */
export type SettingsUser = 'identity' | 'recentFiles' | 'saveFolder';

const settings = pageSlot(() => ({
  handles: new Map<SettingsUser, Promise<SettingsHandle>>(),
  // The host tells only the first opener that it set a damaged file aside;
  // whoever listens hears it, also after the fact.
  setAside: null as SettingsSetAside | null,
  setAsideListeners: new Set<(s: SettingsSetAside) => void>(),
}));

function noteSetAside(s: SettingsSetAside): void {
  const page = settings();
  page.setAside = s;
  for (const listener of page.setAsideListeners) listener(s);
}

/** Tells the listener, once, that the settings file was found damaged and set aside; at once when that happened already. */
export function onSettingsSetAside(listener: (s: SettingsSetAside) => void): () => void {
  const page = settings();
  if (page.setAside) {
    listener(page.setAside);
    return () => undefined;
  }
  const once = (s: SettingsSetAside) => {
    page.setAsideListeners.delete(once);
    listener(s);
  };
  page.setAsideListeners.add(once);
  return () => void page.setAsideListeners.delete(once);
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
  const { handles } = settings();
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

