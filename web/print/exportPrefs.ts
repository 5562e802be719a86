// The export dialog's last choices in the web view's local storage.
import { pageStorage, type PrefsStorage } from '../frame/prefs';
import { normalizeExportOptions, type ExportOptions } from './options';

export const EXPORT_PREFS_KEY = 'qvn-export-prefs';

export function loadExportPrefs(storage: PrefsStorage = pageStorage): ExportOptions {
  let parsed: unknown = null;
  try {
    const text = storage.getItem(EXPORT_PREFS_KEY);
    parsed = text === null ? null : JSON.parse(text);
  } catch {
    parsed = null;
  }
  return normalizeExportOptions(parsed);
}

export function saveExportPrefs(options: unknown, storage: PrefsStorage = pageStorage): void {
  const o = normalizeExportOptions(options);
  const { cues, presets, groups, fixtures } = o.sections;
  const text = JSON.stringify({ sections: { cues, presets, groups, fixtures }, photos: o.photos, pageSize: o.pageSize, orientation: o.orientation });
  try {
    storage.setItem(EXPORT_PREFS_KEY, text);
  } catch {
    // a full or closed storage only loses the remembered choice
  }
}
