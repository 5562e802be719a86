import * as host from '../../host';
import type { SettingsHandle } from '../../host';
import { isRecord } from '../deps/model';
import { pageSlot } from '../page/framePage';
import { settingsHandle } from './settingsFile';

export const RECENT_FILES_LIMIT = 10;

// Paths added or resolved since the page started: they need no bookmark look-up.
const resolvedRecentPaths = pageSlot(() => new Set<string>());

// Only texts are paths: another program, an old version or a hand edit may
// have put anything in the list, and one such entry must not stop the start.
// The file keeps them until the list is next stored.
async function storedList(handle: SettingsHandle): Promise<string[]> {
  const v = await host.settingsGet(handle, 'recentFiles');
  return Array.isArray(v) ? v.filter((p): p is string => typeof p === 'string') : [];
}

async function storedBookmarks(handle: SettingsHandle): Promise<Record<string, unknown>> {
  const v = await host.settingsGet(handle, 'recentBookmarks');
  return isRecord(v) ? { ...v } : {};
}

/** Stores the bookmarks of the listed paths only, in list order. */
async function writeBookmarks(handle: SettingsHandle, list: readonly unknown[], marks: Record<string, unknown>): Promise<void> {
  const pruned: Record<string, string> = {};
  for (const p of list) {
    if (typeof p !== 'string') continue;
    const b = marks[p];
    if (typeof b === 'string' && b !== '') pruned[p] = b;
  }
  await host.settingsSet(handle, 'recentBookmarks', pruned);
}

export async function listRecentFiles(): Promise<string[]> {
  try {
    const handle = await settingsHandle('recentFiles');
    return await storedList(handle);
  } catch {
    return [];
  }
}

/** Puts the path at the front (exact text comparison), at most ten kept. Fails when the settings fail. */
export async function addRecentFile(path: string): Promise<string[]> {
  const handle = await settingsHandle('recentFiles');
  const list = await storedList(handle);
  const next = [path, ...list.filter((p) => p !== path)].slice(0, RECENT_FILES_LIMIT);
  await host.settingsSet(handle, 'recentFiles', next);
  const marks = await storedBookmarks(handle);
  try {
    const bookmark = await host.bookmarkCreate(path);
    if (typeof bookmark === 'string' && bookmark !== '') marks[path] = bookmark;
  } catch {
    // platforms without bookmarks
  }
  resolvedRecentPaths().add(path);
  await writeBookmarks(handle, next, marks);
  return next;
}

export async function removeRecentFile(path: string): Promise<string[]> {
  const handle = await settingsHandle('recentFiles');
  const next = (await storedList(handle)).filter((p) => p !== path);
  await host.settingsSet(handle, 'recentFiles', next);
  await writeBookmarks(handle, next, await storedBookmarks(handle));
  return next;
}

/** The path to use for a recent file: followed through its bookmark where it has one. Never fails. */
export async function resolveRecentPath(path: string): Promise<string> {
  if (resolvedRecentPaths().has(path)) return path;
  try {
    const handle = await settingsHandle('recentFiles');
    const marks = await storedBookmarks(handle);
    const bookmark = marks[path];
    if (typeof bookmark !== 'string' || bookmark === '') return path;
    const answer = await host.bookmarkOpen(bookmark);
    if (!answer || typeof answer.path !== 'string') return path;
    const resolved = answer.path;
    const renewed = typeof answer.bookmark === 'string' && answer.bookmark !== '' ? answer.bookmark : null;
    resolvedRecentPaths().add(resolved);
    if (resolved !== path || renewed) {
      const list = (await storedList(handle)).map((p) => (p === path ? resolved : p));
      delete marks[path];
      marks[resolved] = renewed ?? bookmark;
      await host.settingsSet(handle, 'recentFiles', list);
      await writeBookmarks(handle, list, marks);
    }
    return resolved;
  } catch {
    return path;
  }
}
