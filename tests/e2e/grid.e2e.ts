// The tile grid on the real program, driven by real pointer and key input:
// hold-and-drop copy as one undo step, Alt-drag, Escape, the ghost under table
// zoom, the duplicate question, Enter and Tab, focus loss and Ctrl+S.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { normalizePackage } from '../../web/document';
import { blobPhotoSource, buildPackage } from '../../web/package';
import { removeFolders, sleep, startApp, until, type RunningApp } from './harness';
import { chord, clickOn, elementCenter, KEY, moveTo, pointer, saveShot, typeKeys } from './input';
import { userWithDocuments } from './shows';
import { findWindow, mainWindow, xdo } from './xwindow';

const SHOTS = process.env.QVN_SCREENSHOT_DIR;
// The shared helper falls back to the X server's picture when the driver's snapshot stalls (mid-drag, say).
const shot = saveShot;

async function gridShow(): Promise<Uint8Array> {
  const pkg = normalizePackage({
    show: { title: 'Grid test' },
    fixtures: [
      { channel: '1', dmx: '1/1', type: 'Profile', position: 'FOH', purpose: 'front', focus: 'DSC' },
      { channel: '2', dmx: '1/20', type: 'Fresnel', position: 'LX1', purpose: 'wash', focus: 'USC' },
      { channel: '3', dmx: '1/40', type: 'Par', position: 'LX2', purpose: 'back', focus: '' },
    ],
    presets: [
      { number: '1', name: 'Warm' },
      { number: '2', name: 'Cool' },
      { number: '3', name: 'Night' },
    ],
    cues: [],
  } as never);
  return (await buildPackage(pkg, { photoSource: blobPhotoSource })).data;
}

const cell = (row: number, key: string) => `.qvn-cell[data-qvn-row="${row}"][data-qvn-cell="${key}"]`;
const field = (row: number, col: string) => `.qvn-tile[data-qvn-tile="${row}"] .qvn-field[data-qvn-col="${col}"]`;

async function fieldText(app: RunningApp, row: number, col: string): Promise<string | null> {
  return app.run((sel: string) => document.querySelector(sel)?.textContent ?? null, field(row, col));
}

/** Which field the in-cell editor stands in, as "row:col", or null. */
async function editing(app: RunningApp): Promise<string | null> {
  return app.run(() => {
    const e = document.querySelector('.qvn-cell-editor');
    const tile = e?.closest('.qvn-tile');
    return e && tile ? `${tile.getAttribute('data-qvn-tile')}:${e.getAttribute('data-qvn-col')}` : null;
  });
}

/** Waits until the editor stands in that field ("row:col") with the keyboard in it, or until no field is edited (null). */
async function waitEditing(app: RunningApp, expected: string | null): Promise<void> {
  await app
    .waitFor((want: string | null) => {
      const e = document.querySelector('.qvn-cell-editor');
      const tile = e?.closest('.qvn-tile');
      const at = e && tile ? `${tile.getAttribute('data-qvn-tile')}:${e.getAttribute('data-qvn-col')}` : null;
      return at === want && (want === null || document.activeElement === e);
    }, {}, expected)
    .catch(() => undefined);
  expect(await editing(app)).toBe(expected);
}

const TAB_LABELS: Record<string, string> = { fixtures: 'FIXTURES', presets: 'PRESETS', cues: 'CUES', groups: 'GROUPS' };

/** Clicks the tab's key in the top bar. */
async function showTab(app: RunningApp, tab: string): Promise<void> {
  await app.waitFor(
    (key: string, label: string) => {
      const keys = [...document.querySelectorAll<HTMLElement>('button[data-qvn-tab], button.qvn-editor-tab')];
      const el = keys.find((b) => b.getAttribute('data-qvn-tab') === key) ?? keys.find((b) => (b.textContent ?? '').startsWith(label));
      el?.setAttribute('data-e2e-tab', key);
      return !!el;
    },
    {},
    tab,
    TAB_LABELS[tab],
  );
  await clickOn(app, `button[data-e2e-tab="${tab}"]`);
  await app.waitFor((t: string) => document.querySelector(`.qvn-entity-table[data-qvn-entity]`) && document.querySelector('.qvn-editor')?.getAttribute('data-qvn-tab') === t, {}, tab);
}

async function release(app: RunningApp): Promise<void> {
  await app.session.command('DELETE', '/actions');
}

