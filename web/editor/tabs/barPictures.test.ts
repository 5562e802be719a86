// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ViewPicture } from '../../host';
import { BAR_PICTURE_ATTR, BAR_PICTURES_READY_ATTR, keepBarPictures } from './barPictures';

const RECTS = [
  { left: 12, top: 12, width: 1249, height: 187 },
  { left: 12, top: 743, width: 1249, height: 45 },
];

let stop: () => void = () => undefined;
let drawn: { canvas: HTMLCanvasElement; width: number; height: number }[] = [];
let covering: Element | null = null;

function build() {
  const shell = document.createElement('div');
  const scroller = document.createElement('div');
  shell.append(scroller);
  const stacks = RECTS.map((r) => {
    const stack = document.createElement('div');
    stack.className = 'qvn-bar-stack';
    const bar = document.createElement('div');
    bar.innerHTML = '<button>SAVE</button><span class="stamp">SAVED</span>';
    stack.append(bar);
    stack.getBoundingClientRect = () => ({ ...r, right: r.left + r.width, bottom: r.top + r.height, x: r.left, y: r.top, toJSON: () => r }) as DOMRect;
    Object.defineProperty(stack, 'offsetWidth', { get: () => r.width });
    Object.defineProperty(stack, 'offsetHeight', { get: () => r.height });
    scroller.append(stack);
    return stack;
  });
  const canvases = stacks.map((s) => {
    const c = document.createElement('canvas');
    c.className = 'qvn-bar-picture';
    c.getContext = (() => ({ putImageData: () => drawn.push({ canvas: c, width: c.width, height: c.height }) })) as never;
    s.append(c);
    return c;
  });
  document.body.append(shell);
  // Whatever lies at a point: the stack there, or what covers it.
  document.elementFromPoint = (x: number, y: number) =>
    covering ?? stacks.find((s, i) => y >= RECTS[i].top && y < RECTS[i].top + RECTS[i].height && x >= RECTS[i].left)?.firstElementChild ?? null;
  return { scroller, stacks, canvases };
}

const white = (rect: { width: number; height: number }): Promise<ViewPicture> =>
  Promise.resolve({ width: rect.width, height: rect.height, rgba: new Uint8ClampedArray(rect.width * rect.height * 4) });

async function settle(ms: number) {
  await vi.advanceTimersByTimeAsync(ms);
}

beforeEach(() => {
  vi.useFakeTimers();
  drawn = [];
  covering = null;
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe() {}
      disconnect() {}
    },
  );
  vi.stubGlobal(
    'ImageData',
    class {
      constructor(
        public data: Uint8ClampedArray,
        public width: number,
        public height: number,
      ) {}
    },
  );
});

