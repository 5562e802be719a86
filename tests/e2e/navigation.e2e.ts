// The windows of the real program stay on their pages: an address dragged
// in from a browser or an editor, under every type it can come as, leaves
// the open show, its unsaved changes and every file as they were; so does a
// link clicked in the page. A planted sheet in the print window keeps
// nothing that submits or navigates, and whatever still tries is refused.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { parsePackage } from '../../web/package';
import { removeFolders, sleep, startApp, type PageWindow, type RunningApp } from './harness';
import { ADDRESS_DRAG_TYPES, addressDrag, dragOnto } from './drag';
import { KEY, chord, clickOn, typeKeys } from './input';
import { showFile, userWithDocuments } from './shows';
import { prepareWindow, switchToWindow, xdo } from './xwindow';

/** Waits until the program's output holds `text` `times` times. */
async function waitForOutput(app: RunningApp, text: string, times = 1, ms = 30000): Promise<void> {
  const until = Date.now() + ms;
  while (app.output().split(text).length - 1 < times) {
    if (Date.now() > until) throw new Error(`no "${text}" in the program's output:\n${app.output().slice(-2000)}`);
    await sleep(100);
  }
}
const count = (app: RunningApp, text: string) => app.output().split(text).length - 1;

const sheetAddress = (sheet: string) => `qvn://app/index.html?sheet=${encodeURIComponent(sheet)}&paper=A4+%C2%B7+LANDSCAPE&w=297&h=210&m=12`;

describe('an address dragged onto the main window', () => {
  const folders = userWithDocuments();
  const show = join(folders.documents, 'Hamlet.tessary');
  const sheet = join(folders.tmpDir, 'Hamlet-print-1700000000000.html');
  let app: RunningApp;
  let win: string;
  let showBytes: Buffer;
  const sheetText = '<!DOCTYPE html><html><body><p id="planted">PLANTED</p></body></html>';

  beforeAll(async () => {
    writeFileSync(show, await showFile('Hamlet', 0, 0));
    showBytes = readFileSync(show);
    writeFileSync(sheet, sheetText);
    app = await startApp({ folders, args: [show], windowManager: true, readySelector: '.qvn-show-title' });
    win = await prepareWindow(app);
    await app.waitFor(() => document.querySelector<HTMLInputElement>('.qvn-show-title')?.value === 'Hamlet');
    // An unsaved change, typed.
    await clickOn(app, '.qvn-show-title');
    await chord(app, [KEY.control], 'a');
    await typeKeys(app, 'Hamlet DRAFT', KEY.tab);
    await app.waitFor(() => document.querySelector<HTMLInputElement>('.qvn-show-title')?.value === 'Hamlet DRAFT');
    for (let i = 0; xdo(app, 'getwindowname', win) !== '\u25CF Hamlet.tessary \u2014 QUORVANE'; i++) {
      if (i > 150) throw new Error(`the window title never showed the change: ${xdo(app, 'getwindowname', win)}`);
      await sleep(100);
    }
    // Whatever the shell would tell the page of a drag.
    await app.run(async () => {
      const w = window as unknown as PageWindow & { __drags: unknown[] };
      w.__drags = [];
      await w.__QVN__.listen('file_drag', (e) => w.__drags.push(e.payload));
    });
  }, 120000);
  afterAll(async () => {
    await app?.close();
    removeFolders(folders);
  });

  const cases = ADDRESS_DRAG_TYPES.flatMap((type) => [
    [type, 'an own-scheme address naming a sheet', (): string => sheetAddress(sheet)],
    [type, 'a web address', (): string => 'https://example.com/shows/Hamlet.tessary'],
  ] as const);

  it.each(cases)('%s with %s is refused and changes nothing', async (type, _kind, address) => {
    expect(await dragOnto(app, win, addressDrag(type, address()))).toBe('refused');
    const state = await app.run(async () => {
      const w = window as unknown as PageWindow & { __drags: unknown[] };
      return {
        href: location.href,
        title: document.querySelector<HTMLInputElement>('.qvn-show-title')?.value ?? null,
        planted: document.getElementById('planted') !== null,
        drags: w.__drags.length,
        windows: await w.__QVN__.invoke('plugin:window|window_list'),
      };
    });
    expect(state).toEqual({ href: 'qvn://app/index.html', title: 'Hamlet DRAFT', planted: false, drags: 0, windows: ['main'] });
    expect(xdo(app, 'getwindowname', win)).toBe('\u25CF Hamlet.tessary \u2014 QUORVANE');
    expect(readFileSync(sheet, 'utf8')).toBe(sheetText);
    expect(Buffer.compare(readFileSync(show), showBytes)).toBe(0);
  }, 90000);

  it('a link put into the page and clicked leaves it too', async () => {
    await app.run((address: string) => {
      const a = document.createElement('a');
      a.href = address;
      a.textContent = 'PLANTED LINK';
      a.className = 'qvn-planted-link';
      a.style.cssText = 'position:fixed;left:40px;top:300px;z-index:99999;padding:20px;background:#fff;color:#000';
      document.body.appendChild(a);
    }, sheetAddress(sheet));
    const before = count(app, 'window main does not navigate to');
    await clickOn(app, '.qvn-planted-link');
    await waitForOutput(app, 'window main does not navigate to', before + 1);
    expect(await app.run(() => ({ href: location.href, title: document.querySelector<HTMLInputElement>('.qvn-show-title')?.value ?? null }))).toEqual({
      href: 'qvn://app/index.html',
      title: 'Hamlet DRAFT',
    });
    expect(readFileSync(sheet, 'utf8')).toBe(sheetText);
  }, 60000);

  it('after all that, Ctrl+S writes the show with its change', async () => {
    await chord(app, [KEY.control], 's');
    for (let i = 0; Buffer.compare(readFileSync(show), showBytes) === 0; i++) {
      if (i > 300) throw new Error('the show was not saved');
      await sleep(100);
    }
    const saved = await parsePackage(readFileSync(show), { warn: () => undefined });
    expect(saved.show.title).toBe('Hamlet DRAFT');
  }, 60000);
});

