// The wrappers against the fake host: the rules and texts other engineers'
// tests will rely on.
import { afterEach, describe, expect, it } from 'vitest';
import * as host from './index';
import { DEFAULT_FOLDERS as F, installFakeHost, TRAVERSAL_TEXT } from './testing/fakeHost';

afterEach(() => host.resetHostBridge());

const enc = (s: string) => new TextEncoder().encode(s);
const dec = (b: ArrayBuffer) => new TextDecoder().decode(b);
const docs = `${F.documents}/show.tessary`;
const snapshot = `${F.appData}/autosave.json`;

describe('files', () => {
  it('a document in Documents is written and read back byte for byte', async () => {
    installFakeHost();
    const bytes = new Uint8Array(256).map((_, i) => i);
    await host.fileWrite(docs, bytes);
    expect(new Uint8Array(await host.fileRead(docs))).toEqual(bytes);
    expect(await host.fileExists(docs)).toBe(true);
  });

  it('a stretch of a file comes with the whole size and a stamp that changes with the file', async () => {
    const fake = installFakeHost();
    fake.putFile(docs, 'abcdefgh');
    const a = await host.fileReadRange(docs, 2, 3);
    expect([dec(a.bytes.slice().buffer), a.size]).toEqual(['cde', 8]);
    const end = await host.fileReadRange(docs, 6, 100);
    expect([dec(end.bytes.slice().buffer), end.stamp]).toEqual(['gh', a.stamp]);
    expect((await host.fileReadRange(docs, 8, 4)).bytes.length).toBe(0);
    fake.putFile(docs, 'abcdefgh');
    expect((await host.fileReadRange(docs, 0, 1)).stamp).not.toBe(a.stamp);
    await expect(host.fileReadRange('/etc/hostname', 0, 1)).rejects.toBe('forbidden path: /etc/hostname');
  });

  it('the save road: backup copy, temporary file, rename, clean-up of a temporary file', async () => {
    const fake = installFakeHost();
    fake.putFile(docs, 'old');
    await host.fileCopy(docs, `${docs}.bak`);
    await host.fileWrite(`${docs}.tmp-1700000000000`, enc('new'));
    await host.fileRename(`${docs}.tmp-1700000000000`, docs);
    await host.fileWrite(`${docs}.tmp-1`, enc('left over'));
    await host.fileRemove(`${docs}.tmp-1`);
    expect(fake.text(docs)).toBe('new');
    expect(fake.text(`${docs}.bak`)).toBe('old');
    expect([...fake.files.keys()].sort()).toEqual([docs, `${docs}.bak`]);
  });

  it('the autosave snapshot in the application data folder', async () => {
    const fake = installFakeHost();
    expect(await host.fileExists(F.appData)).toBe(false);
    await host.dirCreate(F.appData);
    await host.fileWrite(`${snapshot}.tmp-5`, enc('{"pkg":1}'));
    await host.fileRename(`${snapshot}.tmp-5`, snapshot);
    expect(await host.fileReadText(snapshot)).toBe('{"pkg":1}');
    await host.fileRemove(snapshot);
    expect(fake.files.has(snapshot)).toBe(false);
  });

  const refused: [string, () => Promise<unknown>, string][] = [
    ['read outside the user folders', () => host.fileRead('/etc/hostname'), 'forbidden path: /etc/hostname'],
    ['exists outside answers no false', () => host.fileExists('/etc/hostname'), 'forbidden path: /etc/hostname'],
    ['exists on the home folder itself', () => host.fileExists(F.home), `forbidden path: ${F.home}`],
    ['read text of a Documents file', () => host.fileReadText(`${F.documents}/a.txt`), `forbidden path: ${F.documents}/a.txt`],
    ['read text of settings.json', () => host.fileReadText(`${F.appData}/settings.json`), `forbidden path: ${F.appData}/settings.json`],
    ['remove a document', () => host.fileRemove(docs), `forbidden path: ${docs}`],
    ['remove settings.json', () => host.fileRemove(`${F.appData}/settings.json`), `forbidden path: ${F.appData}/settings.json`],
    ['folder inside app data', () => host.dirCreate(`${F.appData}/x`), `forbidden path: ${F.appData}/x`],
    ['a parent-folder step', () => host.fileRead(`${F.documents}/../Documents/a`), TRAVERSAL_TEXT],
    ['copy refused on the second path', () => host.fileCopy(docs, '/etc/x'), 'forbidden path: /etc/x'],
  ];
  it.each(refused)('refuses: %s', async (_n, run, text) => {
    const fake = installFakeHost();
    fake.putFile(docs, 'x');
    fake.putFile('/etc/hostname', 'box');
    await expect(run()).rejects.toBe(text);
    expect(fake.files.has('/etc/x')).toBe(false);
    expect(fake.text(docs)).toBe('x');
  });

  it('letters A to Z in another case are admitted', async () => {
    const fake = installFakeHost();
    fake.putFile('/HOME/U/Documents/a', 'x');
    expect(dec(await host.fileRead('/HOME/U/Documents/a'))).toBe('x');
  });
});

