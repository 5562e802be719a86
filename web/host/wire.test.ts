import { afterEach, describe, expect, it } from 'vitest';
import type { HostBridge, HostEventRecord } from './bridge';
import * as host from './index';

// A bridge that records what the wrappers send and answers from a table.
function recordingBridge(answers: Record<string, unknown> = {}, label = 'main') {
  const sent: { kind: 'json' | 'binary'; cmd: string; args: Record<string, unknown>; body?: unknown }[] = [];
  const bridge: HostBridge = {
    os: 'linux',
    label,
    async invoke(cmd, args = {}) {
      sent.push({ kind: 'json', cmd, args });
      return answers[cmd] ?? null;
    },
    async invokeBinary(cmd, args = {}, body) {
      sent.push({ kind: 'binary', cmd, args, body });
      return (answers[cmd] as ArrayBuffer) ?? new ArrayBuffer(0);
    },
    async listen(_event: string, _h: (r: HostEventRecord) => void) {
      return 1;
    },
    async unlisten() {
      return null;
    },
  };
  host.setHostBridge(bridge);
  return sent;
}

afterEach(() => host.resetHostBridge());

describe('wire form of every command', () => {
  const filters = [{ name: 'Tessary show', extensions: ['tessary'] }];
  const h = 3 as host.SettingsHandle;
  const cases: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
    ['fileReadText', () => host.fileReadText('/a'), 'plugin:fs|file_read_text', { path: '/a' }],
    ['fileExists', () => host.fileExists('/a'), 'plugin:fs|file_exists', { path: '/a' }],
    ['dirCreate', () => host.dirCreate('/d'), 'plugin:fs|dir_create', { path: '/d', recursive: true }],
    ['dirCreate flat', () => host.dirCreate('/d', false), 'plugin:fs|dir_create', { path: '/d', recursive: false }],
    ['fileCopy', () => host.fileCopy('/a', '/a.bak'), 'plugin:fs|file_copy', { from: '/a', to: '/a.bak' }],
    ['fileRename', () => host.fileRename('/a.tmp-1', '/a'), 'plugin:fs|file_rename', { from: '/a.tmp-1', to: '/a' }],
    ['fileRemove', () => host.fileRemove('/a.tmp-1'), 'plugin:fs|file_remove', { path: '/a.tmp-1' }],
    ['fileSetAside', () => host.fileSetAside('/d/autosave.json'), 'plugin:fs|file_set_aside', { path: '/d/autosave.json' }],
    ['dialogOpenFile', () => host.dialogOpenFile(filters), 'plugin:dialog|dialog_open_file', { multiple: false, filters }],
    ['dialogSaveFile', () => host.dialogSaveFile(filters, '/d/x.tessary'), 'plugin:dialog|dialog_save_file', { filters, defaultPath: '/d/x.tessary' }],
    ['dialogSaveFile no default', () => host.dialogSaveFile(filters), 'plugin:dialog|dialog_save_file', { filters }],
    ['settingsOpen', () => host.settingsOpen('settings.json').catch(() => 0), 'plugin:store|settings_open', { name: 'settings.json' }],
    ['settingsGet', () => host.settingsGet(h, 'identity'), 'plugin:store|settings_get', { handle: 3, key: 'identity' }],
    ['settingsSet', () => host.settingsSet(h, 'lastSaveDir', '/d'), 'plugin:store|settings_set', { handle: 3, key: 'lastSaveDir', value: '/d' }],
    ['settingsSet undefined', () => host.settingsSet(h, 'k', undefined), 'plugin:store|settings_set', { handle: 3, key: 'k', value: null }],
    ['folderPath', () => host.folderPath('appData'), 'plugin:path|folder_path', { kind: 'appData' }],
    ['pathJoin', () => host.pathJoin('/d', 'x'), 'plugin:path|path_join', { folder: '/d', name: 'x' }],
    ['linkOpen', () => host.linkOpen('mailto:a@b'), 'plugin:opener|link_open', { url: 'mailto:a@b' }],
    ['windowSetTitle', () => host.windowSetTitle('T'), 'plugin:window|window_set_title', { label: 'main', title: 'T' }],
    ['windowDestroy other', () => host.windowDestroy('print'), 'plugin:window|window_destroy', { label: 'print' }],
    ['windowDestroy own', () => host.windowDestroy(), 'plugin:window|window_destroy', { label: 'main' }],
    ['windowList', () => host.windowList(), 'plugin:window|window_list', {}],
    ['monitorList', () => host.monitorList(), 'plugin:window|monitor_list', {}],
    ['monitorPrimary', () => host.monitorPrimary(), 'plugin:window|monitor_primary', {}],
    ['windowSetSize', () => host.windowSetSize(1200, 700), 'plugin:window|window_set_size', { label: 'main', width: 1200, height: 700 }],
    ['windowSetPosition', () => host.windowSetPosition(-5, 20), 'plugin:window|window_set_position', { label: 'main', x: -5, y: 20 }],
    ['windowMaximize', () => host.windowMaximize(), 'plugin:window|window_maximize', { label: 'main' }],
    ['windowIsMinimized', () => host.windowIsMinimized(), 'plugin:window|window_is_minimized', { label: 'main' }],
    ['windowIsMaximized', () => host.windowIsMaximized(), 'plugin:window|window_is_maximized', { label: 'main' }],
    ['windowOuterPosition', () => host.windowOuterPosition(), 'plugin:window|window_outer_position', { label: 'main' }],
    ['windowOuterSize', () => host.windowOuterSize(), 'plugin:window|window_outer_size', { label: 'main' }],
    ['windowInnerSize', () => host.windowInnerSize(), 'plugin:window|window_inner_size', { label: 'main' }],
    [
      'webviewWindowOpen',
      () => host.webviewWindowOpen('print', { url: 'index.html?sheet=%2Ftmp%2Fa.html', title: 'PRINT', width: 980, height: 760, theme: 'light' }),
      'plugin:webview|webview_window_open',
      { label: 'print', url: 'index.html?sheet=%2Ftmp%2Fa.html', title: 'PRINT', width: 980, height: 760, theme: 'light' },
    ],
    ['getStartupFile', () => host.getStartupFile(), 'get_startup_file', {}],
    ['bookmarkCreate', () => host.bookmarkCreate('/d/x'), 'bookmark_create', { path: '/d/x' }],
    ['bookmarkOpen', () => host.bookmarkOpen('bm').catch(() => null), 'bookmark_open', { bookmark: 'bm' }],
    [
      'printSheetCommand',
      () => host.printSheetCommand({ label: 'print', widthMm: 210, heightMm: 297, marginMm: 12 }),
      'print_sheet',
      { label: 'print', widthMm: 210, heightMm: 297, marginMm: 12 },
    ],
    ['printPartCommand', () => host.printPartCommand({ label: 'print', part: 2, keep: 31 }), 'print_part', { label: 'print', part: 2, keep: 31, done: false }],
  ];

  it.each(cases)('%s', async (_name, run, cmd, args) => {
    const sent = recordingBridge();
    await run();
    expect(sent).toEqual([{ kind: 'json', cmd, args }]);
  });

  it('covers each of the 33 host commands the page sends and the seven own commands', () => {
    const named = new Set(cases.map((c) => c[2]));
    named.add(host.HOST_COMMANDS.fileRead).add(host.HOST_COMMANDS.fileWrite).add(host.OWN_COMMANDS.clipboardImage).add(host.OWN_COMMANDS.viewPicture);
    named.add(host.HOST_COMMANDS.eventListen).add(host.HOST_COMMANDS.eventUnlisten);
    const all = [...Object.values(host.HOST_COMMANDS), ...Object.values(host.OWN_COMMANDS)];
    expect(all).toHaveLength(40);
    expect([...named].sort()).toEqual([...all].sort());
  });
});

