// Real input through WebDriver: the driver moves the pointer and presses
// keys in the window, so the page sees trusted events, as from a user.
//
//   await clickOn(app, 'button', 'OPEN');      // the button whose text is OPEN
//   await clickOn(app, '.qvn-theme-key');      // the first element matching a selector
//   await typeKeys(app, 'Hamlet', KEY.enter);
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { HANG_GUARD_MS, sleep, startApp, type RunningApp } from './harness';
import { execFileSync } from 'node:child_process';
import { mainWindow, prepareWindow, toScreen, xdo } from './xwindow';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

/** W3C WebDriver key values of the keys the tests press. */
export const KEY = {
  enter: '\uE007',
  escape: '\uE00C',
  tab: '\uE004',
  backspace: '\uE003',
  control: '\uE009',
  shift: '\uE008',
  alt: '\uE00A',
  pageDown: '\uE00F',
  end: '\uE010',
  arrowDown: '\uE015',
  arrowUp: '\uE013',
} as const;

const xpathText = (text: string) => (text.includes('"') ? `concat("${text.split('"').join('", \'"\', "')}")` : `"${text}"`);

/** The element's WebDriver reference: by CSS selector, or by tag and exact (trimmed) text. */
export async function findElement(app: RunningApp, selector: string, text?: string, timeoutMs = HANG_GUARD_MS): Promise<string> {
  const query =
    text === undefined
      ? { using: 'css selector', value: selector }
      : { using: 'xpath', value: `//${selector}[normalize-space(.)=${xpathText(text)}]` };
  const until = Date.now() + timeoutMs;
  for (;;) {
    try {
      const found = await app.session.command<{ value?: Record<string, string> } | Record<string, string>>('POST', '/element', query);
      const ref = (found as Record<string, string>)[ELEMENT];
      if (ref) return ref;
    } catch (e) {
      if (Date.now() > until) throw new Error(`no ${selector}${text === undefined ? '' : ` "${text}"`} in the window: ${String(e)}`);
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

/**
 * Where the element's middle is drawn, in window pixels. WebKit's element
 * rectangles are in the coordinates of the element's own CSS zoom (the start
 * screen and the tables are zoomed), so the rectangle is scaled by the zoom of
 * the element and its ancestors; the driver's own element click gets this
 * wrong and refuses such elements.
 */
export async function elementCenter(app: RunningApp, selector: string, text?: string, timeoutMs = HANG_GUARD_MS): Promise<{ x: number; y: number }> {
  const at = await app.waitFor(
    (sel: string, txt: string | null) => {
      const norm = (s: string | null) => (s ?? '').replace(/\s+/g, ' ').trim();
      const el = [...document.querySelectorAll<HTMLElement>(sel)].find((e) => txt === null || norm(e.textContent) === txt);
      if (!el) return null;
      let zoom = 1;
      for (let e: Element | null = el; e; e = e.parentElement) zoom *= Number(getComputedStyle(e).zoom) || 1;
      const r = el.getBoundingClientRect();
      if (r.width === 0 && r.height === 0) return null;
      return { x: Math.round((r.left + r.width / 2) * zoom), y: Math.round((r.top + r.height / 2) * zoom) };
    },
    { timeoutMs },
    selector,
    text ?? null,
  );
  if (!at) throw new Error(`no ${selector}${text === undefined ? '' : ` "${text}"`} in the window`);
  return at;
}

/** Marks the editor's tab key named `label` (its row count may follow) and gives a selector for it. */
export async function markTabKey(app: RunningApp, label: string): Promise<string> {
  await app.waitFor((l: string) => {
    const b = Array.from(document.querySelectorAll('button')).find((k) => new RegExp(`^${l}\\d*$`).test((k.textContent ?? '').trim()));
    document.querySelectorAll('[data-e2e-tab]').forEach((e) => e.removeAttribute('data-e2e-tab'));
    b?.setAttribute('data-e2e-tab', '');
    return !!b;
  }, {}, label);
  return '[data-e2e-tab]';
}

/** A real click (pointer moved there, pressed, released) in the middle of the element. */
/** In the page: whether every photo cell in view inside `sel` shows its picture, loaded (none still being made). */
export const photosInViewDrawn = (sel: string) => {
  const box = document.querySelector(sel)!.getBoundingClientRect();
  const inView = (el: Element) => {
    const r = el.getBoundingClientRect();
    return r.bottom > box.top && r.top < box.bottom;
  };
  const cells = Array.from(document.querySelectorAll(`${sel} .qvn-photo-cell`)).filter(inView);
  return cells.every((c) => c.getAttribute('data-qvn-picture') !== 'pending') && cells.flatMap((c) => Array.from(c.querySelectorAll('img'))).every((i) => i.complete && i.naturalWidth > 0);
};

/** Waits until the cell editor of that row and column has the keyboard. */
export const cellEditing = (app: RunningApp, row: number, col: string) =>
  app.waitFor(
    (r: string, c: string) => {
      const a = document.activeElement;
      return a?.classList.contains('qvn-cell-editor') === true && a.getAttribute('data-qvn-col') === c && a.closest('[data-qvn-tile]')?.getAttribute('data-qvn-tile') === r;
    },
    {},
    String(row),
    col,
  );

export async function clickOn(app: RunningApp, selector: string, text?: string): Promise<void> {
  const { x, y } = await elementCenter(app, selector, text);
  await clickAt(app, x, y);
}

/** One step of the mouse, as WebDriver actions name it. */
export type PointerAction = Record<string, unknown>;

/** A move of the mouse to a window point, over `duration` ms. */
export const moveTo = (p: { x: number; y: number }, duration = 0): PointerAction => ({ type: 'pointerMove', origin: 'viewport', x: p.x, y: p.y, duration });

/** Mouse steps, with keys pressed beside them; the button stays as the steps leave it until the actions are released. */
export async function pointer(app: RunningApp, actions: PointerAction[], keys?: Record<string, unknown>[]): Promise<void> {
  const sources: unknown[] = [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }];
  if (keys) sources.push({ type: 'key', id: 'keyboard', actions: keys });
  await app.session.command('POST', '/actions', { actions: sources });
}

export async function clickAt(app: RunningApp, x: number, y: number): Promise<void> {
  await pointer(app, [moveTo({ x, y }), { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
  await app.session.command('DELETE', '/actions');
}

/** Presses and releases each key in turn; a string stands for its characters. */
export async function typeKeys(app: RunningApp, ...keys: string[]): Promise<void> {
  const actions: { type: string; value: string }[] = [];
  for (const k of keys) {
    for (const ch of Object.values(KEY).includes(k as never) ? [k] : [...k]) {
      actions.push({ type: 'keyDown', value: ch }, { type: 'keyUp', value: ch });
    }
  }
  await app.session.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
}

/** A chord: the modifiers held while `key` is pressed (Ctrl+S is chord(app, [KEY.control], 's')). */
export async function chord(app: RunningApp, modifiers: string[], key: string): Promise<void> {
  const actions = [
    ...modifiers.map((m) => ({ type: 'keyDown', value: m })),
    { type: 'keyDown', value: key },
    { type: 'keyUp', value: key },
    ...modifiers.reverse().map((m) => ({ type: 'keyUp', value: m })),
  ];
  await app.session.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  await app.session.command('DELETE', '/actions');
}

// Input through xdotool on the app's own X server, for paths the driver's
// actions cannot play (held modifiers on a click, a slow drag, typed text
// that goes through the X keymap). `win` is the window from prepareWindow.

/**
 * The screen point at the middle of the first element that matches (and whose
 * trimmed text is `text`, when given), allowing for CSS zoom as elementCenter does.
 */
export async function screenPoint(app: RunningApp, win: string, selector: string, text?: string): Promise<{ x: number; y: number }> {
  return toScreen(app, win, await elementCenter(app, selector, text));
}

// The web view passes pointer and key events to its page by separate queues, so
// a key sent after a click may reach the page first. Each step below waits until
// the page has had its input (the button's release, every key's press) before the
// next one goes.

/** What input the page has had so far: releases of the main button and presses of keys other than modifiers. */
function inputSeen(app: RunningApp): Promise<{ ups: number; keys: number }> {
  return app.run(() => {
    const w = window as unknown as { __e2eInput?: { ups: number; keys: number } };
    if (!w.__e2eInput) {
      const seen = { ups: 0, keys: 0 };
      w.__e2eInput = seen;
      window.addEventListener('pointerup', (e) => e.isTrusted && e.button === 0 && (seen.ups += 1), true);
      window.addEventListener('keydown', (e) => e.isTrusted && !['Control', 'Shift', 'Alt', 'Meta'].includes(e.key) && (seen.keys += 1), true);
    }
    return { ...w.__e2eInput };
  });
}

async function inputArrived(app: RunningApp, before: { ups: number; keys: number }, ups: number, keys: number): Promise<void> {
  await app
    .waitFor(
      (u: number, k: number) => {
        const seen = (window as unknown as { __e2eInput: { ups: number; keys: number } }).__e2eInput;
        return seen.ups >= u && seen.keys >= k;
      },
      {},
      before.ups + ups,
      before.keys + keys,
    )
    .catch(async () => {
      throw new Error(`the page had ${JSON.stringify(await inputSeen(app))} of ${JSON.stringify({ ups: before.ups + ups, keys: before.keys + keys })} releases and key presses`);
    });
}

/** Moves the pointer onto the element and clicks, holding `modifiers` (xdotool names: 'ctrl', 'shift'). */
export async function xClick(app: RunningApp, win: string, selector: string, text?: string, modifiers: string[] = []): Promise<void> {
  const p = await screenPoint(app, win, selector, text);
  const before = await inputSeen(app);
  xdo(app, 'mousemove', '--sync', String(p.x), String(p.y));
  for (const m of modifiers) xdo(app, 'keydown', m);
  xdo(app, 'click', '1');
  for (const m of modifiers) xdo(app, 'keyup', m);
  await inputArrived(app, before, 1, 0);
}

/** Presses each key (xdotool names: 'Return', 'ctrl+s') in turn. */
export async function xKey(app: RunningApp, ...keys: string[]): Promise<void> {
  const before = await inputSeen(app);
  xdo(app, 'key', '--delay', '40', ...keys);
  await inputArrived(app, before, 0, keys.length);
}

/** Types the text one key at a time. */
export async function xType(app: RunningApp, text: string): Promise<void> {
  const before = await inputSeen(app);
  xdo(app, 'type', '--delay', '60', text);
  await inputArrived(app, before, 0, [...text].length);
}

/** Opens FIXTURES with a click and waits until its rows are drawn and the drag demonstration, which flies once over the first rows, has ended. */
export async function openFixturesAtRest(app: RunningApp, win: string): Promise<void> {
  await xClick(app, win, 'button[data-qvn-tab="fixtures"]');
  await app.waitFor(() => document.querySelectorAll('.qvn-tile').length > 10, { timeoutMs: 60000 });
  await app.waitFor(() => !document.querySelector('.qvn-drag-demo'), { timeoutMs: 30000 });
}

/** Starts the program on the show at `path` (in `folders`), its window at 1280 × 800 with the keyboard, on FIXTURES at rest. */
export async function startAtFixtures(folders: NonNullable<Parameters<typeof startApp>[0]>['folders'], path: string, env: Record<string, string> = {}): Promise<{ app: RunningApp; win: string }> {
  const app = await startApp({ folders, args: [path], readySelector: '.qvn-editor', env });
  const win = await prepareWindow(app);
  await openFixturesAtRest(app, win);
  return { app, win };
}

/** Puts the window in the theme by a real click on the bottom bar's theme key, unless it is in it already. */
export async function xTheme(app: RunningApp, win: string, theme: string): Promise<void> {
  if ((await app.run(() => document.documentElement.dataset.theme ?? 'dark')) === theme) return;
  await xClick(app, win, '.qvn-bottom-bar button[title^="Switch to"]');
  await app.waitFor((t: string) => document.documentElement.dataset.theme === t, {}, theme);
}

/** Saves a screenshot of the window as <name>.png in $QVN_SCREENSHOT_DIR, once the page has painted; nothing without it. */
export async function saveShot(app: RunningApp, name: string, settleMs = 400): Promise<void> {
  const dir = process.env.QVN_SCREENSHOT_DIR;
  if (!dir) return;
  await app.run((ms: number) => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, ms)))), settleMs);
  mkdirSync(dir, { recursive: true });
  const file = join(dir, `${name}.png`);
  // The driver's snapshot of a view drawn without compositing can stall; the
  // X server's own picture of the window shows the same pixels. For the main
  // window only: a window destroyed while the driver's snapshot of it is
  // pending takes the program down inside the web view's automation.
  const shot = await Promise.race([app.session.screenshot().catch(() => null), sleep(20000).then(() => null)]);
  if (shot) writeFileSync(file, Buffer.from(shot, 'base64'));
  else execFileSync('import', ['-window', await mainWindow(app), file], { env: { ...process.env, DISPLAY: app.display }, timeout: 60000 });
}

/** saveShot in both themes, as <name>-dark.png and <name>-light.png; the page is left in the dark theme. */
export async function saveShots(app: RunningApp, name: string, settleMs = 400): Promise<void> {
  if (!process.env.QVN_SCREENSHOT_DIR) return;
  for (const theme of ['dark', 'light']) {
    await app.run((t: string) => document.documentElement.setAttribute('data-theme', t), theme);
    await saveShot(app, `${name}-${theme}`, settleMs);
  }
  await app.run(() => document.documentElement.setAttribute('data-theme', 'dark'));
}
