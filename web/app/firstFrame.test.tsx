// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { uiPrefsStore } from '../frame/prefs/uiPrefsStore';
import { OPEN_ZOOM_KEY } from '../frame/prefs/zoom';
import { LogoLockup } from '../start/LogoLockup';
import { resetStartRevealForTests } from '../start/StartScreen';
import {
  BOOT_ATTRIBUTE,
  dressFirstFrame,
  FIRST_FRAME_ATTRIBUTE,
  FIRST_FRAME_TEMPLATE_ID,
  firstFrameLook,
  fitFirstFrameMark,
  showFirstFrame,
  whenBootDone,
  type BootEnvironment,
} from './firstFrame';
import { firstFrameMarkup } from './firstFrameMarkup';
import { mountApplication } from './pageStartup';
import { rootPage } from './rootTesting';

// A tree as the eye would compare it: tags, texts and attributes, each style as its set of declarations.
function shape(node: Node): unknown {
  if (node.nodeType === Node.TEXT_NODE) return node.textContent;
  const el = node as Element;
  const attrs: Record<string, unknown> = {};
  for (const a of [...el.attributes]) {
    if (a.name === 'data-qvn-root' || a.name === FIRST_FRAME_ATTRIBUTE) continue;
    if (a.name === 'style') {
      const probe = document.createElement('div');
      probe.setAttribute('style', a.value);
      attrs.style = probe.style.cssText.split(';').map((d) => d.trim()).filter(Boolean).sort();
    } else attrs[a.name] = a.value;
  }
  el.normalize();
  return { tag: el.tagName, attrs, children: [...el.childNodes].map(shape) };
}

const parse = (html: string) => {
  const t = document.createElement('template');
  t.innerHTML = html;
  return t.content;
};

function setWindow(width: number, height: number) {
  vi.spyOn(window, 'innerWidth', 'get').mockReturnValue(width);
  vi.spyOn(window, 'innerHeight', 'get').mockReturnValue(height);
}

/** The frame the page's build draws: no preference stored, the reveal not yet spent. */
async function builtFrame(): Promise<string> {
  await rootPage();
  resetStartRevealForTests();
  const markup = firstFrameMarkup();
  resetStartRevealForTests();
  return markup;
}

/** What the application root draws in its first frame for the stored preferences at hand. */
function applicationFrame(): HTMLElement {
  const root = document.createElement('div');
  document.body.appendChild(root);
  mountApplication(root);
  return root;
}

beforeEach(() => {
  document.body.innerHTML = '';
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  localStorage.clear();
  document.documentElement.removeAttribute(BOOT_ATTRIBUTE);
});

describe("the page's first frame", () => {
  const cases = [
    { theme: null, zoom: null, size: [1280, 800] },
    { theme: 'light', zoom: null, size: [1280, 800] },
    { theme: 'light', zoom: '1.3', size: [900, 600] },
    { theme: 'dark', zoom: '0.5', size: [2560, 1440] },
    { theme: 'Light', zoom: 'auto', size: [900, 600] },
  ] as const;

  it.each(cases)('dressed for theme $theme and zoom $zoom at $size, it is the frame the application root draws', async ({ theme, zoom, size }) => {
    const built = await builtFrame();
    if (theme) localStorage.setItem('qvn-theme', theme);
    if (zoom) localStorage.setItem(OPEN_ZOOM_KEY, zoom);
    setWindow(size[0], size[1]);
    const look = firstFrameLook({ getItem: (k) => localStorage.getItem(k), setItem: () => undefined }, { width: size[0], height: size[1] });
    const frame = parse(built);
    dressFirstFrame(frame, look);

    // The store read its zoom when the page started, as the page will at its own start.
    uiPrefsStore.setState({ openZoom: look.openZoom });
    const root = applicationFrame();
    expect(shape(frame.firstElementChild!)).toEqual(shape(root.firstElementChild!));
    expect(document.documentElement.getAttribute('data-theme')).toBe(look.theme);
    expect(look.theme).toBe(theme === 'light' ? 'light' : 'dark');
  });

  it('differs from the undressed frame where a preference is stored, so the comparison above can fail', async () => {
    const built = await builtFrame();
    localStorage.setItem('qvn-theme', 'light');
    localStorage.setItem(OPEN_ZOOM_KEY, '1.3');
    uiPrefsStore.setState({ openZoom: 1.3 });
    const root = applicationFrame();
    expect(shape(parse(built).firstElementChild!)).not.toEqual(shape(root.firstElementChild!));
  });

  it('fits the word mark as the mark fits itself, where motion is reduced', async () => {
    vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockImplementation(function (this: HTMLElement) {
      return this.classList.contains('qvn-logo') ? 256 : 0;
    });
    const frame = parse(await builtFrame());
    fitFirstFrameMark(frame);
    const fitted = frame.querySelector('.qvn-logo')!;
    const own = render(<LogoLockup animate width={294} />).container.querySelector('.qvn-logo')!;
    expect(shape(fitted)).toEqual(shape(own));
    expect(fitted.getAttribute('style')).toContain('font-size: 45.9375px');
  });

  it('leaves a mark that is laid out nowhere unfitted', async () => {
    const frame = parse(await builtFrame());
    fitFirstFrameMark(frame);
    expect(frame.querySelector('.qvn-logo')!.getAttribute('data-qvn-measured')).toBe('false');
  });
});

