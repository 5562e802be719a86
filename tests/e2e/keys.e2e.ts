// Keys, the clipboard and the right-click menu on the real program, as users
// met them: real keys through the X server on the keyboard layouts they type
// on (us, ru, de), the real clipboard held by xclip, the real right click;
// each checked on the window and in the saved file.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { normalizePackage, type ShowPackage } from '../../web/document';
import { blobPhotoSource, buildPackage, parsePackage } from '../../web/package';
import { removeFolders, startApp, until, type RunningApp } from './harness';
import { cellEditing, markTabKey, xClick, xKey, xType } from './input';
import { clipboardOffers, mainWindow, prepareWindow, xdo } from './xwindow';
import { userWithDocuments } from './shows';

type Layout = 'us' | 'ru' | 'de';

/** A key that types a letter of its own on each layout: seen by the page, the layout is in force. */
const LAYOUT_PROBE: Record<Layout, { keysym: string; seen: string }> = {
  us: { keysym: 'd', seen: 'd/KeyD' },
  ru: { keysym: 'Cyrillic_ve', seen: 'в/KeyD' },
  de: { keysym: 'y', seen: 'y/KeyZ' },
};

/** The undo and redo keys as a user presses them on each layout: on the Russian one Ctrl+Я is Ctrl+Z's key. */
const HISTORY_KEYS: Record<'us' | 'ru', { undo: string; redo: string; redoY: string; typed: [string, string] }> = {
  us: { undo: 'ctrl+z', redo: 'ctrl+shift+z', redoY: 'ctrl+y', typed: ['qq', 'x'] },
  ru: { undo: 'ctrl+Cyrillic_ya', redo: 'ctrl+shift+Cyrillic_ya', redoY: 'ctrl+Cyrillic_en', typed: ['йй', 'ж'] },
};

function keysShow(): ShowPackage {
  return normalizePackage({
    meta: { showId: 'e2e-keys', created: '2026-01-05T10:00:00.000Z', modified: '2026-01-05T10:00:00.000Z', revisionAt: '2026-01-05T10:00:00.000Z' },
    show: { title: 'Hamlet' },
    fixtures: [
      { id: 'f1', channel: '0001', dmx: '1.001', type: 'PROFILE', purpose: 'front' },
      { id: 'f2', channel: '0002', dmx: '1.002', type: 'PAR', purpose: 'back' },
      { id: 'f3', channel: '0003', dmx: '1.003', type: 'FRESNEL', purpose: 'side' },
    ],
    presets: [],
    groups: [],
    cues: [],
  } as never);
}

