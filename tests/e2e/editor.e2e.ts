// The editor screens on the real program, driven as a user does: real pointer
// and key events through xdotool, checked on the window and in the saved file.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { normalizePackage, type ShowPackage } from '../../web/document';
import { blobPhotoSource, buildPackage, parsePackage } from '../../web/package';
import { removeFolders, sleep, startApp, until, type AppFolders, type RunningApp } from './harness';
import { prepareWindow, xdo } from './xwindow';
import { cellEditing, clickOn, saveShot as shot, screenPoint as pointOf, xClick as click, xKey as key, xType as type } from './input';
import { userWithDocuments } from './shows';

/** The texts of the shown rows' cells of one column key, in screen order. */
const cellTexts = (app: RunningApp, cell: string) =>
  app.run((c: string) => Array.from(document.querySelectorAll(`[data-qvn-cell="${c}"]`)).map((e) => (e.textContent ?? '').trim()), cell);


async function writeShow(path: string, pkg: ShowPackage): Promise<void> {
  writeFileSync(path, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
}

async function readShow(path: string): Promise<ShowPackage> {
  const bytes = readFileSync(path);
  return parsePackage(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength));
}

const inTable = (entity: string) => `[data-qvn-entity="${entity}"]`;
const field = (row: number, col: string) => `[data-qvn-tile="${row}"] .qvn-field[data-qvn-col="${col}"]`;
const rowNumber = (row: number) => `.qvn-row-number[data-qvn-row="${row}"]`;

/** The shown text of one field of each tile, in screen order. */
const columnTexts = (app: RunningApp, col: string) =>
  app.run((c: string) => Array.from(document.querySelectorAll(`.qvn-tile .qvn-field[data-qvn-col="${c}"]`)).map((e) => (e.textContent ?? '').trim()), col);

/** Waits until the column shows `want` (all of it, or at index `at`), then checks it. */
async function expectColumn(app: RunningApp, col: string, want: string[] | string, at?: number): Promise<void> {
  const read = async () => {
    const all = await columnTexts(app, col);
    return at === undefined ? all : all[at];
  };
  await until(async () => JSON.stringify(await read()) === JSON.stringify(want), `the ${col} column to show ${JSON.stringify(want)}`).catch(() => undefined);
  expect(await read()).toEqual(want);
}

/** Presses the key whose text is `label` (a tab key's text starts with its label). */
async function press(app: RunningApp, win: string, label: string, modifiers: string[] = []): Promise<void> {
  const id = await app.waitFor((l: string) => {
    const keys = Array.from(document.querySelectorAll('button')).filter((b) => !b.disabled);
    const b = keys.find((k) => (k.textContent ?? '').trim() === l) ?? keys.find((k) => new RegExp(`^${l.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\d*$`).test((k.textContent ?? '').trim()));
    if (!b) return null;
    document.querySelectorAll('[data-e2e-target]').forEach((e) => e.removeAttribute('data-e2e-target'));
    b.setAttribute('data-e2e-target', '');
    return true;
  }, {}, label);
  void id;
  await click(app, win, '[data-e2e-target]', undefined, modifiers);
}

/** Waits until the table of the entity shows `n` tiles (or any, for n = -1); gives the count it saw last. */
async function tiles(app: RunningApp, entity: string, n = -1): Promise<number> {
  try {
    return await app.waitFor(
      (sel: string, want: number) => {
        const k = document.querySelectorAll(`${sel} .qvn-tile`).length;
        return (want < 0 ? k > 0 : k === want) ? k || 'none' : null;
      },
      {},
      inTable(entity),
      n,
    ).then((k) => (k === 'none' ? 0 : Number(k)));
  } catch {
    return app.run((sel: string) => document.querySelectorAll(`${sel} .qvn-tile`).length, inTable(entity));
  }
}


/** Waits until the row (by its index in the list) is the only one selected. */
const selectedOnly = (app: RunningApp, row: number) =>
  app.waitFor((r: string) => {
    const sel = Array.from(document.querySelectorAll('.qvn-tile[data-selected="true"]')).map((t) => t.getAttribute('data-qvn-tile'));
    return sel.length === 1 && sel[0] === r;
  }, {}, String(row));

/** Waits until no field is edited and no picker or question is open. */
const atRest = (app: RunningApp) =>
  app.waitFor(() => !document.querySelector('.qvn-cell-editor, .qvn-picker-backdrop, .qvn-popup-backdrop, .qvn-choice-head') && document.activeElement === document.body);

