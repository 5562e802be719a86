import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { callsOf, freshPage, settingsOf, withBookmarks } from '../testing/setup';
import type { FakeHost } from '../../host/testing/fakeHost';
import { currentIdentity, DEFAULT_IDENTITY, guessDevice, historyIdentity, loadIdentity, saveIdentity } from './identity';
import { addRecentFile, listRecentFiles, removeRecentFile, resolveRecentPath } from './recentFiles';

let host: FakeHost;
beforeEach(() => {
  ({ host } = freshPage());
});
afterEach(() => vi.unstubAllGlobals());

const withAgent = (ua: string) => vi.stubGlobal('navigator', { userAgent: ua });

describe('identity', () => {
  it.each([
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'Mac desktop'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 'Windows desktop'],
    ['Mozilla/5.0 (X11; LINUX x86_64)', 'Linux desktop'],
    ['', 'Desktop'],
  ])('guesses the device from %j', (ua, device) => {
    withAgent(ua);
    expect(guessDevice()).toBe(device);
  });

  it('loads a blank device as the platform guess and keeps the user as typed', async () => {
    withAgent('Mozilla/5.0 (Windows NT 10.0)');
    settingsOf(host).set('identity', { user: ' Ann ', device: '  ', recordName: 0 });
    expect(await loadIdentity()).toEqual({ user: ' Ann ', device: 'Windows desktop', recordName: true });
  });

  it('falls back to the default with the guessed device when the settings fail', async () => {
    withAgent('X11; Linux');
    host.fail('settings_open', 'no settings');
    expect(currentIdentity()).toBe(DEFAULT_IDENTITY);
    expect(await loadIdentity()).toEqual({ user: '', device: 'Linux desktop', recordName: true });
  });

  it('a stored identity that is not a record reads as empty fields', async () => {
    withAgent('');
    settingsOf(host).set('identity', 'Ann');
    expect(await loadIdentity()).toEqual({ user: '', device: 'Desktop', recordName: true });
  });

  it('saves fields as typed; with recordName false the signature has no user', async () => {
    await saveIdentity({ user: ' Ann ', device: ' Box ', recordName: false });
    expect(settingsOf(host).get('identity')).toEqual({ user: ' Ann ', device: ' Box ', recordName: false });
    expect(currentIdentity().user).toBe(' Ann ');
    expect(historyIdentity()).toEqual({ user: '', device: 'Box' });
    host.fail('settings_set', 'disk full', Infinity, (a) => a.key === 'identity');
    expect(await saveIdentity({ recordName: true })).toMatchObject({ recordName: true });
    expect(historyIdentity()).toEqual({ user: 'Ann', device: 'Box' });
  });
});

describe('recent files', () => {
  it('puts the newest first without duplicates, at most ten, exact text', async () => {
    for (let i = 1; i <= 11; i++) await addRecentFile(`/home/u/s${i}.tessary`);
    let list = await listRecentFiles();
    expect(list).toHaveLength(10);
    expect(list[0]).toBe('/home/u/s11.tessary');
    expect(list).not.toContain('/home/u/s1.tessary');
    await addRecentFile('/home/u/s5.tessary');
    list = await listRecentFiles();
    expect(list[0]).toBe('/home/u/s5.tessary');
    expect(list.filter((p) => p === '/home/u/s5.tessary')).toHaveLength(1);
    await addRecentFile('C:\\Shows\\A.tessary');
    await addRecentFile('c:\\shows\\a.tessary');
    expect((await listRecentFiles()).slice(0, 2)).toEqual(['c:\\shows\\a.tessary', 'C:\\Shows\\A.tessary']);
    expect(settingsOf(host).get('recentBookmarks')).toEqual({});
  });

  it('listing never fails; adding fails with the settings failure', async () => {
    host.fail('settings_open', 'settings broken');
    expect(await listRecentFiles()).toEqual([]);
    await expect(addRecentFile('/home/u/a.tessary')).rejects.toThrow('settings broken');
  });

  it.each([
    ['a number', [1, '/home/u/a.tessary']],
    ['null', [null, '/home/u/a.tessary']],
    ['a record and a list', [{ path: '/x' }, '/home/u/a.tessary', ['/y'], true]],
  ])('entries that are not texts (%s) are left out of the list, and out of what is stored next', async (_what, stored) => {
    settingsOf(host).set('recentFiles', stored);
    expect(await listRecentFiles()).toEqual(['/home/u/a.tessary']);
    // Listing stores nothing: the file stays as it was.
    expect(settingsOf(host).get('recentFiles')).toEqual(stored);
    expect(await addRecentFile('/home/u/b.tessary')).toEqual(['/home/u/b.tessary', '/home/u/a.tessary']);
    expect(await removeRecentFile('/home/u/b.tessary')).toEqual(['/home/u/a.tessary']);
    expect(settingsOf(host).get('recentFiles')).toEqual(['/home/u/a.tessary']);
  });

  it('removing keeps the order and the bookmarks of the rest; an unknown path stores the list unchanged', async () => {
    withBookmarks(host, { create: 'bm' });
    await addRecentFile('/a');
    await addRecentFile('/b');
    expect(settingsOf(host).get('recentBookmarks')).toEqual({ '/b': 'bm', '/a': 'bm' });
    expect(await removeRecentFile('/a')).toEqual(['/b']);
    expect(settingsOf(host).get('recentBookmarks')).toEqual({ '/b': 'bm' });
    expect(await removeRecentFile('/zzz')).toEqual(['/b']);
  });

  it('resolves a path without a bookmark without asking the shell', async () => {
    settingsOf(host).set('recentFiles', ['/a']);
    expect(await resolveRecentPath('/a')).toBe('/a');
    expect(callsOf(host, 'bookmark_open')).toHaveLength(0);
  });

  it('follows a bookmark to the moved file and keeps the list in step', async () => {
    settingsOf(host).set('recentFiles', ['/old', '/b']);
    settingsOf(host).set('recentBookmarks', { '/old': 'bm1' });
    const asked: string[] = [];
    withBookmarks(host, { open: (bm) => (asked.push(bm), { path: '/new', bookmark: 'bm2' }) });
    expect(await resolveRecentPath('/old')).toBe('/new');
    expect(settingsOf(host).get('recentFiles')).toEqual(['/new', '/b']);
    expect(settingsOf(host).get('recentBookmarks')).toEqual({ '/new': 'bm2' });
    expect(await resolveRecentPath('/new')).toBe('/new');
    expect(asked).toEqual(['bm1']);
  });

  it('a failing bookmark command resolves to the path itself', async () => {
    settingsOf(host).set('recentBookmarks', { '/x': 'bm' });
    expect(await resolveRecentPath('/x')).toBe('/x');
  });
});