describe('a planted sheet in the print window', () => {
  it('keeps nothing that submits or navigates, and every try to move the window is refused', async () => {
    const folders = userWithDocuments();
    const sheet = join(folders.tmpDir, 'Planted-print-1700000000000.html');
    writeFileSync(
      sheet,
      '<!DOCTYPE html><html><head><meta http-equiv="refresh" content="0;url=index.html?"></head><body>' +
        '<p id="planted">PLANTED SHEET</p>' +
        '<form id="f"><button id="go" style="font-size:40px">PRINT NOW</button><input name="q" value="x"></form>' +
        '<meta http-equiv="refresh" content="1;url=index.html?">' +
        '<a id="app" href="index.html?" style="font-size:40px;display:block">OPEN THE APP</a>' +
        '<a id="blank" href="index.html" target="_blank" style="font-size:40px;display:block">IN A NEW WINDOW</a>' +
        '<a id="jump" href="#planted" style="font-size:40px;display:block">JUMP</a>' +
        '</body></html>',
    );
    const app = await startApp({ folders, windowManager: true, env: { QVN_TEST_PRINT_TO_PDF: join(folders.home, 'sheet.pdf') } });
    try {
      await app.run(async (address: string) => {
        await (window as unknown as PageWindow).__QVN__.invoke('plugin:webview|webview_window_open', { label: 'print', url: address, title: 'PRINT', width: 980, height: 760, theme: 'light' });
      }, sheetAddress(sheet).replace('qvn://app/', ''));
      await switchToWindow(app, 'print');
      const home = await app.waitFor(() => (document.getElementById('planted') && document.getElementById('qvn-print-bar') ? location.href : null));
      // Taken in: nothing that submits, refreshes or leaves.
      expect(await app.run(() => ({
        forms: document.querySelectorAll('form, input, meta').length,
        buttons: Array.from(document.querySelectorAll('button')).map((b) => b.textContent),
        links: Array.from(document.querySelectorAll('a')).map((a) => [a.id, a.getAttribute('href'), a.getAttribute('target')]),
      }))).toEqual({
        forms: 0,
        buttons: ['PRINT', 'CLOSE'],
        links: [['app', null, null], ['blank', null, null], ['jump', '#planted', null]],
      });
      // Real clicks on what is left: the links do nothing, the jump stays in the sheet.
      await app.run(() => {
        const w = window as unknown as { __clicks: number };
        w.__clicks = 0;
        document.addEventListener('click', () => (w.__clicks += 1), true);
      });
      for (const id of ['#app', '#blank', '#jump']) await clickOn(app, id);
      await app.waitFor(() => (window as unknown as { __clicks: number }).__clicks === 3);
      // What page code might still put in is refused by the shell: a form, a refresh, a script's load.
      await app.run(() => {
        const f = document.createElement('form');
        f.action = 'index.html';
        const b = document.createElement('button');
        b.id = 'injected';
        b.textContent = 'SUBMIT';
        b.style.cssText = 'position:fixed;left:20px;top:200px;z-index:99999;font-size:40px';
        f.appendChild(b);
        document.body.appendChild(f);
      });
      await clickOn(app, '#injected');
      await waitForOutput(app, 'window print does not navigate to qvn://app/index.html?');
      await app.run(() => {
        const m = document.createElement('meta');
        m.httpEquiv = 'refresh';
        m.content = '0;url=index.html?sheet=x';
        document.head.appendChild(m);
      });
      await waitForOutput(app, 'window print does not navigate to qvn://app/index.html?sheet=x');
      await app.run(() => void location.assign('index.html'));
      await waitForOutput(app, 'window print does not navigate to qvn://app/index.html');
      expect(await app.run(() => ({ href: location.href.split('#')[0], planted: document.getElementById('planted')?.textContent ?? null, root: document.querySelector('[data-qvn-root]') !== null }))).toEqual({
        href: home,
        planted: 'PLANTED SHEET',
        root: false,
      });
      expect(app.output()).not.toContain('window main does not navigate');
    } finally {
      await app.close();
      removeFolders(folders);
    }
  }, 120000);
});