describe('bytes travel raw', () => {
  it('fileRead asks the binary path and hands back the ArrayBuffer itself', async () => {
    const buf = new Uint8Array([1, 2, 3]).buffer;
    const sent = recordingBridge({ 'plugin:fs|file_read': buf });
    const got = await host.fileRead('/home/u/a.tessary');
    expect(got).toBe(buf);
    expect(sent).toEqual([{ kind: 'binary', cmd: 'plugin:fs|file_read', args: { path: '/home/u/a.tessary' }, body: null }]);
  });

  it('clipboardImage asks the binary path with no body', async () => {
    const buf = new Uint8Array([0x89, 0x50]).buffer;
    const sent = recordingBridge({ clipboard_image: buf });
    expect(await host.clipboardImage()).toBe(buf);
    expect(sent).toEqual([{ kind: 'binary', cmd: 'clipboard_image', args: {}, body: null }]);
  });

  it('viewPicture sends the rectangle and reads the size before the pixels, refusing a short answer', async () => {
    const answer = new Uint8Array([2, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 255, 4, 5, 6, 255]).buffer;
    const sent = recordingBridge({ view_picture: answer });
    const picture = await host.viewPicture({ x: 12, y: 12.5, width: 2, height: 1 });
    expect(sent).toEqual([{ kind: 'binary', cmd: 'view_picture', args: { x: 12, y: 12.5, width: 2, height: 1 }, body: null }]);
    expect([picture.width, picture.height, Array.from(picture.rgba)]).toEqual([2, 1, [1, 2, 3, 255, 4, 5, 6, 255]]);
    for (const bad of [new Uint8Array([2, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3]), new Uint8Array(4), new Uint8Array(8)]) {
      recordingBridge({ view_picture: bad.buffer });
      await expect(host.viewPicture({ x: 0, y: 0, width: 2, height: 1 })).rejects.toBe('unexpected answer of view_picture');
    }
  });

  it('fileWrite sends the given buffer or view as the body, not a copy and not an array', async () => {
    const sent = recordingBridge();
    const whole = new Uint8Array(1000);
    const view = new Uint8Array(whole.buffer, 10, 20);
    await host.fileWrite('/a', whole.buffer);
    await host.fileWrite('/b', view);
    expect(sent[0]).toMatchObject({ kind: 'binary', cmd: 'plugin:fs|file_write', args: { path: '/a' } });
    expect(sent[0].body).toBe(whole.buffer);
    expect(sent[1].body).toBe(view);
  });

  it('fileWrite refuses an array of numbers before anything is sent', async () => {
    const sent = recordingBridge();
    await expect(host.fileWrite('/a', [1, 2, 3] as unknown as Uint8Array)).rejects.toBe(
      'file_write needs an ArrayBuffer or a typed array',
    );
    expect(sent).toEqual([]);
  });
});

describe('answers', () => {
  it('settingsGet tells an absent key from a stored null', async () => {
    recordingBridge({ 'plugin:store|settings_get': {} });
    expect(await host.settingsGet(1 as host.SettingsHandle, 'a')).toBeUndefined();
    recordingBridge({ 'plugin:store|settings_get': { value: null } });
    expect(await host.settingsGet(1 as host.SettingsHandle, 'a')).toBeNull();
  });

  it('dialogs and the start-up file give null for anything but a text', async () => {
    recordingBridge({ 'plugin:dialog|dialog_open_file': ['/a', '/b'], get_startup_file: 7 });
    expect(await host.dialogOpenFile([])).toBeNull();
    expect(await host.getStartupFile()).toBeNull();
  });

  it('bookmarkOpen reads path and bookmark', async () => {
    recordingBridge({ bookmark_open: { path: '/x', bookmark: null } });
    expect(await host.bookmarkOpen('b')).toEqual({ path: '/x', bookmark: null });
  });
});