const F = (id: string, channel: string, dmx: string, extra: Record<string, unknown> = {}) => ({ id, channel, dmx, ...extra });

/** A small show: five fixtures, two groups, a preset and two cues. */
function testShow(meta: Record<string, unknown> = {}): ShowPackage {
  return normalizePackage({
    meta: { showId: 'e2e-show', created: '2026-01-05T10:00:00.000Z', modified: '2026-01-05T10:00:00.000Z', revisionAt: '2026-01-05T10:00:00.000Z', ...meta },
    show: { title: 'E2E Show' },
    fixtures: [
      F('f1', '0001', '1.001', { type: 'PROFILE', gel: 'L201', position: 'FOH 1' }),
      F('f2', '0002', '1.002', { type: 'PAR' }),
      F('f3', '0003', '1.003', { type: 'FRESNEL' }),
      F('f4', '0010', '1.010', { type: 'PAR' }),
      F('f5', '0002', '', { type: 'LED' }),
    ],
    groups: [
      { id: 'g1', number: '1', name: 'FRONT', members: ['f1'] },
      { id: 'g2', number: '2', name: 'BACK', members: ['f2', 'f3', 'f4'] },
    ],
    presets: [{ number: '1', name: 'Warm' }],
    cues: [
      { number: '1', action: 'House out', time: '5' },
      { number: '2', action: 'Macro 12 / fade', time: '3 d2' },
    ],
  } as never);
}

/** Starts the program on the show file; on a busy machine reading it can take longer than the harness waits. */
async function openWith(folders: AppFolders, path: string): Promise<RunningApp> {
  const app = await startApp({ folders, args: [path], readySelector: null });
  await app.waitFor(() => document.querySelector('.qvn-editor') !== null);
  return app;
}

async function startWithShow(pkg: ShowPackage, name = 'e2e.tessary'): Promise<{ app: RunningApp; win: string; path: string; folders: AppFolders }> {
  const folders = userWithDocuments();
  const path = join(folders.documents, name);
  await writeShow(path, pkg);
  const app = await openWith(folders, path);
  const win = await prepareWindow(app);
  await app.waitFor(() => !document.querySelector('.qvn-busy'));
  return { app, win, path, folders };
}