const field = (row: number, col: string) => `.qvn-tile[data-qvn-tile="${row}"] .qvn-field[data-qvn-col="${col}"]`;
const fieldText = (app: RunningApp, row: number, col: string) => app.run((sel: string) => (document.querySelector(sel)?.textContent ?? '').trim(), field(row, col));
const valueOf = (app: RunningApp, selector: string) => app.run((sel: string) => (document.querySelector(sel) as HTMLInputElement | null)?.value ?? null, selector);
/** The field's text once it is `want` (the keys may still be on their way), or as it stands when it never gets there. */
async function valueOnce(app: RunningApp, selector: string, want: string): Promise<string | null> {
  await app.waitFor((sel: string, w: string) => (document.querySelector(sel) as HTMLInputElement | null)?.value === w, { timeoutMs: 20000 }, selector, want).catch(() => undefined);
  return valueOf(app, selector);
}
/** Once the page has drawn what its last input changed. */
const framePainted = (app: RunningApp) => app.run(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
const errorLine = (app: RunningApp) => app.run(() => document.querySelector('.qvn-error-box')?.textContent ?? null);

describe('keys, paste and the right-click menu', () => {
  let app: RunningApp;
  let win: string;
  let path: string;
  let folders: ReturnType<typeof userWithDocuments>;
  let clip: ChildProcess | null = null;
  const env = () => ({ ...process.env, DISPLAY: app.display });

  beforeAll(async () => {
    folders = userWithDocuments();
    path = join(folders.documents, 'keys.tessary');
    writeFileSync(path, (await buildPackage(keysShow(), { photoSource: blobPhotoSource })).data);
    app = await startApp({ folders, args: [path], readySelector: '.qvn-editor', screen: { width: 1280, height: 800 } });
    await app.waitFor(() => !document.querySelector('.qvn-busy'));
    win = await prepareWindow(app);
    // Every key the page hears, as key/code, for the checks that the keys were the user's.
    await app.run(() => {
      const w = window as unknown as { __e2eKeys: string[] };
      w.__e2eKeys = [];
      window.addEventListener('keydown', (e) => e.isTrusted && w.__e2eKeys.push(`${e.key}/${e.code}`), true);
    });
  });
  afterAll(async () => {
    clip?.kill();
    await app?.close();
    if (folders) removeFolders(folders);
  });

  const keysHeard = () => app.run(() => (window as unknown as { __e2eKeys: string[] }).__e2eKeys.slice());

  /** Puts the layout on the X server and waits until the page hears keys in it; the keyboard must not be in a field. */
  async function useLayout(layout: Layout): Promise<void> {
    execFileSync('setxkbmap', ['-layout', layout], { env: env(), timeout: 60000 });
    const probe = LAYOUT_PROBE[layout];
    await until(async () => {
      await xKey(app, probe.keysym);
      return (await keysHeard()).at(-1) === probe.seen;
    }, `the page to hear the ${layout} layout`);
  }

  /** Nothing edited, no picker or question, the keyboard in no text field; else says what is open. */
  const atRest = () =>
    app.waitFor(() => !document.querySelector('.qvn-cell-editor, .qvn-picker-backdrop, .qvn-popup-backdrop') && !document.activeElement?.matches('input, textarea')).catch(async (e) => {
      const open = await app.run(() => [...document.querySelectorAll('.qvn-cell-editor, .qvn-picker-backdrop, .qvn-popup-backdrop')].map((x) => (x.textContent ?? '').slice(0, 200)));
      throw new Error(`${String(e)}; open: ${JSON.stringify(open)}`);
    });

  async function showTab(label: string): Promise<void> {
    // A test that failed may have left a field, a picker or a question open over the tabs.
    for (let i = 0; i < 3 && (await app.run(() => document.querySelector('.qvn-cell-editor, .qvn-picker-backdrop, .qvn-popup-backdrop') !== null)); i++) {
      await xKey(app, 'Escape');
    }
    await xClick(app, win, await markTabKey(app, label));
    if (label === 'SHOW INFO') {
      await app.waitFor(() => document.querySelector('.qvn-show-title') !== null);
      return;
    }
    // A query left in SEARCH is taken out, key by key, so every row shows.
    const query = (await app.waitFor(() => (document.querySelector('.qvn-search') as HTMLInputElement | null)?.value.length.toString())) ?? '0';
    if (query !== '0') {
      await xClick(app, win, '.qvn-search');
      await xKey(app, 'End', ...Array.from({ length: Number(query) }, () => 'BackSpace'));
      await app.waitFor(() => (document.querySelector('.qvn-search') as HTMLInputElement | null)?.value === '');
    }
    await app.waitFor(() => document.querySelector('.qvn-tile') !== null);
    if (query !== '0') await xClick(app, win, '.qvn-row-number[data-qvn-row="0"]');
  }

  const editing = (row: number, col: string) => cellEditing(app, row, col);

  /** SAVE pressed with the pointer (a key would depend on the layout); the file as it was written. */
  async function saveAndRead(): Promise<ShowPackage> {
    const before = statSync(path).mtimeMs;
    await app.run(() => {
      document.querySelectorAll('[data-e2e-save]').forEach((e) => e.removeAttribute('data-e2e-save'));
      [...document.querySelectorAll('button')].find((b) => (b.textContent ?? '').trim() === 'SAVE')?.setAttribute('data-e2e-save', '');
    });
    await xClick(app, win, '[data-e2e-save]');
    await until(() => statSync(path).mtimeMs !== before, 'the show to be saved');
    await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'));
    const bytes = readFileSync(path);
    return parsePackage(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength));
  }

  /** The X clipboard holds `text` (as a copy from a spreadsheet does) until the next one is put there. */
  async function holdClipboard(text: string): Promise<void> {
    clip?.kill();
    const holder = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-i'], { env: env(), stdio: ['pipe', 'ignore', 'ignore'] });
    holder.stdin!.end(text);
    clip = holder;
    await clipboardOffers(app, 'UTF8_STRING', 'xclip to hold the clipboard');
    // The owner changes once the new holder has it: the text offered is the new one.
    await until(() => execFileSync('xclip', ['-o', '-selection', 'clipboard'], { env: env(), timeout: 60000 }).toString() === text, 'the clipboard to hold the text');
  }

  const keypadCases = [
    { layout: 'ru', ch: ['KP_7', 'KP_7'], dmx: ['KP_1', 'KP_Separator', 'KP_1', 'KP_0', 'KP_1'], typed: '1.101', shown: ['077', 'U01.A101'], stored: { channel: '0077', dmx: '1.101' } },
    { layout: 'de', ch: ['KP_7', 'KP_8'], dmx: ['KP_2', 'KP_Separator', 'KP_4', 'KP_5'], typed: '2.45', shown: ['078', 'U02.A045'], stored: { channel: '0078', dmx: '2.045' } },
  ] as const;
  for (const c of keypadCases) {
    it(`${c.layout}: + ADD FIXTURE, CH and DMX typed on the keypad (${c.dmx.join(' ')}): its decimal key is a point, stored ${c.stored.dmx}`, async () => {
      await showTab('FIXTURES');
      await atRest();
      await useLayout(c.layout);
      const rows = await app.run(() => document.querySelectorAll('.qvn-tile').length);
      await xClick(app, win, 'button', '+ ADD FIXTURE');
      await editing(rows, 'channel');
      await xKey(app, ...c.ch, 'Tab');
      await editing(rows, 'dmx');
      const heard = (await keysHeard()).length;
      // KP_Separator is what these layouts put on the keypad's decimal key (KP_Decimal there is a key they do not have).
      await xKey(app, ...c.dmx);
      expect(await valueOnce(app, '.qvn-cell-editor', c.typed)).toBe(c.typed);
      // The key the page heard was the keypad's decimal key, typing a comma.
      expect((await keysHeard()).slice(heard)).toContain(',/NumpadDecimal');
      await xKey(app, 'Return');
      await atRest();
      expect(await errorLine(app)).toBeNull();
      expect([await fieldText(app, rows, 'channel'), await fieldText(app, rows, 'dmx')]).toEqual(c.shown);
      await useLayout('us');
      const saved = await saveAndRead();
      expect(saved.fixtures[rows]).toMatchObject(c.stored);
    });
  }

  it('a CR LF column from a spreadsheet pasted with Ctrl+V into one CH cell is refused on the error line, the cell kept; one cell with its line end goes in', async () => {
    await showTab('FIXTURES');
    await atRest();
    await useLayout('us');
    await holdClipboard('101\r\n102\r\n103\r\n');
    await xClick(app, win, field(0, 'channel'));
    await editing(0, 'channel');
    await xKey(app, 'ctrl+v');
    await app.waitFor(() => document.querySelector('.qvn-error-box') !== null || (document.querySelector('.qvn-cell-editor') as HTMLInputElement | null)?.value !== '0001');
    expect(await errorLine(app)).toBe('The paste is not taken: it holds 3 lines, and this field takes one. The field keeps its text; paste one line at a time.');
    expect(await valueOf(app, '.qvn-cell-editor')).toBe('0001');
    await xKey(app, 'Return');
    await editing(1, 'channel');
    expect(await fieldText(app, 0, 'channel')).toBe('001');
    // One cell copied, with the line end a spreadsheet gives it.
    await holdClipboard('205\r\n');
    await xKey(app, 'ctrl+v');
    expect(await valueOnce(app, '.qvn-cell-editor', '205')).toBe('205');
    await xKey(app, 'Return');
    await editing(2, 'channel');
    await xKey(app, 'Escape');
    await atRest();
    expect(await fieldText(app, 1, 'channel')).toBe('205');
    await xClick(app, win, '.qvn-error-box');
    const saved = await saveAndRead();
    expect(saved.fixtures.slice(0, 2).map((f) => f.channel)).toEqual(['0001', '0205']);
  });

  // Each field: how the keyboard gets there, where its text is read, and how it is left (storing what it holds).
  const fields: { name: string; tab: string; enter: () => Promise<string>; leave: () => Promise<void>; stored?: (pkg: ShowPackage) => string }[] = [
    {
      name: 'the show title',
      tab: 'SHOW INFO',
      enter: async () => {
        await xClick(app, win, '.qvn-show-title');
        await app.waitFor(() => document.activeElement?.classList.contains('qvn-show-title'));
        await xKey(app, 'End');
        return '.qvn-show-title';
      },
      // It stores its text when it loses the focus.
      leave: async () => {
        await xClick(app, win, await markTabKey(app, 'FIXTURES'));
        await app.waitFor(() => document.querySelector('.qvn-tile') !== null);
      },
      stored: (p) => p.show.title,
    },
    {
      name: 'SEARCH',
      tab: 'FIXTURES',
      enter: async () => {
        await xClick(app, win, '.qvn-search');
        await app.waitFor(() => document.activeElement?.classList.contains('qvn-search'));
        return '.qvn-search';
      },
      leave: async () => {
        // The query is the table's: taken back whole, every row shows again.
        await app.waitFor(() => document.querySelectorAll('.qvn-tile').length >= 3);
        await xClick(app, win, '.qvn-row-number[data-qvn-row="0"]');
      },
    },
    {
      name: "a PURPOSE cell's editor",
      tab: 'FIXTURES',
      enter: async () => {
        await xClick(app, win, field(1, 'purpose'));
        await editing(1, 'purpose');
        return '.qvn-cell-editor';
      },
      leave: async () => {
        await xKey(app, 'Return');
        await editing(2, 'purpose');
        await xKey(app, 'Escape');
      },
      stored: (p) => p.fixtures[1].purpose,
    },
    {
      name: 'a plain input added to the page',
      tab: 'FIXTURES',
      enter: async () => {
        await app.run(() => {
          document.getElementById('e2e-plain')?.remove();
          const i = document.createElement('input');
          i.id = 'e2e-plain';
          i.value = 'plain';
          i.style.cssText = 'position:fixed;left:500px;top:300px;width:240px;height:30px;z-index:100000';
          document.body.appendChild(i);
        });
        await xClick(app, win, '#e2e-plain');
        await app.waitFor(() => document.activeElement?.id === 'e2e-plain');
        await xKey(app, 'End');
        return '#e2e-plain';
      },
      leave: async () => {
        await app.run(() => document.getElementById('e2e-plain')?.remove());
      },
    },
  ];

  for (const layout of ['us', 'ru'] as const) {
    for (const f of fields) {
      it(`${layout}: in ${f.name}, Ctrl+Z takes the typing back and Ctrl+Shift+Z and Ctrl+Y make it again, with real keys`, async () => {
        const k = HISTORY_KEYS[layout];
        const [first, second] = k.typed;
        await showTab(f.tab);
        await atRest();
        await useLayout(layout);
        const at = await f.enter();
        const was = (await valueOf(app, at))!;
        await xType(app, first);
        expect(await valueOnce(app, at, was + first)).toBe(was + first);
        if (f.name === 'SEARCH') await app.waitFor(() => document.body.textContent?.includes('NO MATCHES'));
        await xKey(app, k.undo);
        expect(await valueOnce(app, at, was)).toBe(was);
        // Nothing more to take back: the field stays, and the document's undo is not asked.
        await xKey(app, k.undo);
        expect(await valueOnce(app, at, was)).toBe(was);
        await xType(app, second);
        await xKey(app, k.undo);
        expect(await valueOnce(app, at, was)).toBe(was);
        await xKey(app, k.redo);
        expect(await valueOnce(app, at, was + second)).toBe(was + second);
        await xKey(app, k.undo);
        await xKey(app, k.redoY);
        expect(await valueOnce(app, at, was + second)).toBe(was + second);
        if (f.name === 'SEARCH') {
          await xKey(app, k.undo);
          expect(await valueOnce(app, at, was)).toBe(was);
        }
        await f.leave();
        if (f.stored) {
          await useLayout('us');
          expect(f.stored(await saveAndRead())).toBe(was + second);
        }
      });
    }
  }

  it("Ctrl+Z in a field never takes back a document edit; outside fields it is the document's undo", async () => {
    await showTab('FIXTURES');
    await atRest();
    await useLayout('us');
    const was = await fieldText(app, 0, 'purpose');
    await xClick(app, win, field(0, 'purpose'));
    await editing(0, 'purpose');
    await xType(app, ' key');
    await xKey(app, 'Return');
    await editing(1, 'purpose');
    await xKey(app, 'Escape');
    await atRest();
    expect(await fieldText(app, 0, 'purpose')).toBe(`${was} key`);
    await xClick(app, win, '.qvn-search');
    await app.waitFor(() => document.activeElement?.classList.contains('qvn-search'));
    await xKey(app, 'ctrl+z', 'ctrl+z');
    await framePainted(app);
    expect(await fieldText(app, 0, 'purpose')).toBe(`${was} key`);
    await xClick(app, win, '.qvn-row-number[data-qvn-row="2"]');
    await app.waitFor(() => document.activeElement === document.body);
    await xKey(app, 'ctrl+z');
    await app.waitFor((w: string) => (document.querySelector('.qvn-tile[data-qvn-tile="0"] .qvn-field[data-qvn-col="purpose"]')?.textContent ?? '').trim() === w, {}, was);
    await xKey(app, 'ctrl+shift+z');
    await app.waitFor((w: string) => (document.querySelector('.qvn-tile[data-qvn-tile="0"] .qvn-field[data-qvn-col="purpose"]')?.textContent ?? '').trim() === w, {}, `${was} key`);
    expect((await saveAndRead()).fixtures[0].purpose).toBe(`${was} key`);
  });

  /** The program's visible windows that are not its main one: a menu it opened. */
  function menuWindows(main: string): { id: string; x: number; y: number; w: number; h: number }[] {
    let ids: string[];
    try {
      ids = xdo(app, 'search', '--onlyvisible', '--class', 'Quorvane-desktop').split('\n').filter(Boolean);
    } catch {
      return []; // none shown
    }
    return ids
      .filter((id) => id !== main)
      .map((id) => {
        const g = Object.fromEntries(xdo(app, 'getwindowgeometry', '--shell', id).split('\n').map((l) => l.split('=') as [string, string]));
        return { id, x: Number(g.X), y: Number(g.Y), w: Number(g.WIDTH), h: Number(g.HEIGHT) };
      })
      .filter((g) => g.w > 40 && g.h > 40);
  }

  const MENU_LINE = 'quorvane: context menu: ';
  const menuLines = () => app.output().split('\n').filter((l) => l.startsWith(MENU_LINE)).map((l) => l.slice(MENU_LINE.length));

  /** Right-clicks the element as a user does; gives what the program's automation log says the menu held. */
  async function rightClick(selector: string): Promise<string> {
    const before = menuLines().length;
    const g = Object.fromEntries(xdo(app, 'getwindowgeometry', '--shell', win).split('\n').map((l) => l.split('=') as [string, string]));
    const at = await app.waitFor((sel: string) => {
      const r = document.querySelector(sel)?.getBoundingClientRect();
      return r ? { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) } : null;
    }, {}, selector);
    if (!at) throw new Error(`no ${selector} in the window`);
    xdo(app, 'mousemove', '--sync', String(Number(g.X) + at.x), String(Number(g.Y) + at.y));
    xdo(app, 'click', '3');
    await until(() => menuLines().length > before || menuWindows(win).length > 0, 'the right click to be answered');
    await until(() => menuLines().length > before, 'the menu to be logged', 20000).catch(() => undefined);
    return menuLines()[before] ?? '(not logged)';
  }

  /** The screen as the user sees it, menus included, when pictures are asked for. */
  function screenShot(name: string): void {
    const dir = process.env.QVN_SCREENSHOT_DIR;
    if (!dir) return;
    mkdirSync(dir, { recursive: true });
    execFileSync('import', ['-window', 'root', join(dir, `${name}.png`)], { env: env(), timeout: 60000 });
  }

  for (const theme of ['dark', 'light'] as const) {
    it(`${theme}: a right click on a tile opens no menu; in a text field the menu holds only cut, copy, paste and select all`, async () => {
      await showTab('FIXTURES');
      await atRest();
      await useLayout('us');
      await app.run((t: string) => document.documentElement.setAttribute('data-theme', t), theme);
      win = await mainWindow(app);
      expect(await rightClick(field(0, 'type'))).toBe('none');
      expect(menuWindows(win)).toEqual([]);
      // The page stays as it was: no field opened, the show on screen.
      expect(await app.run(() => document.querySelector('.qvn-cell-editor'))).toBeNull();
      screenShot(`menu-tile-${theme}`);

      expect(await rightClick('.qvn-search')).toBe('cut, copy, paste, separator, select all');
      const menu = (await until(() => menuWindows(win)[0] ?? null, 'the menu to show'))!;
      expect(menu.h).toBeLessThan(200);
      screenShot(`menu-field-${theme}`);
      xdo(app, 'key', 'Escape');
      await until(() => menuWindows(win).length === 0, 'the menu to close');
      await xClick(app, win, '.qvn-row-number[data-qvn-row="0"]');
      await app.run(() => document.documentElement.setAttribute('data-theme', 'dark'));
    });
  }
});