describe('the boot', () => {
  // A page as the build leaves it: the frame's template in the root element.
  async function page(search = '', reducedMotion = false) {
    const markup = await builtFrame();
    document.body.innerHTML = `<div id="root"><template id="${FIRST_FRAME_TEMPLATE_ID}">${markup}</template></div>`;
    const faces: { resolve: () => void; reject: (e: Error) => void; family: string }[] = [];
    const fonts = {
      forEach(cb: (face: { family: string; load(): Promise<unknown> }) => void) {
        for (const family of ['"Saira Condensed"', 'Saira Condensed', 'Sofia Sans Condensed']) {
          cb({
            family,
            load: () => new Promise<unknown>((resolve, reject) => faces.push({ resolve: () => resolve(undefined), reject, family })),
          });
        }
      },
    };
    Object.defineProperty(document, 'fonts', { value: fonts, configurable: true });
    let painted: (() => void) | null = null;
    const viewport = { width: 1280, height: 800 };
    const resizes = new Set<() => void>();
    const env: BootEnvironment = {
      doc: document,
      storage: { getItem: (k) => localStorage.getItem(k), setItem: () => undefined },
      search,
      viewport: () => viewport,
      onResize: (listener) => {
        resizes.add(listener);
        return () => resizes.delete(listener);
      },
      reducedMotion,
      afterPaint: (run) => {
        painted = run;
      },
    };
    const resize = (width: number, height: number) => {
      Object.assign(viewport, { width, height });
      for (const l of [...resizes]) l();
    };
    return { env, faces, paint: () => painted?.(), resize, resizes };
  }
  const flush = () => new Promise((r) => setTimeout(r, 0));
  const shown = () => document.querySelector('#root > .qvn-app');
  afterEach(() => Reflect.deleteProperty(document, 'fonts'));

  it('applies the stored theme at once, and puts the frame up only once every face of the family is loaded', async () => {
    const { env, faces, paint } = await page();
    localStorage.setItem('qvn-theme', 'light');
    const boot = showFirstFrame(env);
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    expect(document.documentElement.getAttribute(BOOT_ATTRIBUTE)).toBe('waiting');
    await flush();
    // Both spellings of the family's name, not the other family.
    expect(faces.map((f) => f.family)).toEqual(['"Saira Condensed"', 'Saira Condensed']);
    let done = false;
    void whenBootDone(document).then(() => (done = true));
    faces[0].resolve();
    await flush();
    expect(shown()).toBeNull();
    faces[1].reject(new Error('gone'));
    await flush();
    expect(shown()).not.toBeNull();
    expect(shown()!.querySelector<HTMLElement>('.qvn-theme-key')!.textContent).toBe('☾');
    expect(done).toBe(false);
    paint();
    await boot;
    await flush();
    expect(done).toBe(true);
    expect(document.documentElement.getAttribute(BOOT_ATTRIBUTE)).toBe('done');
  });

  it('is drawn at the size of the moment it goes in, and follows the window until the application root replaces it', async () => {
    // Where motion is reduced the column is part of the frame.
    const { env, faces, paint, resize, resizes } = await page('', true);
    const boot = showFirstFrame(env);
    await flush();
    // The page's module puts the window back at its last size meanwhile.
    resize(900, 600);
    for (const f of faces) f.resolve();
    await flush();
    const zoom = () => document.querySelector<HTMLElement>('#root > .qvn-app .qvn-start-column')!.style.zoom;
    expect(Number(zoom())).toBeCloseTo(600 / 720, 6);
    resize(2560, 1440);
    expect(zoom()).toBe('2');
    paint();
    await boot;
    mountApplication(document.getElementById('root')!);
    resize(1280, 800);
    expect(resizes.size).toBe(0);
  });

  it.each([
    { reducedMotion: false, zoom: null, column: false },
    { reducedMotion: true, zoom: null, column: true },
    { reducedMotion: false, zoom: '1.3', column: true },
  ])('the column is in the frame: $column (reduced motion $reducedMotion, zoom $zoom)', async ({ reducedMotion, zoom, column }) => {
    const { env, faces, paint } = await page('', reducedMotion);
    if (zoom) localStorage.setItem(OPEN_ZOOM_KEY, zoom);
    const boot = showFirstFrame(env);
    await flush();
    for (const f of faces) f.resolve();
    await flush();
    paint();
    await boot;
    expect(shown()!.querySelector('.qvn-start-column') !== null).toBe(column);
    expect(shown()!.querySelector('.qvn-start-zoom')!.textContent).toBe(zoom ? '130%' : 'AUTO');
  });

  it.each(['?sheet=%2Ftmp%2Fs.html&paper=A4', '?stopped=1'])('puts up no frame for the address %s', async (search) => {
    const { env } = await page(search);
    await showFirstFrame(env);
    await flush();
    expect(shown()).toBeNull();
    expect(document.documentElement.getAttribute(BOOT_ATTRIBUTE)).toBe('done');
    await whenBootDone(document);
  });

  it('is done at once on a page without the template', async () => {
    const { env } = await page();
    document.body.innerHTML = '<div id="root"></div>';
    await showFirstFrame(env);
    expect(document.documentElement.getAttribute(BOOT_ATTRIBUTE)).toBe('done');
  });

  it('the application root replaces the frame and its template in one go', async () => {
    const { env, faces, paint } = await page();
    const boot = showFirstFrame(env);
    await flush();
    for (const f of faces) f.resolve();
    await flush();
    paint();
    await boot;
    const root = document.getElementById('root')!;
    mountApplication(root);
    expect(root.querySelector(`#${FIRST_FRAME_TEMPLATE_ID}`)).toBeNull();
    expect(root.querySelectorAll('.qvn-start')).toHaveLength(1);
    expect(root.querySelector('[data-qvn-root="ready"]')).not.toBeNull();
  });
});
