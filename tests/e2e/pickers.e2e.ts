// The cell pickers on the real program, opened from the real cells and driven with
// real pointer and key events (xdotool), checked on the window and in the saved file.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { normalizePackage, type ShowPackage } from '../../web/document';
import { blobPhotoSource, buildPackage, parsePackage } from '../../web/package';
import { removeFolders, sleep, startApp, type AppFolders, type RunningApp } from './harness';
import { userWithDocuments } from './shows';
import { markTabKey, saveShot as shot, xClick as click, xKey as key, xType as type } from './input';
import { prepareWindow, xdo } from './xwindow';

async function readShow(path: string): Promise<ShowPackage> {
  const bytes = readFileSync(path);
  return parsePackage(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength));
}

const field = (row: number, col: string) => `[data-qvn-tile="${row}"] .qvn-field[data-qvn-col="${col}"]`;
const columnTexts = (app: RunningApp, col: string) =>
  app.run((c: string) => Array.from(document.querySelectorAll(`.qvn-tile .qvn-field[data-qvn-col="${c}"]`)).map((e) => (e.textContent ?? '').trim()), col);
const pickerOpen = (app: RunningApp) => app.waitFor(() => document.querySelector('.qvn-picker-card [data-qvn-picker]') !== null);
const pickerClosed = (app: RunningApp) => app.waitFor(() => document.querySelector('.qvn-picker-card') === null);
const inPicker = (sel: string) => `.qvn-picker-card ${sel}`;
const pickerKey = (label: string) => [inPicker('button'), label] as const;

/**
 * The keys, fields and cells that lie under the error line: what a press there
 * would reach if the line were not drawn, found at points all over it.
 */
const underErrorLine = (app: RunningApp) =>
  app.run(() => {
    const line = document.querySelector<HTMLElement>('.qvn-error-box');
    if (!line) return ['no error line'];
    const r = line.getBoundingClientRect();
    line.style.visibility = 'hidden';
    const found = new Set<string>();
    try {
      for (let y = r.top + 1; y < r.bottom; y += 6) {
        for (let x = r.left + 1; x < r.right; x += 6) {
          const hit = document.elementFromPoint(x, y)?.closest('button, input, textarea, select, a, .qvn-field');
          if (hit) found.add(`${hit.tagName.toLowerCase()} ${(hit.textContent ?? '').trim().slice(0, 24) || hit.getAttribute('data-qvn-col') || ''}`);
        }
      }
    } finally {
      line.style.visibility = '';
    }
    return [...found];
  });

async function save(app: RunningApp): Promise<void> {
  await key(app, 'ctrl+s');
  await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'));
}

function pickerShow(): ShowPackage {
  return normalizePackage({
    meta: { showId: 'e2e-pickers', created: '2026-01-05T10:00:00.000Z', modified: '2026-01-05T10:00:00.000Z', revisionAt: '2026-01-05T10:00:00.000Z' },
    show: { title: 'Pickers' },
    fixtures: [
      { id: 'f1', channel: '1', dmx: '1.001', type: 'PROFILE' },
      { id: 'f2', channel: '2', dmx: '1.002', type: 'PAR' },
      { id: 'f3', channel: '3', dmx: '1.003' },
      { id: 'f4', channel: '4', dmx: '1.004' },
    ],
    groups: [],
    presets: [],
    cues: [
      { id: 'c1', number: '1', time: '5' },
      { id: 'c2', number: '2', time: '' },
    ],
  } as never);
}

