// Real input through WebDriver: the driver moves the pointer and presses
// keys in the window, so the page sees trusted events, as from a user.
//
//   await clickOn(app, 'button', 'OPEN');      // the button whose text is OPEN
//   await clickOn(app, '.qvn-theme-key');      // the first element matching a selector
//   await typeKeys(app, 'Hamlet', KEY.enter);
import type { RunningApp } from './harness';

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
  arrowDown: '\uE015',
  arrowUp: '\uE013',
} as const;

const xpathText = (text: string) => (text.includes('"') ? `concat("${text.split('"').join('", \'"\', "')}")` : `"${text}"`);

/** The element's WebDriver reference: by CSS selector, or by tag and exact (trimmed) text. */
export async function findElement(app: RunningApp, selector: string, text?: string, timeoutMs = 10000): Promise<string> {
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
export async function elementCenter(app: RunningApp, selector: string, text?: string, timeoutMs = 10000): Promise<{ x: number; y: number }> {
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

/** A real click (pointer moved there, pressed, released) in the middle of the element. */
export async function clickOn(app: RunningApp, selector: string, text?: string): Promise<void> {
  const { x, y } = await elementCenter(app, selector, text);
  await clickAt(app, x, y);
}

export async function clickAt(app: RunningApp, x: number, y: number): Promise<void> {
  await app.session.command('POST', '/actions', {
    actions: [
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin: 'viewport', x, y, duration: 0 },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ],
  });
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
