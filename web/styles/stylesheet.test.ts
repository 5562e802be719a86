// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { applyTheme } from '../frame/prefs/theme';
import * as tokens from './tokens';
import { SHADOWS } from './shadows';
import { metaTextStyle, PHOTO_COLUMN_WIDTH, styleTokens, tileColors } from './tokens';

const here = join(process.cwd(), 'web', 'styles');
const css = (name: string) => readFileSync(join(here, name), 'utf8');
const themeCss = css('theme.css');
const allCss = ['global.css', 'fonts.css', 'theme.css', 'effects.css', 'wordmark.css'].map(css).join('\n');

// The variables one theme block declares, in order.
function declared(selectorStart: string): string[] {
  const start = themeCss.indexOf(selectorStart);
  const block = themeCss.slice(themeCss.indexOf('{', start) + 1, themeCss.indexOf('}', start));
  return [...block.matchAll(/(--[a-z0-9-]+)\s*:/g)].map((m) => m[1]);
}

const colourTokens = Object.entries(styleTokens).filter(([, v]) => typeof v === 'string') as [string, string][];
const varName = (ref: string) => /^var\((--[a-z0-9-]+)\)$/.exec(ref)?.[1];

describe('theme variables', () => {
  it('the light set redefines every variable of the dark set', () => {
    const dark = declared(":root,\n:root[data-theme='dark']");
    const light = declared(":root[data-theme='light']");
    expect(dark.length).toBe(41);
    expect([...light].sort()).toEqual([...dark].sort());
  });

  it('every variable a token or a rule reads is declared', () => {
    const dark = new Set(declared(':root,'));
    const used = new Set<string>();
    for (const [, ref] of colourTokens) used.add(varName(ref)!);
    for (const s of [...Object.values(tileColors), ...Object.values(SHADOWS).map((sh) => sh.color), String(metaTextStyle.color)]) {
      for (const m of s.matchAll(/var\((--[a-z0-9-]+)/g)) used.add(m[1]);
    }
    // Set by the views on their own elements: a word-mark letter's index, a tile grid's pictures.
    const setByViews = new Set(['--i', '--qvn-tile-shadows', '--qvn-tile-shadows-size', '--qvn-tile-look', '--qvn-tile-look-light']);
    for (const m of allCss.matchAll(/var\((--[a-z0-9-]+)/g)) if (!setByViews.has(m[1])) used.add(m[1]);
    expect([...used].filter((v) => !dark.has(v))).toEqual([]);
  });

  it('has the 34 colour tokens, then the four sizes', () => {
    expect(colourTokens).toHaveLength(34);
    expect(colourTokens.every(([, ref]) => varName(ref))).toBe(true);
    expect(Object.keys(styleTokens).slice(34)).toEqual(['r', 'rBtn', 'rPhoto', 'btnH']);
    expect(PHOTO_COLUMN_WIDTH).toBe(110);
  });
});

describe('theme switch', () => {
  beforeAll(() => {
    const style = document.createElement('style');
    style.textContent = themeCss;
    document.head.appendChild(style);
  });

  const root = () => getComputedStyle(document.documentElement);
  const resolved = () => Object.fromEntries(colourTokens.map(([name, ref]) => [name, root().getPropertyValue(varName(ref)!).trim()]));

  it('dark applies without the attribute and with "dark"; "light" recolours every token', () => {
    document.documentElement.removeAttribute('data-theme');
    const initial = resolved();
    expect(initial.bg0).toBe('#0f0f0f');
    expect(root().getPropertyValue('color-scheme').trim()).toBe('dark');

    applyTheme('dark');
    expect(resolved()).toEqual(initial);

    applyTheme('light');
    const light = resolved();
    expect(light.bg0).toBe('#d8d8d6');
    expect(light.tx).toBe('#1c1c1c');
    expect(light.tileCell).toBe('#ffffff');
    expect(root().getPropertyValue('--sel-bg').trim()).toBe('#bcd0ee');
    expect(root().getPropertyValue('color-scheme').trim()).toBe('light');
    expect(colourTokens.filter(([name]) => light[name] === initial[name]).map(([n]) => n)).toEqual([]);

    applyTheme('dark');
    expect(resolved()).toEqual(initial);
  });
});

// The whole table of theme variables: variable, token (null: none), dark, light.
const THEME_TABLE: [string, string | null, string, string][] = [
  ['--bg0', 'bg0', '#0f0f0f', '#d8d8d6'],
  ['--bg1', 'bg1', '#161616', '#e9e9e7'],
  ['--bg2', 'bg2', '#1c1c1c', '#f4f4f2'],
  ['--line', 'line', '#242424', '#dcdcda'],
  ['--line2', 'line2', '#2e2e2e', '#cfcfcc'],
  ['--tx', 'tx', '#e2e2e2', '#1c1c1c'],
  ['--tm', 'tm', '#686868', '#6a6a6a'],
  ['--key-tx', 'keyTx', '#8a8a8a', '#7d7d7d'],
  ['--tl', 'tl', '#424252', '#a6a6a2'],
  ['--acc-dim', 'accDim', '#161a20', '#e6ebf2'],
  ['--acc-tx', 'accTx', '#8aa0c0', '#3c4a5d'],
  ['--acc-border', 'accBorder', '#283040', '#b6c0cc'],
  ['--edit-bg', 'editBg', '#161b22', '#e6ebf2'],
  ['--edit-border', 'editBorder', '#3c4a5d', '#b6c0cc'],
  ['--edit-tx', 'editTx', '#899bb3', '#3c4a5d'],
  ['--cue-bg', 'cueBg', '#241f0f', '#f2ecd8'],
  ['--cue-border', 'cueBorder', '#68592c', '#cdb877'],
  ['--cue-tx', 'cueTx', '#c5b177', '#7a6420'],
  ['--warn-bg', 'warnBg', '#2a2414', '#f7ebd2'],
  ['--warn-border', 'warnBorder', '#5e4c24', '#d2a656'],
  ['--warn-tx', 'warnTx', '#c9a86a', '#7d5310'],
  ['--cmd-tx', 'cmdTx', '#8fe07a', '#0a7a29'],
  ['--hi-tx', 'hiTx', '#f08c33', '#b3570b'],
  ['--preset-bg', 'presetBg', '#121c14', '#e4efe6'],
  ['--preset-border', 'presetBorder', '#36543d', '#a9cbb0'],
  ['--preset-tx', 'presetTx', '#73a580', '#3f7a4d'],
  ['--group-bg', 'groupBg', '#1b1921', '#ebe8f1'],
  ['--group-border', 'groupBorder', '#4f495e', '#bdb5cf'],
  ['--group-tx', 'groupTx', '#9e96b5', '#5d5478'],
  ['--cancel-bg', 'cancelBg', '#1a1010', '#f2e0e0'],
  ['--cancel-tx', 'cancelTx', '#905050', '#9a3d3d'],
  ['--bar-bg', null, 'rgba(31,31,31,.74)', 'rgba(238,238,236,.8)'],
  ['--bar-glow', null, 'rgba(0,0,0,.62)', 'rgba(0,0,0,.2)'],
  ['--text-glow', null, 'rgba(0,0,0,.62)', 'rgba(0,0,0,.18)'],
  ['--tile-bg', 'tileBg', '#1f1f1f', '#eeeeec'],
  ['--tile-cell', 'tileCell', '#262626', '#ffffff'],
  ['--tile-hair', 'tileHair', '#2e2e2e', '#e0e0de'],
  ['--tile-mut', null, '#8a8a8a', '#686868'],
  ['--row-sel', null, '#242424', '#c8c8c4'],
  ['--sel-bg', null, '#3a4a63', '#bcd0ee'],
  ['--sel-tx', null, '#eef2f8', '#14243a'],
];
const TOKEN_ORDER =
  'bg0 bg1 bg2 line line2 tx tm tl keyTx accDim accTx accBorder editBg editBorder editTx cueBg cueBorder cueTx presetBg presetBorder presetTx groupBg groupBorder groupTx warnBg warnBorder warnTx cmdTx hiTx cancelBg cancelTx tileBg tileCell tileHair'.split(' ');

// Colours compared as written, without blanks, case or a leading zero.
const colour = (v: string) => v.replace(/\s+/g, '').toLowerCase().replace(/([,(])0\./g, '$1.');

describe('theme table', () => {
  beforeAll(() => {
    const style = document.createElement('style');
    style.textContent = themeCss;
    document.head.appendChild(style);
  });
  const value = (v: string) => colour(getComputedStyle(document.documentElement).getPropertyValue(v));

  it('the tokens name their variables, in the table\'s order', () => {
    expect(colourTokens.map(([name]) => name)).toEqual(TOKEN_ORDER);
    for (const [variable, token] of THEME_TABLE) if (token) expect(styleTokens[token as keyof typeof styleTokens]).toBe(`var(${variable})`);
    expect(THEME_TABLE.filter(([, t]) => t).map(([, t]) => t).sort()).toEqual([...TOKEN_ORDER].sort());
  });

  it.each([
    ['dark', 2],
    ['light', 3],
  ] as const)('every variable has its %s value', (theme, column) => {
    applyTheme(theme);
    const wrong = THEME_TABLE.filter((row) => value(row[0]) !== colour(row[column])).map((row) => `${row[0]}: ${value(row[0])}`);
    expect(wrong).toEqual([]);
    expect(declared(theme === 'dark' ? ":root,\n:root[data-theme='dark']" : ":root[data-theme='light']").sort()).toEqual(
      THEME_TABLE.map(([v]) => v).sort(),
    );
    applyTheme('dark');
  });
});

describe('the bars without a backdrop blur', () => {
  const rgba = (v: string) => (/rgba?\(([^)]*)\)/.exec(v)?.[1] ?? '').split(',').map(Number);
  const hex = (v: string) => [1, 3, 5].map((i) => parseInt(v.slice(i, i + 2), 16));
  const row = (name: string) => THEME_TABLE.find(([v]) => v === name)!;

  // The plain colour effects.css gives them is their translucent colour over the page's.
  it.each([
    ['dark', 2, /\.qvn-bar \{\s*background: (#[0-9a-f]{6});/],
    ['light', 3, /\[data-theme='light'\] \.qvn-bar \{\s*background: (rgb\([^)]*\));/],
  ] as const)('%s: --bar-bg over --bg0', (_theme, column, rule) => {
    const given = rule.exec(css('effects.css'))![1];
    const plain = given.startsWith('#') ? hex(given) : rgba(given);
    const [r, g, b, a] = rgba(row('--bar-bg')[column]);
    const under = hex(row('--bg0')[column]);
    const over = [r, g, b].map((c, i) => c * a + under[i] * (1 - a));
    plain.forEach((c, i) => expect(Math.abs(c - over[i])).toBeLessThanOrEqual(1));
  });
});

describe('shared style values', () => {
  it('the sizes and the other shared values hold their fixed values', () => {
    expect(Object.fromEntries(Object.entries(styleTokens).slice(34))).toEqual({ r: 6, rBtn: 6, rPhoto: 10, btnH: 44 });
    expect(tokens.uiFontStack).toBe("'Saira Condensed', 'Sofia Sans Condensed', 'Arial Narrow', system-ui, sans-serif");
    expect(tokens.monoFontStack).toBe("ui-monospace, 'SF Mono', 'Cascadia Mono', Consolas, monospace");
    expect(tokens.ghostTextStyle).toEqual({ fontSize: 12, fontWeight: 300, lineHeight: 1.15, letterSpacing: '0.04em', color: 'var(--tl)' });
    expect(tokens.metaTextStyle).toEqual({ fontSize: 13, fontWeight: 300, lineHeight: 17 / 13, letterSpacing: '0.031em', color: 'var(--tm)' });
    expect(tokens.tileColors).toEqual({ bg: 'var(--tile-bg)', cell: 'var(--tile-cell)', hair: 'var(--tile-hair)', mut: 'var(--tile-mut)' });
    expect(tokens.primaryButtonStyle).toEqual({ borderColor: 'var(--tm)', color: 'var(--tx)' });
    expect([tokens.TILE_PADDING, tokens.TILE_GAP, tokens.TILE_MARGIN, tokens.TILE_HEIGHT, tokens.PHOTO_COLUMN_WIDTH]).toEqual([5, 5, 2, 72, 110]);
  });

  it('the page body is set in the interface stack at 15 px', () => {
    const body = /(?:^|\n)body\s*\{([^}]*)\}/.exec(css('global.css'))?.[1] ?? '';
    expect(body).toMatch(/font-family:\s*Saira Condensed, Sofia Sans Condensed, Arial Narrow, system-ui, sans-serif;/);
    expect(body).toMatch(/font-size:\s*15px/);
  });
});