describe('dialogs and run allowances', () => {
  it('a file picked outside the user folders is readable and writable, its backup is not', async () => {
    const fake = installFakeHost();
    fake.putFile('/mnt/usb/show.tessary', 'x');
    fake.openDialogAnswers.push('/mnt/usb/show.tessary');
    const picked = await host.dialogOpenFile([{ name: 'Tessary show', extensions: ['tessary'] }]);
    expect(picked).toBe('/mnt/usb/show.tessary');
    expect(dec(await host.fileRead(picked!))).toBe('x');
    await host.fileWrite(picked!, enc('y'));
    await expect(host.fileCopy(picked!, `${picked}.bak`)).rejects.toBe('forbidden path: /mnt/usb/show.tessary.bak');
    await expect(host.fileWrite(`${picked}.tmp-1`, enc('z'))).rejects.toBe('forbidden path: /mnt/usb/show.tessary.tmp-1');
  });

  it('a cancelled dialog gives null and admits nothing', async () => {
    const fake = installFakeHost();
    fake.saveDialogAnswers.push(null);
    expect(await host.dialogSaveFile([], 'x.tessary')).toBeNull();
    expect(fake.allowedFiles.size).toBe(0);
  });

  it('a dropped folder admits everything below it, removal included', async () => {
    const fake = installFakeHost();
    fake.putFile('/srv/shows/a/b.tessary', 'x');
    fake.drop(['/srv/shows']);
    await host.fileRemove('/srv/shows/a/b.tessary');
    expect(fake.files.has('/srv/shows/a/b.tessary')).toBe(false);
  });
});

describe('settings, folders, links, windows, own commands', () => {
  it('settings: one key space per name, values kept as JSON', async () => {
    installFakeHost();
    const { handle: a } = await host.settingsOpen('settings.json');
    const { handle: b } = await host.settingsOpen('settings.json');
    await host.settingsSet(a, 'recentFiles', ['/x']);
    expect(await host.settingsGet(b, 'recentFiles')).toEqual(['/x']);
    expect(await host.settingsGet(b, 'identity')).toBeUndefined();
  });

  it('folders and joins', async () => {
    installFakeHost({ folders: { documents: null } });
    expect(await host.folderPath('temporary')).toBe('/tmp');
    expect(await host.pathJoin(await host.folderPath('appData'), 'autosave.json')).toBe(snapshot);
    await expect(host.folderPath('documents')).rejects.toBe('the system reports no documents folder');
  });

  it.each([
    ['https://example.org/help', true],
    ['mailto:a@b.c?subject=x', true],
    ['http://example.org', true],
    ['tel:+123', true],
    ['HTTPS://example.org', false],
    ['file:///etc/passwd', false],
    ['javascript:alert(1)', false],
  ])('link %s admitted: %s', async (url, ok) => {
    const fake = installFakeHost();
    const r = host.linkOpen(url);
    if (ok) await r;
    else await expect(r).rejects.toBe(`Not allowed to open url ${url}`);
    expect(fake.openedLinks).toEqual(ok ? [url] : []);
  });

  it('the print road: replace the print window, open it, print from it', async () => {
    const fake = installFakeHost();
    fake.addWindow('print');
    expect(await host.windowList()).toEqual(['main', 'print']);
    await host.windowDestroy('print');
    await host.webviewWindowOpen('print', { url: 'index.html?sheet=x', title: 'PRINT', width: 980, height: 760, theme: 'light' });
    host.setHostBridge(fake.bridge('print'));
    expect(host.currentWindowLabel()).toBe('print');
    await host.printSheetCommand({ label: host.currentWindowLabel()!, widthMm: 297, heightMm: 210, marginMm: 12 });
    expect(fake.printed).toEqual([{ label: 'print', widthMm: 297, heightMm: 210, marginMm: 12 }]);
    await expect(host.printSheetCommand({ label: '', widthMm: 1, heightMm: 1, marginMm: 1 })).rejects.toBe('окно «» не найдено');
  });

  it('a window labelled other than main or print is refused every host command, not its own commands', async () => {
    const fake = installFakeHost({ startupFile: '/home/u/a.tessary' });
    for (const label of ['Main', 'main2', 'other']) {
      host.setHostBridge(fake.bridge(label));
      await expect(host.fileExists(docs)).rejects.toBe('command plugin:fs|file_exists not allowed');
      expect(await host.getStartupFile()).toBe('/home/u/a.tessary');
    }
  });

  it('geometry queries and commands', async () => {
    installFakeHost();
    await host.windowSetSize(1000, 700);
    await host.windowSetPosition(-10, 5);
    await host.windowMaximize();
    expect(await host.windowInnerSize()).toEqual({ width: 1000, height: 700 });
    expect(await host.windowOuterPosition()).toEqual({ x: -10, y: 5 });
    expect(await host.windowIsMaximized()).toBe(true);
    expect(await host.windowIsMinimized()).toBe(false);
    expect((await host.monitorPrimary())?.scaleFactor).toBe(1);
    expect(await host.monitorList()).toHaveLength(1);
  });

  it('bookmarks: create answers null, open fails with the shell text', async () => {
    installFakeHost();
    expect(await host.bookmarkCreate('/x')).toBeNull();
    await expect(host.bookmarkOpen('b')).rejects.toBe('закладки нужны только на macOS');
  });
});