describe('editor screens on the real program', () => {
  it('opens the demo show on SHOW INFO and switches through all five tabs', async () => {
    const app = await startApp({ readySelector: null });
    try {
      await app.waitFor(() => document.querySelector('.qvn-start') !== null);
      const win = await prepareWindow(app);
      // The start screen scales itself with CSS zoom; the WebDriver pointer allows for it.
      await clickOn(app, '.qvn-demo-key');
      await app.waitFor(() => document.querySelector('.qvn-editor') !== null && !document.querySelector('.qvn-busy'));
      expect(await app.run(() => document.querySelector('.qvn-editor')?.getAttribute('data-qvn-tab'))).toBe('show');
      expect(await app.run(() => document.querySelector('input.qvn-show-title') !== null)).toBe(true);
      for (const theme of ['dark', 'light']) {
        await shot(app, `editor-show-${theme}`);
        for (const [label, entity] of [['CUES', 'CUE'], ['PRESETS', 'PRESET'], ['GROUPS', 'GROUP'], ['FIXTURES', 'FIXTURE']] as const) {
          await press(app, win, label);
          expect(await app.waitFor((sel: string) => document.querySelector(sel) !== null, {}, inTable(entity))).toBe(true);
          expect(await tiles(app, entity)).toBeGreaterThan(0);
          if (entity === 'FIXTURE') {
            // The address under each channel is drawn whole, not cut at the foot.
            const cut = await app.run(() =>
              Array.from(document.querySelectorAll<HTMLElement>('.qvn-field[data-qvn-col="dmx"]'))
                .filter((e) => e.textContent !== '' && (e.scrollHeight > e.clientHeight || e.scrollWidth > e.clientWidth))
                .map((e) => e.textContent),
            );
            expect(cut).toEqual([]);
          }
          await shot(app, `editor-${label.toLowerCase()}-${theme}`);
        }
        await press(app, win, 'SHOW INFO');
        await app.waitFor(() => document.querySelector('input.qvn-show-title') !== null);
        if (theme === 'dark') await press(app, win, '☀');
      }
    } finally {
      await app.close();
    }
  });

  it('adds a fixture and types its CH and DMX, edits, searches, moves and deletes with the group question, then saves', async () => {
    const { app, win, path, folders } = await startWithShow(testShow());
    try {
      await press(app, win, 'FIXTURES');
      await app.waitFor((sel: string) => document.querySelector(sel), {}, inTable('FIXTURE'));
      await press(app, win, '+ ADD FIXTURE');
      await app.waitFor(() => document.activeElement?.getAttribute('data-qvn-col') === 'channel');
      await type(app, '20');
      await key(app, 'Tab');
      await app.waitFor(() => document.activeElement?.getAttribute('data-qvn-col') === 'dmx');
      await type(app, '2.5');
      // Enter on the last row stores the field and ends the edit.
      await key(app, 'Return');
      await atRest(app);
      await expectColumn(app, 'channel', '020', 5);
      await expectColumn(app, 'dmx', 'U02.A005', 5);

      // A typed cell: LOCATION of the second fixture.
      // Enter stores it and opens the next row's LOCATION with its picker a moment
      // later; Escape goes only once that edit is open, or it would find nothing to close.
      await click(app, win, field(1, 'position'));
      await cellEditing(app, 1, 'position');
      await type(app, 'Truss 3');
      await key(app, 'Return');
      await cellEditing(app, 2, 'position');
      await key(app, 'Escape');
      await atRest(app);
      await expectColumn(app, 'position', 'Truss 3', 1);

      // Search: two words, the count, then cleared.
      await click(app, win, 'input[placeholder="SEARCH…"]');
      await app.waitFor(() => document.activeElement?.classList.contains('qvn-search'));
      await type(app, 'truss 3');
      expect(await app.waitFor(() => document.querySelectorAll('.qvn-tile').length === 1)).toBe(true);
      expect(await app.run(() => document.body.textContent?.includes('1 / 6'))).toBe(true);
      await key(app, 'ctrl+a', 'BackSpace');
      expect(await app.waitFor(() => document.querySelectorAll('.qvn-tile').length === 6)).toBe(true);

      // Sort by CHANNEL: the view only, "2" before "10"; again turns it; IN ORDER brings the document order back.
      await press(app, win, 'SORT');
      await shot(app, 'editor-sort-menu-dark');
      await click(app, win, '[role="menuitem"]', 'CHANNEL');
      await expectColumn(app, 'channel', ['001', '002', '002', '003', '010', '020']);
      await press(app, win, 'CHANNEL ↑');
      await click(app, win, '[role="menuitem"]', 'CHANNEL↑');
      await expectColumn(app, 'channel', ['020', '010', '003', '002', '002', '001']);
      expect(await app.run(() => (Array.from(document.querySelectorAll('button')).find((b) => b.textContent === 'UP') as HTMLButtonElement).disabled)).toBe(true);
      await press(app, win, 'CHANNEL ↓');
      await click(app, win, '[role="menuitem"]', 'IN ORDER');
      await expectColumn(app, 'channel', ['001', '002', '003', '010', '002', '020']);

      // Move the new fixture up one place.
      await click(app, win, rowNumber(5));
      await selectedOnly(app, 5);
      await press(app, win, 'UP');
      await expectColumn(app, 'channel', '020', 4);

      // Delete the only member of FRONT: CANCEL keeps it, DELETE GROUPS removes fixture and group.
      await click(app, win, rowNumber(0));
      await selectedOnly(app, 0);
      await press(app, win, '✕ DELETE (1)');
      expect(await app.waitFor(() => document.body.textContent?.includes('FIXTURE IS IN A GROUP') || document.body.textContent?.includes('Fixture is in a group'))).toBe(true);
      await shot(app, 'editor-group-question-dark');
      await press(app, win, 'CANCEL');
      await atRest(app);
      expect(await tiles(app, 'FIXTURE', 6)).toBe(6);
      await click(app, win, rowNumber(0));
      await selectedOnly(app, 0);
      await press(app, win, '✕ DELETE (1)');
      await press(app, win, 'DELETE GROUPS');
      expect(await tiles(app, 'FIXTURE', 5)).toBe(5);
      expect(await app.run(() => Array.from(document.querySelectorAll('button')).some((b) => (b.textContent ?? '').trim() === 'GROUPS1'))).toBe(true);

      await key(app, 'ctrl+s');
      await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'));
      const saved = await readShow(path);
      expect(saved.fixtures.map((f) => [f.channel, f.dmx, f.position])).toEqual([
        ['0002', '1.002', 'Truss 3'],
        ['0003', '1.003', ''],
        ['0010', '1.010', ''],
        ['0020', '2.005', ''],
        ['0002', '', ''],
      ]);
      expect(saved.groups.map((g) => g.name)).toEqual(['BACK']);
    } finally {
      await app.close();
    }
    const again = await openWith(folders, path);
    try {
      const win = await prepareWindow(again);
      await press(again, win, 'FIXTURES');
      expect(await again.waitFor(async () => (await Promise.resolve(document.querySelectorAll('.qvn-tile').length)) === 5)).toBe(true);
      expect(await columnTexts(again, 'position')).toContain('Truss 3');
    } finally {
      await again.close();
      removeFolders(folders);
    }
  });

  it('drag-copies a GEL down the column; KEEP MINE on a clash; undo and redo', async () => {
    const { app, win, path, folders } = await startWithShow(testShow());
    try {
      await press(app, win, 'FIXTURES');
      await app.waitFor((sel: string) => document.querySelector(sel), {}, inTable('FIXTURE'));
      const from = await pointOf(app, win, '[data-qvn-row="0"][data-qvn-cell="gel"]');
      const to = await pointOf(app, win, '[data-qvn-row="1"][data-qvn-cell="gel"]');
      xdo(app, 'mousemove', '--sync', String(from.x), String(from.y));
      xdo(app, 'mousedown', '1');
      // Held until the tile lifts: moving sooner would be a scroll, not a drag.
      await app.waitFor(() => document.body.classList.contains('qvn-dragging'));
      for (let i = 1; i <= 10; i++) {
        xdo(app, 'mousemove', String(Math.round(from.x + ((to.x - from.x) * i) / 10)), String(Math.round(from.y + ((to.y - from.y) * i) / 10)));
        await sleep(40);
      }
      xdo(app, 'mouseup', '1');
      expect(await app.waitFor(() => document.querySelector('[data-qvn-tile="1"] .qvn-field[data-qvn-col="gel"]')?.textContent?.includes('L201'))).toBe(true);

      // f5 (ch 2, no address) takes f2's address: the clash question; KEEP MINE removes f2 and moves BACK's membership.
      // An empty address draws nothing to click: into CH, then Tab.
      await atRest(app);
      // The grid takes a click within 250 ms of a drag's release for the release's own; a hand moves on later.
      await sleep(400);
      await click(app, win, field(4, 'channel'));
      await cellEditing(app, 4, 'channel');
      await key(app, 'Tab');
      await cellEditing(app, 4, 'dmx');
      await type(app, '1.2');
      await key(app, 'Return');
      expect(await app.waitFor(() => document.body.textContent?.includes('CHANNEL AND ADDRESS ALREADY IN THE SHOW'))).toBe(true);
      await shot(app, 'editor-duplicate-dark');
      await press(app, win, 'KEEP MINE');
      // The clash was on the last row: no edit follows the answer.
      await atRest(app);
      expect(await tiles(app, 'FIXTURE', 4)).toBe(4);
      await expectColumn(app, 'dmx', ['U01.A001', 'U01.A003', 'U01.A010', 'U01.A002']);

      await key(app, 'ctrl+z');
      expect(await app.waitFor(async () => document.querySelectorAll('.qvn-tile').length === 5)).toBe(true);
      await key(app, 'ctrl+shift+z');
      expect(await app.waitFor(async () => document.querySelectorAll('.qvn-tile').length === 4)).toBe(true);
      await key(app, 'ctrl+s');
      await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'));
      const saved = await readShow(path);
      expect(saved.fixtures.map((f) => f.id)).toEqual(['f1', 'f3', 'f4', 'f5']);
      expect(saved.fixtures[1].gel).toBe('');
      expect(saved.groups.find((g) => g.id === 'g2')!.members).toEqual(['f5', 'f3', 'f4']);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('asks before editing a locked show: CANCEL, UNLOCK AND EDIT and SAVE AS COPY', async () => {
    const locked = testShow({ locked: true, revision: 3, revisionAt: '2026-01-05T10:00:00.000Z', modifiedBy: { user: '', device: 'BOOTH' } });
    const { app, win, path, folders } = await startWithShow(locked, 'locked.tessary');
    const editPosition = async (text: string) => {
      await click(app, win, field(2, 'position'));
      await app.waitFor(() => document.activeElement?.getAttribute('data-qvn-col') === 'position');
      await type(app, text);
      await key(app, 'Return');
      await app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent === 'THIS SHOW IS LOCKED');
    };
    /** After the answer the edit resumes in the field left, its picker open; Escape leaves it. */
    const resumesAndLeave = async () => {
      await cellEditing(app, 2, 'position');
      await key(app, 'Escape');
      await atRest(app);
    };
    try {
      await press(app, win, 'FIXTURES');
      await app.waitFor((sel: string) => document.querySelector(sel), {}, inTable('FIXTURE'));
      await editPosition('Boom');
      expect(await app.run(() => document.querySelector('.qvn-locked-line')?.textContent)).toBe('Released as UPDATE 3 · 05.01.2026 · BOOTH');
      // Nothing opened behind the question: no field, no picker.
      expect(await app.run(() => document.querySelector('.qvn-cell-editor, .qvn-picker-backdrop'))).toBeNull();
      await shot(app, 'editor-locked-dark');
      await click(app, win, '[data-qvn-choice="CANCEL"]');
      await resumesAndLeave();
      await expectColumn(app, 'position', 'LOCATION', 2);
      expect(await app.run(() => document.body.textContent?.includes('UNSAVED'))).toBe(false);

      await editPosition('Boom');
      await click(app, win, '[data-qvn-choice="UNLOCK AND EDIT"]');
      await resumesAndLeave();
      await expectColumn(app, 'position', 'Boom', 2);

      // Back to the locked show (one undo), then the copy.
      await key(app, 'ctrl+z');
      await app.waitFor(() => document.querySelectorAll('.qvn-field[data-qvn-col="position"]')[2]?.textContent !== 'Boom');
      await editPosition('Ladder');
      await click(app, win, '[data-qvn-choice="SAVE AS COPY"]');
      expect(await app.waitFor(() => document.body.textContent?.includes('E2E SHOW (COPY)') || document.body.textContent?.includes('E2E Show (copy)'))).toBe(true);
      expect(await app.run(() => document.body.textContent?.includes('NO UPDATE'))).toBe(true);
      await resumesAndLeave();
      await expectColumn(app, 'position', 'Ladder', 2);
      const onDisk = await readShow(path);
      expect(onDisk.meta.locked).toBe(true);
      expect(onDisk.fixtures[2].position).toBe('');
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  // Released, locked, and its channels stored unpadded ("1", "2"), as the channel picker writes them.
  const lockedUnpadded = () => {
    const base = testShow({ locked: true, revision: 3, revisionAt: '2026-01-05T10:00:00.000Z', modifiedBy: { user: '', device: 'BOOTH' } });
    return normalizePackage({ ...base, fixtures: base.fixtures.map((f) => ({ ...f, channel: String(Number(f.channel)) })) } as never);
  };
  const question = (app: RunningApp) => app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent === 'THIS SHOW IS LOCKED');
  /** Saves with Ctrl+S and reads the file back once the show is no longer unsaved. */
  const saveAndRead = async (app: RunningApp, path: string) => {
    await key(app, 'ctrl+s');
    await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'), { timeoutMs: 30000 });
    return readShow(path);
  };
  const pickerTitle = (app: RunningApp) => app.run(() => document.querySelector('.qvn-picker-card')?.textContent?.trim().split(/A−/)[0] ?? null);

  it('a locked show: the typed 7 is held, nothing opens behind the question, UNLOCK AND EDIT stores exactly it and the file holds nothing else', async () => {
    const { app, win, path, folders } = await startWithShow(lockedUnpadded(), 'held.tessary');
    try {
      const before = await readShow(path);
      await press(app, win, 'FIXTURES');
      await app.waitFor((sel: string) => document.querySelector(sel), {}, inTable('FIXTURE'));
      // Walking through a channel stored as "2" stores nothing, so nothing asks.
      await click(app, win, field(1, 'channel'));
      await cellEditing(app, 1, 'channel');
      await key(app, 'Return');
      await cellEditing(app, 2, 'channel');
      expect(await app.run(() => document.querySelector('.qvn-choice-head'))).toBeNull();
      await key(app, 'Escape');
      await atRest(app);

      await click(app, win, field(0, 'channel'));
      await cellEditing(app, 0, 'channel');
      await type(app, '7');
      await key(app, 'Return');
      await question(app);
      expect(await app.run(() => document.querySelector('.qvn-cell-editor, .qvn-picker-backdrop'))).toBeNull();
      // A second Enter reaches no field: the question stays, nothing else is held.
      await key(app, 'Return');
      await question(app);
      expect(await app.run(() => document.querySelector('.qvn-cell-editor, .qvn-picker-backdrop'))).toBeNull();
      for (const theme of ['dark', 'light']) {
        await shot(app, `editor-locked-held-${theme}`);
        // The theme key lies under the question's backdrop.
        if (theme === 'dark') await app.run(() => (document.querySelector('button[title="Switch to light"]') as HTMLButtonElement).click());
      }
      await app.run(() => (document.querySelector('button[title="Switch to dark"]') as HTMLButtonElement).click());

      await click(app, win, '[data-qvn-choice="UNLOCK AND EDIT"]');
      // The edit resumes in the field left, with the stored value.
      await cellEditing(app, 0, 'channel');
      expect(await app.run(() => (document.activeElement as HTMLInputElement).value)).toBe('0007');
      expect(await pickerTitle(app)).toBe('CH');
      await key(app, 'Escape');
      await atRest(app);
      await expectColumn(app, 'channel', ['007', '002', '003', '010', '002']);
      const saved = await saveAndRead(app, path);
      expect(saved.meta.locked).toBe(false);
      expect(saved.fixtures).toEqual(before.fixtures.map((f, i) => (i === 0 ? { ...f, channel: '0007' } : f)));
      expect([saved.groups, saved.presets, saved.cues, saved.show]).toEqual([before.groups, before.presets, before.cues, before.show]);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('a locked show: ADD waits for the question; after UNLOCK AND EDIT the new row is there and its CH picker is the one open', async () => {
    const { app, win, path, folders } = await startWithShow(lockedUnpadded(), 'add.tessary');
    try {
      const before = await readShow(path);
      await press(app, win, 'FIXTURES');
      await app.waitFor((sel: string) => document.querySelector(sel), {}, inTable('FIXTURE'));
      await click(app, win, rowNumber(0));
      await selectedOnly(app, 0);
      await press(app, win, '+ ADD FIXTURE');
      await question(app);
      expect(await app.run(() => document.querySelector('.qvn-cell-editor, .qvn-picker-backdrop'))).toBeNull();
      expect(await tiles(app, 'FIXTURE', 5)).toBe(5);
      await click(app, win, '[data-qvn-choice="UNLOCK AND EDIT"]');
      expect(await tiles(app, 'FIXTURE', 6)).toBe(6);
      await cellEditing(app, 1, 'channel');
      expect(await pickerTitle(app)).toBe('CH');
      expect(await app.run(() => (document.activeElement as HTMLInputElement).value)).toBe('');
      await selectedOnly(app, 1);
      await type(app, '20');
      await key(app, 'Return');
      // Enter goes on to the next row, which was row 2 before: walked through, it stays as it was.
      await cellEditing(app, 2, 'channel');
      await key(app, 'Escape');
      await atRest(app);
      const saved = await saveAndRead(app, path);
      expect(saved.fixtures).toHaveLength(6);
      expect(saved.fixtures[1]).toMatchObject({ channel: '0020', dmx: '', type: '' });
      expect(saved.fixtures.filter((_, i) => i !== 1)).toEqual(before.fixtures);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('unreadable DMX text is refused on the error line and the stored address stays; walking through CH and a 30-digit TIME store as typed', async () => {
    const plain = testShow();
    const show = normalizePackage({ ...plain, fixtures: plain.fixtures.map((f) => ({ ...f, channel: String(Number(f.channel)) })) } as never);
    const { app, win, path, folders } = await startWithShow(show, 'refuse.tessary');
    try {
      await press(app, win, 'FIXTURES');
      await app.waitFor((sel: string) => document.querySelector(sel), {}, inTable('FIXTURE'));
      // Walking through "1" changes nothing: no UNSAVED, nothing to undo.
      await click(app, win, field(0, 'channel'));
      await cellEditing(app, 0, 'channel');
      await key(app, 'Return');
      await cellEditing(app, 1, 'channel');
      await key(app, 'Escape');
      await atRest(app);
      const undoDisabled = () => app.run(() => [...document.querySelectorAll<HTMLButtonElement>('button')].find((b) => (b.textContent ?? '').trim() === 'UNDO')?.disabled);
      expect(await undoDisabled()).toBe(true);
      expect(await app.run(() => document.body.textContent?.includes('UNSAVED'))).toBe(false);

      await click(app, win, field(0, 'dmx'));
      await cellEditing(app, 0, 'dmx');
      await type(app, '1/1/1');
      await key(app, 'Return');
      expect(await app.waitFor(() => document.querySelector('.qvn-error-box')?.textContent ?? null)).toBe(
        '"1/1/1" is not a DMX address: write the universe and the address as 1.005, 1/5 or U1/A5. The stored address is kept.',
      );
      // The field stays, its text selected to be corrected.
      await cellEditing(app, 0, 'dmx');
      expect(await app.run(() => {
        const el = document.activeElement as HTMLInputElement;
        return [el.value, el.selectionStart, el.selectionEnd];
      })).toEqual(['1/1/1', 0, 5]);
      for (const theme of ['dark', 'light']) {
        await shot(app, `editor-dmx-refused-${theme}`);
        if (theme === 'dark') await app.run(() => (document.querySelector('button[title="Switch to light"]') as HTMLButtonElement).click());
      }
      await app.run(() => (document.querySelector('button[title="Switch to dark"]') as HTMLButtonElement).click());
      await key(app, 'Escape');
      await atRest(app);
      await expectColumn(app, 'dmx', 'U01.A001', 0);
      await click(app, win, '.qvn-error-box');
      await app.waitFor(() => document.querySelector('.qvn-error-box') === null);
      expect(await undoDisabled()).toBe(true);

      const digits = '123456789012345678901234567890';
      await press(app, win, 'CUES');
      await app.waitFor((sel: string) => document.querySelector(sel), {}, inTable('CUE'));
      await click(app, win, field(0, 'time'));
      await cellEditing(app, 0, 'time');
      await type(app, digits);
      await key(app, 'Return');
      await cellEditing(app, 1, 'time');
      await key(app, 'Escape');
      await atRest(app);
      const saved = await saveAndRead(app, path);
      expect(saved.fixtures[0].dmx).toBe('1.001');
      expect(saved.fixtures.map((f) => f.channel)).toEqual(['1', '2', '3', '10', '2']);
      expect(saved.cues.map((c) => c.time)).toEqual([digits, '3 d2']);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('opens a fixture from its group: Ctrl+click on a member chip selects it alone and scrolls it into view', async () => {
    const base = testShow();
    const many = Array.from({ length: 40 }, (_, i) => F(`m${i}`, String(100 + i).padStart(4, '0'), `2.${String(i + 1).padStart(3, '0')}`));
    const pkg = { ...base, fixtures: [...base.fixtures, ...many], groups: [...base.groups, { ...base.groups[0], id: 'g3', number: '3', name: 'FAR', members: ['m36'] }] };
    const { app, win, folders } = await startWithShow(normalizePackage(pkg as never));
    try {
      await press(app, win, 'GROUPS');
      await app.waitFor((sel: string) => document.querySelector(sel), {}, inTable('GROUP'));
      await shot(app, 'editor-groups-chips-dark');
      await click(app, win, '[data-qvn-tile="2"] .qvn-member-chip', '136', ['ctrl']);
      await app.waitFor(() => document.querySelector('.qvn-editor')?.getAttribute('data-qvn-tab') === 'fixtures');
      expect(await app.waitFor(() => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === '✕ DELETE (1)'))).toBe(true);
      const inView = () =>
        app.waitFor(() => {
          const tile = document.querySelector('[data-qvn-tile="41"]');
          const box = document.querySelector('.qvn-table-scroller');
          if (!tile || !box) return false;
          const t = tile.getBoundingClientRect();
          const b = box.getBoundingClientRect();
          return t.top >= b.top && t.bottom <= b.bottom;
        });
      expect(await inView()).toBe(true);
      // A plain click on a chip opens the group's members cell instead of the fixture.
      await press(app, win, 'GROUPS');
      await app.waitFor(() => document.querySelector('.qvn-editor')?.getAttribute('data-qvn-tab') === 'groups');
      await click(app, win, '[data-qvn-tile="2"] .qvn-member-chip', '136');
      await app.waitFor(() => document.querySelector('.qvn-cell-editor[data-qvn-col="members"], .qvn-picker-card') !== null);
      expect(await app.run(() => document.querySelector('.qvn-editor')?.getAttribute('data-qvn-tab'))).toBe('groups');
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('a long list under a search and a sort: a stored PURPOSE moves its row or takes it out of the view; one Ctrl+Z brings it back; the file holds the edits', async () => {
    // Every third fixture a wash: the search keeps 100 of 300, sorted by PURPOSE with numbers by value.
    const fixtures = Array.from({ length: 300 }, (_, i) => F(`p${i}`, String(i + 1).padStart(4, '0'), '', { purpose: `${i % 3 === 0 ? 'Wash' : 'Key'} ${i}` }));
    const { app, win, path, folders } = await startWithShow(normalizePackage({ show: { title: 'Long list' }, fixtures } as never));
    const counted = (text: string) => app.waitFor((t: string) => (document.querySelector('.qvn-search')?.parentElement?.textContent ?? '').includes(t), {}, text);
    const firstShown = async (want: string[]) => {
      await until(async () => JSON.stringify((await columnTexts(app, 'purpose')).slice(0, want.length)) === JSON.stringify(want), `the first rows to read ${want.join(', ')}`).catch(() => undefined);
      expect((await columnTexts(app, 'purpose')).slice(0, want.length)).toEqual(want);
    };
    /** Types the PURPOSE of the row (by its index in the list) and stores it with Enter, then closes the field Enter opened. */
    const storePurpose = async (row: number, text: string) => {
      await click(app, win, field(row, 'purpose'));
      await cellEditing(app, row, 'purpose');
      await key(app, 'ctrl+a');
      await type(app, text);
      await key(app, 'Return');
      await app.waitFor((r: string) => document.activeElement?.classList.contains('qvn-cell-editor') && document.activeElement.closest('[data-qvn-tile]')?.getAttribute('data-qvn-tile') !== r, {}, String(row));
      await key(app, 'Escape');
      await atRest(app);
    };
    try {
      await press(app, win, 'FIXTURES');
      await app.waitFor((sel: string) => document.querySelector(sel), {}, inTable('FIXTURE'));
      await press(app, win, 'SORT');
      await click(app, win, '[role="menuitem"]', 'PURPOSE');
      await firstShown(['Key 1', 'Key 2', 'Key 4']);
      await click(app, win, 'input[placeholder="SEARCH…"]');
      await type(app, 'wash');
      await counted('100 / 300');
      await firstShown(['Wash 0', 'Wash 3', 'Wash 6']);

      // Still a wash, sorted after the others now: the next wash leads.
      await storePurpose(0, 'Wash 999');
      await counted('100 / 300');
      await firstShown(['Wash 3', 'Wash 6', 'Wash 9']);
      // No wash any more: out of the search.
      await storePurpose(3, 'Key light');
      await counted('99 / 300');
      await firstShown(['Wash 6', 'Wash 9']);
      // One Ctrl+Z takes that one edit back, and the row into the view.
      await key(app, 'ctrl+z');
      await counted('100 / 300');
      await firstShown(['Wash 3', 'Wash 6']);
      await key(app, 'ctrl+shift+z');
      await counted('99 / 300');

      await key(app, 'ctrl+s');
      await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'));
      const saved = await readShow(path);
      expect(saved.fixtures.map((f) => f.purpose).filter((p, i) => p !== `${i % 3 === 0 ? 'Wash' : 'Key'} ${i}`)).toEqual(['Wash 999', 'Key light']);
      expect([saved.fixtures[0].purpose, saved.fixtures[3].purpose]).toEqual(['Wash 999', 'Key light']);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('grows the history popup, not the table, on Ctrl and "+"', async () => {
    const { app, win, folders } = await startWithShow(testShow());
    try {
      await press(app, win, 'FIXTURES');
      await press(app, win, 'HISTORY');
      const width = () => app.waitFor(() => document.querySelector('.qvn-popup-card')?.getBoundingClientRect().width ?? 0);
      const before = await width();
      await key(app, 'ctrl+plus');
      expect(await app.waitFor((w: number) => (document.querySelector('.qvn-popup-card')?.getBoundingClientRect().width ?? 0) > w, {}, before)).toBe(true);
      expect(await app.run(() => Array.from(document.querySelectorAll('button')).some((b) => b.textContent === '100%'))).toBe(true);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });
});
