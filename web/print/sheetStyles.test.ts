// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { sheetPageScript, sheetStylesheet } from './sheetStyles';

describe('sheet stylesheet', () => {
  it.each([
    ['A4', 'landscape', 297, 210],
    ['A4', 'portrait', 210, 297],
    ['Letter', 'portrait', 216, 279],
  ] as const)('page rule and screen size for %s %s', (size, orientation, w, h) => {
    const css = sheetStylesheet(size, orientation, w, h);
    expect(css).toContain(`@page{size:${size} ${orientation};margin:12mm 0}`);
    expect(css).toContain(`.sheet{width:${w}mm;min-height:${h}mm}`);
  });

  it('print forces the light palette, hides noprint and breaks after every sheet but the last', () => {
    const css = sheetStylesheet('A4', 'landscape', 297, 210);
    const print = css.slice(css.indexOf('@media print'));
    expect(print).toContain(':root,:root[data-theme="dark"]{--page:#fff;--paper:#fff;--ink:#1c1c1c');
    expect(print).toContain('.noprint{display:none!important}');
    expect(print).toMatch(/\.sheet\{[^}]*break-after:page/);
    expect(print).toContain('.sheet:last-of-type{break-after:auto');
  });

  it('on paper only, texts wrap and the corner label takes room in its cell; ligatures are off on screen and paper', () => {
    const css = sheetStylesheet('A4', 'portrait', 210, 297);
    const at = css.indexOf('@media print');
    const [screen, print] = [css.slice(0, at), css.slice(at)];
    expect(screen).not.toContain('overflow-wrap');
    expect(screen).toMatch(/\.lbl\{position:absolute/);
    expect(print).toContain('.cell{overflow-wrap:anywhere}');
    expect(print).toMatch(/\.lbl\{position:static/);
    expect(screen).toMatch(/html\{[^}]*font-variant-ligatures:none/);
  });
});

describe('sheet page script', () => {
  beforeEach(() => {
    document.documentElement.setAttribute('data-theme', 'dark');
    document.body.innerHTML =
      '<button id="themeBtn">Light</button><div class="pcell"><img id="a" src="data:image/png;base64,QQ=="><svg class="marks"><path d="M0 0"></path></svg></div>' +
      '<div class="pcell"><img id="b" src="data:image/png;base64,Qg=="></div><div id="lb"><div id="lbw"><img id="lbimg" src="" alt=""><div id="lbm"></div></div></div>';
    new Function(`${sheetPageScript};window.lbOpen=lbOpen;window.toggleTheme=toggleTheme;`)();
  });
  const w = () => window as unknown as { lbOpen: (img: Element) => void; toggleTheme: () => void };

  it('opens the viewer with the picture and its marks, and shows no marks from an earlier one', () => {
    w().lbOpen(document.getElementById('a')!);
    expect(document.getElementById('lb')!.classList.contains('on')).toBe(true);
    expect(document.getElementById('lbimg')!.getAttribute('src')).toBe('data:image/png;base64,QQ==');
    expect(document.querySelector('#lbm svg.marks')).not.toBeNull();
    w().lbOpen(document.getElementById('b')!);
    expect(document.getElementById('lbm')!.innerHTML).toBe('');
  });

  it('the theme button names the palette it switches to', () => {
    w().toggleTheme();
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    expect(document.getElementById('themeBtn')!.textContent).toBe('Dark');
    w().toggleTheme();
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
    expect(document.getElementById('themeBtn')!.textContent).toBe('Light');
  });
});

describe('sheet page script on a phone', () => {
  // A phone lays the sheet out at the paper's width; its screen shows 390 × 844 of it, panned to 600, 1500.
  let screen: EventTarget & { offsetLeft: number; offsetTop: number; width: number; height: number };
  const script = (withScreen: boolean) => {
    Object.defineProperty(window, 'visualViewport', { configurable: true, value: withScreen ? screen : undefined });
    new Function(`${sheetPageScript};window.lbOpen=lbOpen;`)();
  };
  beforeEach(() => {
    screen = Object.assign(new EventTarget(), { offsetLeft: 600, offsetTop: 1500, width: 390, height: 844 });
    document.body.innerHTML =
      '<div class="pcell"><img id="a" src="data:image/png;base64,QQ=="></div>' +
      '<div id="lb" onclick="this.classList.remove(\'on\')"><div id="lbw"><img id="lbimg" src="" alt=""><div id="lbm"></div></div></div>';
  });
  afterEach(() => {
    Object.defineProperty(window, 'visualViewport', { configurable: true, value: undefined });
  });
  const open = () => (window as unknown as { lbOpen: (img: Element) => void }).lbOpen(document.getElementById('a')!);
  const placed = () => {
    const w = document.getElementById('lbw')!.style;
    const i = document.getElementById('lbimg')!.style;
    return { left: w.left, top: w.top, transform: w.transform.replace(/\s/g, ''), maxWidth: i.maxWidth, maxHeight: i.maxHeight };
  };

  it('puts the picture in the middle of what the screen shows, 92 % of it at most', () => {
    script(true);
    open();
    expect(placed()).toEqual({ left: '795px', top: '1922px', transform: 'translate(-50%,-50%)', maxWidth: '358.8px', maxHeight: '776.48px' });
  });

  it('follows the screen while open, and leaves the closed viewer alone', () => {
    script(true);
    open();
    Object.assign(screen, { offsetLeft: 100, offsetTop: 40, width: 195, height: 422 });
    screen.dispatchEvent(new Event('scroll'));
    expect(placed()).toMatchObject({ left: '197.5px', top: '251px', maxWidth: '179.4px' });
    document.getElementById('lb')!.click();
    Object.assign(screen, { offsetLeft: 0, offsetTop: 0 });
    screen.dispatchEvent(new Event('resize'));
    expect(placed()).toMatchObject({ left: '197.5px', top: '251px' });
  });

  it('without a visual viewport keeps the stylesheet centring', () => {
    script(false);
    open();
    expect(document.getElementById('lb')!.classList.contains('on')).toBe(true);
    expect(placed()).toEqual({ left: '', top: '', transform: '', maxWidth: '', maxHeight: '' });
  });
});
