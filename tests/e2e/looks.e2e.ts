// How the editor reads on the real window: the help against the bars it
// describes, a long show title, an unpatched fixture in the channel picker and
// its address editor, and a list wider than the smallest window.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { normalizePackage, type ShowPackage } from '../../web/document';
import { blobPhotoSource, buildPackage, parsePackage } from '../../web/package';
import { removeFolders, startApp, type AppFolders, type RunningApp } from './harness';
import { saveShot, xClick as click, xKey as key, xType as type } from './input';
import { userWithDocuments } from './shows';
import { prepareWindow, xdo } from './xwindow';

const LONG_TITLE = 'The Tragical History of the Life and Death of Doctor Faustus and the Seven Deadly Sins';

function looksShow(): ShowPackage {
  return normalizePackage({
    meta: { showId: 'e2e-looks', created: '2026-01-05T10:00:00.000Z', modified: '2026-01-05T10:00:00.000Z', revisionAt: '2026-01-05T10:00:00.000Z' },
    show: { title: 'Faustus' },
    fixtures: [
      { id: 'f1', channel: '1', dmx: '1.001', type: 'PROFILE' },
      { id: 'f2', channel: '', dmx: '', type: 'PAR' },
    ],
    groups: [],
    presets: [],
    cues: [],
  } as never);
}

async function readShow(path: string): Promise<ShowPackage> {
  const bytes = readFileSync(path);
  return parsePackage(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength));
}

const field = (row: number, col: string) => `[data-qvn-tile="${row}"] .qvn-field[data-qvn-col="${col}"]`;