/** Press on `from`, hold `holdMs`, glide onto `to`; the button stays down. */
async function holdAndGlide(app: RunningApp, from: string, to: string, holdMs: number): Promise<void> {
  const a = await elementCenter(app, from);
  const b = await elementCenter(app, to);
  await pointer(app, [
    moveTo(a),
    { type: 'pointerDown', button: 0 },
    { type: 'pause', duration: holdMs },
    moveTo({ x: Math.round((a.x + b.x) / 2), y: Math.round((a.y + b.y) / 2) }, 120),
    moveTo(b, 120),
  ]);
}

async function startWithShow(opts: { windowManager?: boolean } = {}): Promise<{ app: RunningApp; path: string; folders: ReturnType<typeof userWithDocuments> }> {
  const folders = userWithDocuments();
  const path = join(folders.documents, 'Grid.tessary');
  writeFileSync(path, await gridShow());
  const app = await startApp({ folders, args: [path], readySelector: '.qvn-editor', ...opts });
  return { app, path, folders };
}

describe('tile grid, fixtures', () => {
  let app: RunningApp;
  let folders: ReturnType<typeof userWithDocuments>;
  beforeAll(async () => {
    ({ app, folders } = await startWithShow());
    await showTab(app, 'fixtures');
    await app.waitFor((sel: string) => document.querySelector(sel), {}, cell(2, 'loc'));
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  it('holding a tile 300 ms and dropping it on another row copies it; one Ctrl+Z takes it back', async () => {
    await holdAndGlide(app, cell(0, 'loc'), cell(1, 'loc'), 300);
    expect(await app.run(() => document.querySelector('.qvn-drag-label')?.textContent ?? null)).toBe('→ 2');
    await shot(app, 'grid-drag-dark');
    await pointer(app, [{ type: 'pointerUp', button: 0 }]);
    await release(app);
    await app.waitFor(() => !document.querySelector('.qvn-drag-ghost'));
    expect(await fieldText(app, 1, 'position')).toBe('FOH');
    // The release's click is eaten: no editor opened on the target.
    expect(await editing(app)).toBeNull();
    await chord(app, [KEY.control], 'z');
    await app.waitFor((sel: string) => document.querySelector(sel)?.textContent === 'LX1', {}, field(1, 'position'));
    expect(await fieldText(app, 0, 'position')).toBe('FOH');
  });

  it('Alt starts the drag at once; without it the same quick move is no drag', async () => {
    const a = await elementCenter(app, cell(0, 'loc'));
    const b = await elementCenter(app, cell(2, 'loc'));
    // Quick press-and-move without Alt: beyond the slop before the hold, so nothing moves.
    await pointer(app, [moveTo(a), { type: 'pointerDown', button: 0 }, moveTo(b, 60), { type: 'pointerUp', button: 0 }]);
    await release(app);
    await sleep(300);
    expect(await fieldText(app, 2, 'position')).toBe('LX2');
    await pointer(
      app,
      [moveTo(a), { type: 'pause' }, { type: 'pointerDown', button: 0 }, moveTo(b, 60), { type: 'pointerUp', button: 0 }, { type: 'pause' }],
      [{ type: 'pause' }, { type: 'keyDown', value: KEY.alt }, { type: 'pause' }, { type: 'pause' }, { type: 'pause' }, { type: 'keyUp', value: KEY.alt }],
    );
    await release(app);
    await app.waitFor((sel: string) => document.querySelector(sel)?.textContent === 'FOH', {}, field(2, 'position'));
    await chord(app, [KEY.control], 'z');
    await app.waitFor((sel: string) => document.querySelector(sel)?.textContent === 'LX2', {}, field(2, 'position'));
  });

  it('Escape during a drag copies nothing, and the next click is not eaten', async () => {
    await holdAndGlide(app, cell(0, 'loc'), cell(1, 'loc'), 300);
    expect(await app.run(() => !!document.querySelector('.qvn-drag-ghost'))).toBe(true);
    await typeKeys(app, KEY.escape);
    expect(await app.run(() => !!document.querySelector('.qvn-drag-ghost'))).toBe(false);
    await pointer(app, [{ type: 'pointerUp', button: 0 }]);
    await release(app);
    expect(await fieldText(app, 1, 'position')).toBe('LX1');
    expect(await app.run(() => document.body.classList.contains('qvn-dragging'))).toBe(false);
  });

  it('at 150 % table zoom the ghost has the size seen on screen', async () => {
    for (let i = 0; i < 5; i++) await chord(app, [KEY.control], '=');
    await app.waitFor(() => getComputedStyle(document.querySelector('.qvn-entity-table')!).zoom === '1.5');
    try {
      const source = await app.run((sel: string) => {
        const el = document.querySelector<HTMLElement>(sel)!;
        let zoom = 1;
        for (let e: Element | null = el; e; e = e.parentElement) zoom *= Number(getComputedStyle(e).zoom) || 1;
        return { w: el.offsetWidth * zoom, h: el.offsetHeight * zoom };
      }, cell(0, 'type'));
      await holdAndGlide(app, cell(0, 'type'), cell(1, 'type'), 300);
      const ghost = await app.run(() => {
        const box = document.querySelector('.qvn-drag-ghost')?.firstElementChild?.getBoundingClientRect();
        return box ? { w: box.width, h: box.height } : null;
      });
      await shot(app, 'grid-drag-zoom-dark');
      await typeKeys(app, KEY.escape);
      await pointer(app, [{ type: 'pointerUp', button: 0 }]);
      await release(app);
      expect(ghost).not.toBeNull();
      expect(Math.abs(ghost!.w - source.w)).toBeLessThan(2);
      expect(Math.abs(ghost!.h - source.h)).toBeLessThan(2);
    } finally {
      await chord(app, [KEY.control], '0');
    }
  });

  it('Enter moves down and Tab moves right, each storing the typed text', async () => {
    await clickOn(app, field(0, 'purpose'));
    await waitEditing(app, '0:purpose');
    await typeKeys(app, ' key', KEY.enter);
    await waitEditing(app, '1:purpose');
    expect(await fieldText(app, 0, 'purpose')).toBe('front key');
    await typeKeys(app, KEY.tab);
    await waitEditing(app, '1:focus');
    await typeKeys(app, KEY.escape);
    await waitEditing(app, null);
  });

  it('keys typed straight after Enter land in the next row, as a quick hand types them', async () => {
    // The X keyboard, which does not wait for the page between keys, into the window.
    xdo(app, 'windowfocus', '--sync', await mainWindow(app));
    await clickOn(app, field(0, 'focus'));
    await waitEditing(app, '0:focus');
    xdo(app, 'key', '--delay', '1', 'x', 'Return', 'y', 'Return', 'z', 'Return');
    // Enter on the last row stores it and ends the edit.
    await waitEditing(app, null);
    expect(await Promise.all([0, 1, 2].map((r) => fieldText(app, r, 'focus')))).toEqual(['DSCx', 'USCy', 'z']);
  });
});

describe('tile grid, pictures in both themes', () => {
  it.runIf(!!SHOTS)('selection, open editor, picker popup, duplicate question and drag ghost', async () => {
    const { app, folders } = await startWithShow();
    try {
      for (const theme of ['dark', 'light']) {
        if (theme === 'light') await clickOn(app, 'button', '☀');
        await app.waitFor((t: string) => document.documentElement.getAttribute('data-theme') === t, {}, theme);
        await showTab(app, 'fixtures');
        await clickOn(app, '.qvn-row-number[data-qvn-row="0"]');
        await pointer(app, [], [{ type: 'keyDown', value: KEY.shift }]);
        await clickOn(app, '.qvn-row-number[data-qvn-row="1"]');
        await pointer(app, [], [{ type: 'keyUp', value: KEY.shift }]);
        await release(app);
        await app.waitFor(() => document.querySelectorAll('.qvn-tile[data-selected]').length === 2);
        await shot(app, `grid-selection-${theme}`);
        await clickOn(app, field(2, 'purpose'));
        await waitEditing(app, '2:purpose');
        await shot(app, `grid-editor-${theme}`);
        await typeKeys(app, KEY.escape);
        await clickOn(app, field(1, 'position'));
        await app.waitFor(() => document.querySelector('.qvn-picker-card'));
        await shot(app, `grid-picker-${theme}`);
        await typeKeys(app, KEY.escape);
        await app.waitFor(() => !document.querySelector('.qvn-picker-card'));
        await holdAndGlide(app, cell(0, 'gel'), cell(2, 'gel'), 300);
        await shot(app, `grid-drag-clear-${theme}`);
        await typeKeys(app, KEY.escape);
        await pointer(app, [{ type: 'pointerUp', button: 0 }]);
        await release(app);
        await showTab(app, 'presets');
        await clickOn(app, '.qvn-tile[data-qvn-tile="2"] .qvn-field');
        await app.waitFor(() => document.activeElement?.classList.contains('qvn-cell-editor'));
        await typeKeys(app, '1', KEY.enter);
        await app.waitFor(() => document.querySelector('.qvn-popup-card'));
        await shot(app, `grid-duplicate-${theme}`);
        await clickOn(app, 'button', 'KEEP IN SHOW');
      }
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });
});

describe('tile grid, duplicate question', () => {
  let app: RunningApp;
  let folders: ReturnType<typeof userWithDocuments>;
  beforeAll(async () => {
    ({ app, folders } = await startWithShow());
    await showTab(app, 'presets');
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  const numbers = () => app.run(() => [...document.querySelectorAll('.qvn-tile')].map((t) => t.querySelector('.qvn-field')?.textContent ?? ''));

  async function askWith(row: number, text: string) {
    await clickOn(app, `.qvn-tile[data-qvn-tile="${row}"] .qvn-field`);
    await app.waitFor(() => document.activeElement?.classList.contains('qvn-cell-editor'));
    await typeKeys(app, text, KEY.enter);
    await app.waitFor(() => document.querySelector('.qvn-popup-card'));
  }

  it('EDIT NUMBER reopens the refused number', async () => {
    await askWith(2, '1');
    await clickOn(app, 'button', 'EDIT NUMBER');
    await app.waitFor(() => !document.querySelector('.qvn-popup-card') && document.activeElement?.classList.contains('qvn-cell-editor'));
    expect(await app.run(() => (document.activeElement as HTMLInputElement).value)).toMatch(/1$/);
    await typeKeys(app, KEY.escape);
  });

  it('KEEP IN SHOW selects the row already in the show and stores nothing', async () => {
    await askWith(2, '2');
    await clickOn(app, 'button', 'KEEP IN SHOW');
    await app.waitFor(() => !document.querySelector('.qvn-popup-card'));
    const selected = await app.run(() =>
      [...document.querySelectorAll<HTMLElement>('.qvn-tile[data-selected]')].map((t) => t.getAttribute('data-qvn-tile')),
    );
    expect(selected).toEqual(['1']);
    expect(await numbers()).toHaveLength(3);
  });

  it('KEEP MINE puts the edited row in place of the other one', async () => {
    await askWith(2, '1');
    await clickOn(app, 'button', 'KEEP MINE');
    await app.waitFor(() => document.querySelectorAll('.qvn-tile').length === 2);
    const names = await app.run(() => [...document.querySelectorAll('.qvn-tile')].map((t) => t.textContent ?? ''));
    expect(names.some((n) => n.includes('Warm'))).toBe(false);
    expect(names.some((n) => n.includes('Night'))).toBe(true);
  });
});

describe('tile grid, typed text is kept', () => {
  it('focusing another window stores the typed text; Ctrl+S with an open edit saves it for the next run', async () => {
    const { app, path, folders } = await startWithShow({ windowManager: true });
    let other: ChildProcess | null = null;
    try {
      await showTab(app, 'fixtures');
      await clickOn(app, field(2, 'purpose'));
      await waitEditing(app, '2:purpose');
      const env = { ...process.env, DISPLAY: app.display };
      const pid = app.programPid();
      const own = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], { env }).toString().trim().split('\n')[0];
      execFileSync('xdotool', ['windowactivate', '--sync', own], { env });
      await typeKeys(app, ' light');
      // Another window takes the focus.
      other = spawn('xmessage', ['-geometry', '+0+0', 'other window'], { env, stdio: 'ignore' });
      const win = await findWindow(app, 'the other window', '--name', 'xmessage');
      execFileSync('xdotool', ['windowactivate', '--sync', win], { env });
      await app.waitFor((sel: string) => document.querySelector(sel)?.textContent === 'back light', {}, field(2, 'purpose'));
      other.kill();
      other = null;

      // Typed and not committed: Ctrl+S stores it first.
      await clickOn(app, field(1, 'focus'));
      await waitEditing(app, '1:focus');
      await typeKeys(app, ' high');
      const before = readFileSync(path);
      await chord(app, [KEY.control], 's');
      // The save replaces the file whole; the window then shows it saved.
      await until(() => !readFileSync(path).equals(before), 'the save');
      await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'));
    } finally {
      other?.kill();
      await app.close();
    }
    const again = await startApp({ folders, args: [path], readySelector: '.qvn-editor' });
    try {
      await showTab(again, 'fixtures');
      await again.waitFor((sel: string) => document.querySelector(sel), {}, field(1, 'focus'));
      expect(await fieldText(again, 1, 'focus')).toBe('USC high');
      expect(await fieldText(again, 2, 'purpose')).toBe('back light');
    } finally {
      await again.close();
      removeFolders(folders);
    }
  });
});

describe('tile grid, a long list', () => {
  const ROWS = 300;
  let app: RunningApp;
  let folders: ReturnType<typeof userWithDocuments>;
  const BOX = '.qvn-table-scroller';

  beforeAll(async () => {
    folders = userWithDocuments();
    const path = join(folders.documents, 'Long.tessary');
    const fixtures = Array.from({ length: ROWS }, (_, i) => ({ channel: String(i + 1), dmx: `1/${i + 1}`, type: 'Profile', position: `POS ${i}`, purpose: `p ${i}` }));
    const pkg = normalizePackage({ show: { title: 'Long' }, fixtures, presets: [], cues: [] } as never);
    writeFileSync(path, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
    app = await startApp({ folders, args: [path], readySelector: '.qvn-editor' });
    await showTab(app, 'fixtures');
    await app.waitFor((n: number) => document.querySelector(`.qvn-tile-grid[data-qvn-shown="${n}"] .qvn-tile`), {}, ROWS);
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  /**
   * The box's scroll offset, and whether drawn rows (not a spacer) are at its middle: a tile
   * there, or the gap between two drawn tiles, one just above and one just below.
   */
  const where = () =>
    app.run((sel: string) => {
      const box = document.querySelector(sel) as HTMLElement;
      const r = box.getBoundingClientRect();
      const mid = r.top + r.height / 2;
      const at = document.elementFromPoint(r.left + r.width / 2, mid);
      const tiles = [...document.querySelectorAll('.qvn-tile')].map((t) => t.getBoundingClientRect());
      const between = tiles.some((t) => t.bottom <= mid && t.bottom > mid - 20) && tiles.some((t) => t.top >= mid && t.top < mid + 20);
      return { top: box.scrollTop, drawn: !!at?.closest('.qvn-tile') || between, tiles: tiles.length, at: at ? `${at.tagName}.${String(at.className)}` : null };
    }, BOX);

  it('draws part of the list; Page Down keeps scrolling after the pressed row is gone, always onto drawn rows', async () => {
    const start = await where();
    expect(start.tiles).toBeLessThan(ROWS / 3);
    await clickOn(app, '.qvn-row-number[data-qvn-row="1"]');
    let last = start.top;
    for (let i = 0; i < 5; i++) {
      await typeKeys(app, KEY.pageDown);
      await app.waitFor((sel: string, top: number) => (document.querySelector(sel) as HTMLElement).scrollTop > top, {}, BOX, last);
      // The web view scrolls a page smoothly: the next key waits until this one has come to rest.
      let seen = -1;
      for (let t = 0; t < 50; t++) {
        await sleep(120);
        const top = await app.run((sel: string) => (document.querySelector(sel) as HTMLElement).scrollTop, BOX);
        if (top === seen) break;
        seen = top;
      }
      const now = await where();
      expect(now.drawn, JSON.stringify(now)).toBe(true);
      last = now.top;
    }
    // Five screens down: far beyond the rows drawn at the start. Row 45 is in view there; rows
    // further down are drawn or not by where the smooth scroll's events happened to land.
    expect(await app.run(() => document.querySelector('.qvn-row-number[data-qvn-row="45"]') !== null)).toBe(true);
    expect(await app.run(() => document.querySelector('.qvn-row-number[data-qvn-row="1"]') !== null)).toBe(true);
  });

  it('Enter walks the edit down into rows not drawn before, keeping each in view and storing the text', async () => {
    await app.run((sel: string) => void ((document.querySelector(sel) as HTMLElement).scrollTop = 0), BOX);
    await app.waitFor(() => document.querySelector('[data-qvn-tile="0"]') && !document.querySelector('[data-qvn-tile="40"]'));
    await clickOn(app, field(0, 'purpose'));
    await waitEditing(app, '0:purpose');
    for (let row = 0; row < 34; row++) {
      await typeKeys(app, KEY.enter);
      await waitEditing(app, `${row + 1}:purpose`);
    }
    // In view, and not under the bars held at the top and bottom of the box.
    const inView = await app.run(() => {
      const ed = document.querySelector('.qvn-cell-editor')!;
      const r = ed.getBoundingClientRect();
      return [r.top + 2, r.bottom - 2].every((y) => document.elementFromPoint(r.left + r.width / 2, y) === ed);
    });
    expect(inView).toBe(true);
    await chord(app, [KEY.control], 'a');
    await typeKeys(app, 'FAR');
    await typeKeys(app, KEY.enter);
    await waitEditing(app, '35:purpose');
    await typeKeys(app, KEY.escape);
    await waitEditing(app, null);
    expect(await fieldText(app, 34, 'purpose')).toBe('FAR');
    expect(await fieldText(app, 33, 'purpose')).toBe('p 33');
  });
});