async function startWithShow(pkg: ShowPackage): Promise<{ app: RunningApp; win: string; path: string; folders: AppFolders }> {
  const folders = userWithDocuments();
  const path = join(folders.documents, 'pickers.tessary');
  writeFileSync(path, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
  const app = await startApp({ folders, args: [path], readySelector: '.qvn-editor' });
  const win = await prepareWindow(app);
  await app.waitFor(() => !document.querySelector('.qvn-busy'));
  return { app, win, path, folders };
}

async function tab(app: RunningApp, win: string, label: string): Promise<void> {
  await click(app, win, await markTabKey(app, label));
}

async function reopen(folders: AppFolders, path: string, check: (app: RunningApp, win: string) => Promise<void>): Promise<void> {
  const again = await startApp({ folders, args: [path], readySelector: '.qvn-editor' });
  try {
    await check(again, await prepareWindow(again));
  } finally {
    await again.close();
  }
}

describe('cell pickers on the real program', () => {
  it('GEL: 27, R27, +, 201, L201, APPLY gives R27+L201; undo, save and reopen', async () => {
    const { app, win, path, folders } = await startWithShow(pickerShow());
    try {
      await tab(app, win, 'FIXTURES');
      await click(app, win, field(0, 'gel'));
      await pickerOpen(app);
      await click(app, win, inPicker('input[aria-label="Filter number"]'));
      await type(app, '27');
      await click(app, win, inPicker('[data-qvn-gel="R27"]'));
      await click(app, win, inPicker('[data-qvn-key="plus"]'));
      await click(app, win, inPicker('input[aria-label="Filter number"]'));
      await type(app, '201');
      await click(app, win, inPicker('[data-qvn-gel="L201"]'));
      await shot(app, 'gel-dark');
      await click(app, win, ...pickerKey('APPLY'));
      await pickerClosed(app);
      expect(await app.waitFor(async () => (await Promise.resolve(document.querySelector('[data-qvn-tile="0"] .qvn-field[data-qvn-col="gel"]')?.textContent ?? '')).includes('R27'))).toBe(true);
      expect((await columnTexts(app, 'gel'))[0]).toContain('L201');
      await key(app, 'ctrl+z');
      expect(await app.waitFor(() => !(document.querySelector('[data-qvn-tile="0"] .qvn-field[data-qvn-col="gel"]')?.textContent ?? '').includes('R27'))).toBe(true);
      await key(app, 'ctrl+shift+z');
      await app.waitFor(() => (document.querySelector('[data-qvn-tile="0"] .qvn-field[data-qvn-col="gel"]')?.textContent ?? '').includes('R27'));
      await save(app);
      expect((await readShow(path)).fixtures[0].gel).toBe('R27+L201');
    } finally {
      await app.close();
    }
    await reopen(folders, path, async (again, w) => {
      await tab(again, w, 'FIXTURES');
      expect((await columnTexts(again, 'gel'))[0]).toContain('R27');
    });
    removeFolders(folders);
  });

  it('GOBO: cards and the chosen line show loaded pictures; APPLY shows it in the cell', async () => {
    const { app, win, path, folders } = await startWithShow(pickerShow());
    try {
      await tab(app, win, 'FIXTURES');
      await click(app, win, field(1, 'gobo'));
      await pickerOpen(app);
      // The built-in catalogue carries pictures for a few gobos; search one of them.
      const code = '77411';
      await click(app, win, inPicker('input[placeholder="SEARCH — CODE OR NAME…"]'));
      await type(app, code);
      expect(await app.waitFor((c: string) => {
        const img = document.querySelector<HTMLImageElement>(`.qvn-picker-card [data-qvn-gobo="${c}"] img`);
        return !!img && img.complete && img.naturalWidth > 0;
      }, {}, code)).toBe(true);
      await click(app, win, inPicker(`[data-qvn-gobo="${code}"]`));
      expect(await app.waitFor(() => {
        const img = document.querySelector<HTMLImageElement>('.qvn-picker-card [data-qvn-gobo-chosen] img');
        return !!img && img.complete && img.naturalWidth > 0;
      })).toBe(true);
      await shot(app, 'gobo-dark');
      await click(app, win, ...pickerKey('APPLY'));
      await pickerClosed(app);
      expect(await app.waitFor(() => {
        const img = document.querySelector<HTMLImageElement>('[data-qvn-tile="1"] [data-qvn-col="gobo"] img');
        return !!img && img.complete && img.naturalWidth > 0;
      })).toBe(true);
      await save(app);
      expect((await readShow(path)).fixtures[1].gobo).toBe(code);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('CH and DMX on the keypad give 12 and 2.005; a clash asks the duplicate question', async () => {
    const { app, win, path, folders } = await startWithShow(pickerShow());
    try {
      await tab(app, win, 'FIXTURES');
      await click(app, win, field(2, 'channel'));
      await pickerOpen(app);
      await click(app, win, inPicker('[data-qvn-key="1"]'));
      await click(app, win, inPicker('[data-qvn-key="2"]'));
      await shot(app, 'channel-dark');
      await click(app, win, ...pickerKey('APPLY'));
      await pickerClosed(app);
      await click(app, win, field(2, 'dmx'));
      await pickerOpen(app);
      await click(app, win, inPicker('[data-qvn-key="2"]'));
      await click(app, win, inPicker('[data-qvn-field="DMX ADDRESS"]'));
      await click(app, win, inPicker('[data-qvn-key="5"]'));
      await click(app, win, ...pickerKey('APPLY'));
      await pickerClosed(app);
      await save(app);
      const saved = await readShow(path);
      expect([saved.fixtures[2].channel, saved.fixtures[2].dmx]).toEqual(['12', '2.005']);

      // Fixture 4 onto fixture 1's channel and address: the question, and nothing stored.
      await click(app, win, field(3, 'channel'));
      await pickerOpen(app);
      await click(app, win, inPicker('[data-qvn-key="1"]'));
      await click(app, win, inPicker('[data-qvn-field="DMX ADDRESS"]'));
      await click(app, win, inPicker('[data-qvn-key="1"]'));
      await click(app, win, ...pickerKey('APPLY'));
      expect(await app.waitFor(() => document.body.textContent?.includes('KEEP MINE'))).toBe(true);
      await shot(app, 'channel-duplicate-dark');
      await click(app, win, 'button', 'KEEP IN SHOW');
      await key(app, 'Escape');
      await save(app).catch(() => undefined);
      expect((await readShow(path)).fixtures[3].channel).toBe('4');
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('after a refused DMX text the error line covers no key: APPLY applies, and a click on the line only lets it go', async () => {
    const { app, win, path, folders } = await startWithShow(pickerShow());
    const refusal = '".4" is not a DMX address: write the universe and the address as 1.005, 1/5 or U1/A5. The stored address is kept.';
    const refuse = async () => {
      await key(app, 'ctrl+a');
      await type(app, '.4');
      await key(app, 'Return');
      expect(await app.waitFor(() => document.querySelector('.qvn-error-box')?.textContent ?? null)).toBe(refusal);
    };
    try {
      // The smallest window, where the picker's card reaches down to the line.
      xdo(app, 'windowsize', '--sync', win, '900', '600');
      await app.waitFor(() => window.innerWidth === 900 && window.innerHeight === 600);
      await tab(app, win, 'FIXTURES');
      await click(app, win, field(2, 'dmx'));
      await pickerOpen(app);
      await refuse();
      for (const theme of ['dark', 'light']) {
        await shot(app, `refused-dmx-picker-900-${theme}`);
        await app.run(() => (document.querySelector('button[title^="Switch to"]') as HTMLButtonElement | null)?.click());
      }
      expect(await underErrorLine(app)).toEqual([]);

      // A click on the line lets it go: the picker and the typed text stay.
      await click(app, win, '.qvn-error-box');
      await app.waitFor(() => document.querySelector('.qvn-error-box') === null);
      expect(await app.run(() => [document.querySelector('.qvn-picker-card') !== null, (document.activeElement as HTMLInputElement).value])).toEqual([true, '.4']);

      // Refused again, and the picker's keys then work under the shown line.
      await refuse();
      await click(app, win, inPicker('[data-qvn-key="2"]'));
      await click(app, win, inPicker('[data-qvn-field="DMX ADDRESS"]'));
      await click(app, win, inPicker('[data-qvn-key="5"]'));
      await click(app, win, ...pickerKey('APPLY'));
      await pickerClosed(app);
      expect(await app.waitFor(() => (document.querySelector('[data-qvn-tile="2"] .qvn-field[data-qvn-col="dmx"]')?.textContent ?? '').includes('U02.A005'))).toBe(true);
      // The bars stay clear of the line as well.
      expect(await app.run(() => document.querySelector('.qvn-error-box') !== null)).toBe(true);
      expect(await underErrorLine(app)).toEqual([]);
      xdo(app, 'windowsize', '--sync', win, '1280', '800');
      await app.waitFor(() => window.innerWidth === 1280);
      await click(app, win, field(3, 'dmx'));
      await pickerOpen(app);
      expect(await underErrorLine(app)).toEqual([]);
      for (const theme of ['dark', 'light']) {
        await shot(app, `refused-dmx-picker-1280-${theme}`);
        await app.run(() => (document.querySelector('button[title^="Switch to"]') as HTMLButtonElement | null)?.click());
      }
      await key(app, 'Escape');
      await pickerClosed(app);
      await save(app);
      expect((await readShow(path)).fixtures.map((f) => f.dmx)).toEqual(['1.001', '1.002', '2.005', '1.004']);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('TIME: 1, :, 3, 0 and Enter store 1:30 and move the edit to the next cue', async () => {
    const { app, win, path, folders } = await startWithShow(pickerShow());
    try {
      await tab(app, win, 'CUES');
      await click(app, win, field(0, 'time'));
      await pickerOpen(app);
      await type(app, '1:30');
      await shot(app, 'time-dark');
      await key(app, 'Return');
      // Stored on the first cue, and the edit (with its picker) now on the second.
      expect(await app.waitFor(() => (document.querySelector('[data-qvn-tile="0"] .qvn-field[data-qvn-col="time"]')?.textContent ?? '').includes('1:30'))).toBe(true);
      expect(await app.waitFor(() => document.querySelector('.qvn-picker-card [data-qvn-field="TIME UP"]') !== null)).toBe(true);
      await key(app, 'Escape');
      await pickerClosed(app);
      expect((await columnTexts(app, 'time'))[1]).not.toContain('1:30');
      await save(app);
      const saved = await readShow(path);
      expect(saved.cues.map((c) => c.time)).toEqual(['1:30', '']);
    } finally {
      await app.close();
    }
    await reopen(folders, path, async (again, w) => {
      await tab(again, w, 'CUES');
      expect((await columnTexts(again, 'time')).join(' ')).toContain('1:30');
    });
    removeFolders(folders);
  });

  it('a new group: 1 THRU 4 and APPLY give the members in order and "1+2+3+4"; CANCEL on a new group deletes it', async () => {
    const { app, win, path, folders } = await startWithShow(pickerShow());
    try {
      await tab(app, win, 'GROUPS');
      await click(app, win, 'button', '+ ADD GROUP');
      await pickerOpen(app);
      await click(app, win, inPicker('input[aria-label="Channel list"]'));
      await type(app, '1 thru 4');
      expect(
        await app.waitFor(() => (document.querySelector('.qvn-picker-card input[aria-label="Channel list"]') as HTMLInputElement).value === '1 THRU 4'),
      ).toBe(true);
      await shot(app, 'members-dark');
      await click(app, win, ...pickerKey('APPLY'));
      await pickerClosed(app);
      await key(app, 'Escape');
      await click(app, win, 'button', '+ ADD GROUP');
      await pickerOpen(app);
      await click(app, win, ...pickerKey('CANCEL'));
      await pickerClosed(app);
      expect(await app.waitFor(() => document.querySelectorAll('.qvn-tile').length === 1)).toBe(true);
      await save(app);
      const saved = await readShow(path);
      expect(saved.groups.map((g) => [g.members, g.description])).toEqual([[['f1', 'f2', 'f3', 'f4'], '1+2+3+4']]);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('every picker in both themes', async () => {
    const pkg = pickerShow();
    pkg.fixtures[0] = { ...pkg.fixtures[0], gel: 'R27+L201', position: 'FOH BOX SL #2 HIGH', brand: 'ETC', family: 'Source Four', model: 'Source Four', type: 'PROFILE 19° 750w', gobo: '77411' };
    pkg.cues[0] = { ...pkg.cues[0], time: '3/5 d2 Follow 10' };
    pkg.groups = [{ id: 'g1', number: '1', name: 'FRONT', description: '1+2 front', notes: '', members: ['f1', 'f2'], photos: [null, null, null, null, null, null], photoMarks: [null, null, null, null, null, null] } as never];
    pkg.favorites = { ...pkg.favorites, gel: [{ id: 'a', code: 'R27', name: 'Medium Red' }], loc: [{ id: 'b', position: 'LX #3' }] };
    const { app, win, folders } = await startWithShow(pkg);
    const open = async (cell: string, name: string, theme: string, before?: () => Promise<void>) => {
      await click(app, win, cell);
      await pickerOpen(app);
      if (before) await before();
      await shot(app, `${name}-${theme}`);
      await key(app, 'Escape');
      await pickerClosed(app);
    };
    try {
      for (const theme of ['dark', 'light']) {
        await tab(app, win, 'FIXTURES');
        await open(field(0, 'channel'), 'all-channel', theme);
        await open(field(0, 'dmx'), 'all-dmx', theme);
        await open(field(0, 'type'), 'all-type', theme);
        await open(field(0, 'brandmodel'), 'all-brandmodel', theme);
        await open(field(0, 'position'), 'all-location', theme);
        await open(field(0, 'gel'), 'all-gel', theme);
        await open(field(0, 'gel'), 'all-gel-fav', theme, () => click(app, win, 'button', 'GEL FAV'));
        await open(field(0, 'gobo'), 'all-gobo', theme, () => app.waitFor(() => document.querySelector('.qvn-picker-card [data-qvn-gobo-chosen] img') !== null).then(() => undefined));
        await tab(app, win, 'CUES');
        await open(field(0, 'time'), 'all-time', theme);
        await tab(app, win, 'GROUPS');
        await open(field(0, 'members'), 'all-members', theme);
        if (theme === 'dark') await click(app, win, 'button', '☀');
      }
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });
});