afterEach(() => {
  stop();
  stop = () => undefined;
  document.body.replaceChildren();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('keepBarPictures', () => {
  it('pictures the stacks once they are quiet, and paints the pictures only while the list scrolls', async () => {
    const { scroller, stacks, canvases } = build();
    const picture = vi.fn(white);
    stop = keepBarPictures(scroller, stacks, canvases, { picture, drawnInSoftware: () => true });
    await settle(400);
    expect(picture).not.toHaveBeenCalled();
    await settle(200);
    expect(picture.mock.calls.map((c) => c[0])).toEqual([
      { x: 12, y: 12, width: 1249, height: 187 },
      { x: 12, y: 743, width: 1249, height: 45 },
    ]);
    expect(scroller.hasAttribute(BAR_PICTURES_READY_ATTR)).toBe(true);
    expect(canvases.map((c) => [c.width, c.height, c.style.width])).toEqual([
      [1249, 187, '1249px'],
      [1249, 45, '1249px'],
    ]);
    expect(stacks.some((s) => s.hasAttribute(BAR_PICTURE_ATTR))).toBe(false);

    scroller.dispatchEvent(new Event('scroll'));
    expect(stacks.every((s) => s.hasAttribute(BAR_PICTURE_ATTR))).toBe(true);
    await settle(150);
    scroller.dispatchEvent(new Event('scroll'));
    await settle(150);
    expect(stacks.every((s) => s.hasAttribute(BAR_PICTURE_ATTR))).toBe(true);
    await settle(60);
    expect(stacks.some((s) => s.hasAttribute(BAR_PICTURE_ATTR))).toBe(false);
    // Showing the pictures is no change to the bars: they are kept.
    expect(scroller.hasAttribute(BAR_PICTURES_READY_ATTR)).toBe(true);
    expect(picture).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['a text in a bar changes', (s: HTMLElement[]) => (s[0].querySelector('.stamp')!.textContent = 'UNSAVED')],
    ['a key is disabled', (s: HTMLElement[]) => s[1].querySelector('button')!.setAttribute('disabled', '')],
    ['the theme changes', () => document.documentElement.setAttribute('data-theme', 'light')],
    ['a popup opens over the page', () => document.body.append(document.createElement('div'))],
    ['the pointer comes onto a bar', (s: HTMLElement[]) => s[0].querySelector('button')!.dispatchEvent(new Event('pointerover', { bubbles: true }))],
    ['a key is pressed', () => window.dispatchEvent(new Event('keydown'))],
  ])('throws the pictures away at once when %s, mid-scroll too, and takes them again once quiet', async (_what, change) => {
    const { scroller, stacks, canvases } = build();
    const picture = vi.fn(white);
    stop = keepBarPictures(scroller, stacks, canvases, { picture, drawnInSoftware: () => true });
    await settle(600);
    scroller.dispatchEvent(new Event('scroll'));
    expect(stacks[0].hasAttribute(BAR_PICTURE_ATTR)).toBe(true);
    change(stacks);
    await settle(0);
    expect(stacks.some((s) => s.hasAttribute(BAR_PICTURE_ATTR))).toBe(false);
    expect(scroller.hasAttribute(BAR_PICTURES_READY_ATTR)).toBe(false);
    scroller.dispatchEvent(new Event('scroll'));
    expect(stacks[0].hasAttribute(BAR_PICTURE_ATTR)).toBe(false);
    await settle(600);
    expect(picture).toHaveBeenCalledTimes(4);
    expect(scroller.hasAttribute(BAR_PICTURES_READY_ATTR)).toBe(true);
  });

  it('keeps the pictures while a key gets and loses a focus that shows nothing, as a click gives it', async () => {
    const { scroller, stacks, canvases } = build();
    const picture = vi.fn(white);
    stop = keepBarPictures(scroller, stacks, canvases, { picture, drawnInSoftware: () => true });
    const key = stacks[1].querySelector('button')!;
    key.focus();
    await settle(600);
    expect(scroller.hasAttribute(BAR_PICTURES_READY_ATTR)).toBe(true);
    key.blur();
    scroller.dispatchEvent(new Event('scroll'));
    expect(stacks.every((s) => s.hasAttribute(BAR_PICTURE_ATTR))).toBe(true);
    expect(picture).toHaveBeenCalledTimes(2);
  });

  it('throws the pictures away when a field in a bar takes the focus, and takes them again once it is left', async () => {
    const { scroller, stacks, canvases } = build();
    const picture = vi.fn(white);
    stop = keepBarPictures(scroller, stacks, canvases, { picture, drawnInSoftware: () => true });
    await settle(600);
    scroller.dispatchEvent(new Event('scroll'));
    const search = stacks[0].appendChild(document.createElement('input'));
    search.focus();
    await settle(0);
    expect(stacks.some((s) => s.hasAttribute(BAR_PICTURE_ATTR))).toBe(false);
    await settle(2000);
    expect(picture).toHaveBeenCalledTimes(2);
    search.blur();
    await settle(600);
    expect(picture).toHaveBeenCalledTimes(4);
    expect(scroller.hasAttribute(BAR_PICTURES_READY_ATTR)).toBe(true);
  });

  it('throws away a picture that a change overtook while the shell drew it', async () => {
    const { scroller, stacks, canvases } = build();
    const answers: (() => void)[] = [];
    const picture = vi.fn((rect: { width: number; height: number }) => new Promise<ViewPicture>((done) => answers.push(() => void done(white(rect)))));
    stop = keepBarPictures(scroller, stacks, canvases, { picture, drawnInSoftware: () => true });
    await settle(600);
    stacks[0].querySelector('.stamp')!.textContent = 'UNSAVED';
    await settle(0);
    expect(answers).toHaveLength(2);
    answers.forEach((a) => a());
    await settle(0);
    expect(drawn).toHaveLength(0);
    expect(scroller.hasAttribute(BAR_PICTURES_READY_ATTR)).toBe(false);
  });

  it.each([
    ['with compositing (the bars are translucent)', { composited: true }],
    ['while something covers the bars', { covered: true }],
    ['while a field in the bars has the caret', { focused: true }],
    ['where the shell refuses the picture', { refused: true }],
  ])('paints the bars themselves %s', async (_what, how: { composited?: boolean; covered?: boolean; focused?: boolean; refused?: boolean }) => {
    const { scroller, stacks, canvases } = build();
    if (how.covered) covering = document.body.appendChild(document.createElement('div'));
    if (how.focused) {
      const field = stacks[0].appendChild(document.createElement('input'));
      field.focus();
    }
    const picture = vi.fn(how.refused ? () => Promise.reject('the rectangle does not lie on device pixels') : white);
    stop = keepBarPictures(scroller, stacks, canvases, { picture, drawnInSoftware: () => !how.composited });
    await settle(2000);
    scroller.dispatchEvent(new Event('scroll'));
    expect(stacks.some((s) => s.hasAttribute(BAR_PICTURE_ATTR))).toBe(false);
    expect(scroller.hasAttribute(BAR_PICTURES_READY_ATTR)).toBe(false);
    expect(drawn).toHaveLength(0);
  });

  it('gives the bars back when stopped', async () => {
    const { scroller, stacks, canvases } = build();
    stop = keepBarPictures(scroller, stacks, canvases, { picture: white, drawnInSoftware: () => true });
    await settle(600);
    scroller.dispatchEvent(new Event('scroll'));
    stop();
    expect(stacks.some((s) => s.hasAttribute(BAR_PICTURE_ATTR))).toBe(false);
    expect(scroller.hasAttribute(BAR_PICTURES_READY_ATTR)).toBe(false);
  });
});
