// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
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