describe('the editor as it reads', () => {
  let folders: AppFolders & { documents: string };
  let app: RunningApp;
  let win: string;
  let path: string;

  /** Presses the key whose trimmed text is `label`, or starts with it and goes on in digits (a tab). */
  const press = async (label: string, scope = 'body') => {
    await app.waitFor((l: string, sc: string) => {
      const keys = [...document.querySelectorAll<HTMLButtonElement>(`${sc} button`)].filter((b) => !b.disabled);
      const quoted = l.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
      const b = keys.find((k) => (k.textContent ?? '').trim() === l) ?? keys.find((k) => new RegExp(`^${quoted}\\d*$`).test((k.textContent ?? '').trim()));
      document.querySelectorAll('[data-e2e-key]').forEach((e) => e.removeAttribute('data-e2e-key'));
      b?.setAttribute('data-e2e-key', '');
      return !!b;
    }, {}, label, scope);
    await click(app, win, '[data-e2e-key]');
  };
  const bothThemes = async (name: string) => {
    for (const theme of ['dark', 'light']) {
      await saveShot(app, `${name}-${theme}`);
      await app.run(() => (document.querySelector('button[title^="Switch to"]') as HTMLButtonElement).click());
    }
  };
  const save = async () => {
    await key(app, 'ctrl+s');
    await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'));
  };

  beforeAll(async () => {
    folders = userWithDocuments();
    path = join(folders.documents, 'looks.tessary');
    writeFileSync(path, (await buildPackage(looksShow(), { photoSource: blobPhotoSource })).data);
    app = await startApp({ folders, args: [path], readySelector: '.qvn-editor' });
    win = await prepareWindow(app);
    await app.waitFor(() => !document.querySelector('.qvn-busy'));
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  it('the help draws the bottom bar with the window\'s own keys and opens on its topics in both themes', async () => {
    await press('?', '.qvn-bottom-bar');
    await app.waitFor(() => document.querySelector('[role="dialog"][aria-label="HELP"]'));
    await press('THE WINDOW', '[role="dialog"]');
    const seen = await app.run(() => {
      // The shown tab's bar: FIXTURES, drawn ahead out of sight, has its own.
      const keys = [...document.querySelectorAll('.qvn-bottom-bar button')].filter((b) => !b.closest('.qvn-tab-ahead')).map((b) => (b.textContent ?? '').trim());
      const drawn = [...document.querySelectorAll('[role="dialog"] svg.qvn-help-diagram text')].map((t) => t.textContent ?? '');
      return { keys, drawn };
    });
    // The signature key reads the user's name, the zoom key its percentage and the theme key the other theme: the rest by name.
    const named = seen.keys.filter((k) => !/^\d+%$/.test(k) && !['☀', '☾'].includes(k) && k !== seen.keys[7]);
    expect(named).toEqual(['UNDO', 'REDO', 'A−', 'A+', '?', 'HISTORY', 'FEEDBACK', 'HOME']);
    for (const k of named) expect(seen.drawn).toContain(k);
    expect(seen.drawn).not.toContain('CLOSE');
    await bothThemes('help-window');
    for (const [topic, name] of [['EDITING A ROW', 'help-edit'], ['PHOTOGRAPHS', 'help-photos'], ['STEP BY STEP', 'help-steps']] as const) {
      await press(topic, '[role="dialog"]');
      await bothThemes(name);
    }
    await click(app, win, '[role="dialog"][aria-label="HELP"] button[title="Close"]');
    await app.waitFor(() => !document.querySelector('[role="dialog"][aria-label="HELP"]'));
  });

  it('a long show title is set smaller in its field to show whole, and is stored whole', async () => {
    await press('SHOW INFO');
    await click(app, win, '.qvn-show-title');
    await key(app, 'ctrl+a');
    await type(app, LONG_TITLE);
    await click(app, win, '.qvn-show-notes');
    const box = await app.waitFor(() => {
      const el = document.querySelector<HTMLInputElement>('input.qvn-show-title')!;
      return el.value.length > 60 && document.activeElement !== el ? { value: el.value, cut: el.scrollHeight > el.clientHeight + 1 || el.scrollWidth > el.clientWidth + 1 } : null;
    });
    expect(box!.value).toBe(LONG_TITLE);
    expect(box!.cut).toBe(false);
    await bothThemes('show-long-title');
    await save();
    expect((await readShow(path)).show.title).toBe(LONG_TITLE);
  });

  it('an unpatched fixture: the address editor shows its column whole, and a channel from the picker leaves it unpatched', async () => {
    await press('FIXTURES');
    await app.waitFor(() => document.querySelector('.qvn-drag-demo') === null, { timeoutMs: 20000 });
    await click(app, win, field(1, 'channel'));
    await app.waitFor(() => document.querySelector('.qvn-picker-card [data-qvn-picker]') !== null);
    const previewText = () => app.run(() => (document.querySelector('.qvn-picker-preview')?.textContent ?? '').trim());
    expect(await previewText()).not.toMatch(/U\d\d\.A/);
    await click(app, win, '.qvn-picker-card [data-qvn-key="7"]');
    expect(await app.waitFor(async () => (await Promise.resolve(document.querySelector('.qvn-picker-preview')?.textContent ?? '')).includes('007'))).toBe(true);
    expect(await previewText()).not.toMatch(/U\d\d\.A/);
    await bothThemes('channel-unpatched');
    await click(app, win, '.qvn-picker-card button', 'APPLY');
    await app.waitFor(() => document.querySelector('.qvn-picker-card') === null);
    expect(await app.waitFor(() => (document.querySelector('[data-qvn-tile="1"] .qvn-field[data-qvn-col="channel"]')?.textContent ?? '').includes('007'))).toBe(true);
    expect(await app.run(() => (document.querySelector('[data-qvn-tile="1"] .qvn-field[data-qvn-col="dmx"]')?.textContent ?? '').trim())).toBe('');

    // The address editor's placeholder, its column's name, is drawn whole in its narrow field.
    await click(app, win, field(1, 'dmx'));
    const fits = await app.waitFor(() => {
      const el = document.querySelector<HTMLInputElement>('.qvn-cell-editor[data-qvn-col="dmx"]');
      if (!el || el.value !== '') return null;
      // The placeholder's own size is the stylesheet's, for the editors it matches.
      const rule = [...document.styleSheets]
        .flatMap((sh) => [...sh.cssRules])
        .find((r): r is CSSStyleRule => r instanceof CSSStyleRule && r.selectorText.endsWith('::placeholder') && el.matches(r.selectorText.replace(/::placeholder$/, '')));
      const cs0 = getComputedStyle(el);
      const probe = document.createElement('span');
      probe.textContent = el.placeholder;
      probe.style.cssText = `position:fixed;visibility:hidden;white-space:pre;font-family:${cs0.fontFamily};font-weight:${cs0.fontWeight};font-size:${rule?.style.fontSize || cs0.fontSize};letter-spacing:${rule?.style.letterSpacing || cs0.letterSpacing}`;
      document.body.appendChild(probe);
      const text = probe.getBoundingClientRect().width;
      probe.remove();
      const cs = getComputedStyle(el);
      const room = el.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
      return { placeholder: el.placeholder, fits: text <= room };
    });
    expect(fits).toEqual({ placeholder: 'DMX (u.ch)', fits: true });
    await bothThemes('dmx-placeholder');
    await key(app, 'Escape');
    await save();
    expect((await readShow(path)).fixtures.map((f) => [f.channel, f.dmx])).toEqual([['1', '1.001'], ['7', '']]);
  });

  it('at 900 × 600 the list says that its photo columns lie to the right, until it is scrolled there', async () => {
    xdo(app, 'windowsize', '--sync', win, '900', '600');
    await app.waitFor(() => window.innerWidth === 900 && window.innerHeight === 600);
    const state = () =>
      app.run(() => {
        const sc = document.querySelector<HTMLElement>('.qvn-table-scroller')!;
        return { overflows: sc.scrollWidth > sc.clientWidth, sign: document.querySelector('.qvn-more-right')?.textContent ?? null };
      });
    expect(await app.waitFor(async () => (await Promise.resolve(document.querySelector('.qvn-more-right'))) !== null)).toBe(true);
    expect(await state()).toEqual({ overflows: true, sign: 'MORE TO THE RIGHT — SCROLL →' });
    await bothThemes('fixtures-900');
    // Only a sign: what lies under it is what a press there reaches.
    expect(await app.run(() => {
      const r = document.querySelector('.qvn-more-right')!.getBoundingClientRect();
      let zoom = 1;
      for (let e: Element | null = document.querySelector('.qvn-more-right'); e; e = e.parentElement) zoom *= Number(getComputedStyle(e).zoom) || 1;
      return document.elementFromPoint(((r.left + r.right) / 2) * zoom, ((r.top + r.bottom) / 2) * zoom)?.closest('.qvn-more-right') ?? null;
    })).toBeNull();
    await app.run(() => {
      const sc = document.querySelector<HTMLElement>('.qvn-table-scroller')!;
      sc.scrollLeft = sc.scrollWidth;
    });
    await app.waitFor(() => document.querySelector('.qvn-more-right') === null);
    await bothThemes('fixtures-900-scrolled');
    xdo(app, 'windowsize', '--sync', win, '1280', '800');
    await app.waitFor(() => window.innerWidth === 1280);
  });
});
