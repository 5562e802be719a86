// Show titles in the languages of our users, typed into the real program:
// every letter is set in the condensed interface faces, none in a fallback.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { removeFolders, startApp, type RunningApp } from './harness';
import { chord, clickOn, KEY, typeKeys } from './input';
import { showFile, userWithDocuments } from './shows';

const TITLES: [string, string][] = [
  ['Czech', 'Příliš žluťoučký kůň úpěl ďábelské ódy'],
  ['Polish', 'Zażółć gęślą jaźń — Łódź, Świętokrzyskie'],
  ['Turkish', 'Pijamalı hasta yağız şoföre çabucak güvendi İĞŞ'],
  ['Romanian', 'Înțelepciune, țară, șase, Ștefan, Țuțuianu, mâine, ăsta'],
  ['Hungarian', 'Árvíztűrő tükörfúrógép Őrült Űrhajó'],
  ['German', 'Größenwahn über Äpfel, Öl und Übermaß'],
  ['Russian', 'Съешь же ещё этих мягких французских булок, да выпей чаю'],
];

let folders: ReturnType<typeof userWithDocuments>;
let app: RunningApp;
beforeAll(async () => {
  folders = userWithDocuments();
  const path = join(folders.documents, 'Titles.tessary');
  writeFileSync(path, await showFile('Titles', 1, 1024));
  app = await startApp({ folders, args: [path], readySelector: '.qvn-show-title' });
  await app.waitFor(() => !document.querySelector('.qvn-busy'));
});
afterAll(async () => {
  await app?.close();
  removeFolders(folders);
});

interface Measure {
  value: string;
  family: string;
  own: number;
  mono: number;
  serif: number;
  plain: number;
}

// The field's text laid out in its own font, then in the two condensed
// families with two unlike last resorts (a letter they lack comes out in one
// of those and changes the width), then in the plain system face.
function measureTitle(): Promise<Measure> {
  return (async () => {
    const input = document.querySelector<HTMLInputElement>('.qvn-show-title')!;
    const cs = getComputedStyle(input);
    await document.fonts.ready;
    const probe = (family: string) => {
      const span = document.createElement('span');
      span.style.cssText =
        `position:absolute;left:0;top:0;visibility:hidden;white-space:pre;font-size:${cs.fontSize};` +
        `font-weight:${cs.fontWeight};letter-spacing:${cs.letterSpacing};text-transform:${cs.textTransform};font-family:${family}`;
      span.textContent = input.value;
      document.body.appendChild(span);
      return span;
    };
    const condensed = "'Saira Condensed', 'Sofia Sans Condensed'";
    const spans = [probe(cs.fontFamily), probe(`${condensed}, monospace`), probe(`${condensed}, serif`), probe('sans-serif')];
    // A face is fetched once a text needs it: wait for those the probes asked for.
    await Promise.all([...document.fonts].filter((f) => f.status === 'loading').map((f) => f.loaded));
    await document.fonts.ready;
    const [own, mono, serif, plain] = spans.map((s) => s.getBoundingClientRect().width);
    spans.forEach((s) => s.remove());
    return { value: input.value, family: cs.fontFamily, own, mono, serif, plain };
  })();
}

describe('interface faces', () => {
  // A family with a face left unloaded has its texts shaped again on every repaint.
  it('every face is loaded once the editor shows, none left for a text to ask for', async () => {
    await app.waitFor(() => [...document.fonts].every((f) => f.status === 'loaded'), { timeoutMs: 20000 });
    const families = await app.run(() => [...new Set([...document.fonts].map((f) => f.family.replace(/["']/g, '')))]);
    expect(new Set(families)).toEqual(new Set(['Saira Condensed', 'Sofia Sans Condensed']));
  });

  it.each(TITLES)('a %s show title is set in the condensed faces', async (_, title) => {
    await clickOn(app, '.qvn-show-title');
    await chord(app, [KEY.control], 'a');
    await typeKeys(app, title, KEY.tab);
    await app.waitFor((t: string) => document.querySelector<HTMLInputElement>('.qvn-show-title')?.value === t, {}, title);
    const m = await app.run(measureTitle);
    expect(m.value).toBe(title);
    expect(m.family).toMatch(/^["']?Saira Condensed["']?, ["']?Sofia Sans Condensed/);
    expect(Math.abs(m.mono - m.serif), `${m.mono} / ${m.serif}`).toBeLessThan(0.5);
    expect(Math.abs(m.own - m.mono)).toBeLessThan(0.5);
    // And the condensed cut, not a fallback: clearly narrower than the plain system face.
    expect(m.own).toBeLessThan(m.plain * 0.9);
  });

  it('the page still renders, in both families', async () => {
    const state = await app.run(() => ({
      root: document.querySelector('[data-qvn-root]')?.textContent?.length ?? 0,
      keys: [...document.querySelectorAll('button')].filter((b) => b.getBoundingClientRect().width > 0).length,
      faces: [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family.replace(/["']/g, '')),
      failed: [...document.fonts].filter((f) => f.status === 'error').length,
    }));
    expect(state.root).toBeGreaterThan(100);
    expect(state.keys).toBeGreaterThan(10);
    expect(state.failed).toBe(0);
    expect(new Set(state.faces)).toEqual(new Set(['Saira Condensed', 'Sofia Sans Condensed']));
  });
});
