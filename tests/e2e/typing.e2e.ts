// Typing down a column at a fast typist's pace, on the real window with the
// driver's real key events: 30 ms between keys and none after Enter or Tab,
// so each number begins while the last one is being stored. Every key must
// land in the field that is current once the key before it was handled; the
// window and the saved file are checked.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { channelText, cueTimeParts, formatChannel, formatDmxBadge, normalizeCueTime, normalizeDmx, normalizePackage, type ShowPackage } from '../../web/document';
import { blobPhotoSource, buildPackage, parsePackage } from '../../web/package';
import { howToRecipes } from '../../web/start/helpData';
import { removeFolders, startApp, type RunningApp } from './harness';
import { chord, clickOn, KEY, markTabKey, saveShot } from './input';
import { userWithDocuments } from './shows';

const ROWS = 6;
/** Shift held over Tab. */
const SHIFT_TAB = 'shift+tab';
const GAP_MS = 30;

function typingShow(): ShowPackage {
  return normalizePackage({
    meta: { showId: 'e2e-typing', created: '2026-01-05T10:00:00.000Z', modified: '2026-01-05T10:00:00.000Z', revisionAt: '2026-01-05T10:00:00.000Z' },
    show: { title: 'Typing' },
    fixtures: Array.from({ length: ROWS }, (_, i) => ({ id: `f${i}`, channel: String(i + 1), dmx: `1.00${i + 1}`, purpose: '' })),
    presets: [],
    groups: [],
    cues: Array.from({ length: ROWS }, (_, i) => ({ id: `c${i}`, number: String(11 + i), time: '9' })),
  } as never);
}

/**
 * The keys in one go through the driver: `GAP_MS` after every key but Enter,
 * Tab and Shift+Tab, after which the next key follows at once.
 */
async function typeFast(app: RunningApp, ...steps: string[]): Promise<void> {
  const actions: Record<string, unknown>[] = [];
  const press = (k: string) => actions.push({ type: 'keyDown', value: k }, { type: 'keyUp', value: k });
  for (const step of steps) {
    const keys = step === SHIFT_TAB || Object.values(KEY).includes(step as never) ? [step] : [...step];
    for (const k of keys) {
      if (k === SHIFT_TAB) {
        actions.push({ type: 'keyDown', value: KEY.shift });
        press(KEY.tab);
        actions.push({ type: 'keyUp', value: KEY.shift });
      } else press(k);
      if (k !== KEY.enter && k !== KEY.tab && k !== SHIFT_TAB) actions.push({ type: 'pause', duration: GAP_MS });
    }
  }
  await app.session.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  await app.session.command('DELETE', '/actions');
}

/** Each text followed by Enter. */
const down = (texts: string[]) => texts.flatMap((t) => [t, KEY.enter]);

const field = (row: number, col: string) => `.qvn-tile[data-qvn-tile="${row}"] .qvn-field[data-qvn-col="${col}"]`;

const columnTexts = (app: RunningApp, col: string): Promise<string[]> =>
  app.run((c: string) => Array.from(document.querySelectorAll(`.qvn-tile .qvn-field[data-qvn-col="${c}"]`)).map((e) => (e.textContent ?? '').trim()), col);

/** Where the in-cell editor stands ("row:col", with the keyboard in it), or null. */
const editing = (app: RunningApp): Promise<string | null> =>
  app.run(() => {
    const e = document.querySelector('.qvn-cell-editor');
    const tile = e?.closest('.qvn-tile');
    if (!e || !tile) return null;
    return `${tile.getAttribute('data-qvn-tile')}:${e.getAttribute('data-qvn-col')}${document.activeElement === e ? '' : ' (unfocused)'}`;
  });

/** Waits for the editor to stand there (null: no edit and no picker); a wrong place is left to the check after it. */
async function settle(app: RunningApp, at: string | null): Promise<void> {
  await app
    .waitFor(
      (want: string | null) => {
        const e = document.querySelector('.qvn-cell-editor');
        const tile = e?.closest('.qvn-tile');
        const now = e && tile ? `${tile.getAttribute('data-qvn-tile')}:${e.getAttribute('data-qvn-col')}` : null;
        if (want === null) return now === null && !document.querySelector('.qvn-picker-card');
        return now === want && document.activeElement === e;
      },
      { timeoutMs: 20000 },
      at,
    )
    .catch(() => undefined);
  expect(await editing(app)).toBe(at);
}

async function showTab(app: RunningApp, label: string): Promise<void> {
  // A test that failed may have left a field or a picker open over the tabs.
  for (let i = 0; i < 3 && (await app.run(() => document.querySelector('.qvn-cell-editor, .qvn-picker-card') !== null)); i++) {
    await typeFast(app, KEY.escape);
  }
  await clickOn(app, await markTabKey(app, label));
  await app.waitFor(() => document.querySelector('.qvn-tile') !== null);
}

async function saveAndRead(app: RunningApp, path: string): Promise<ShowPackage> {
  await chord(app, [KEY.control], 's');
  await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'));
  const bytes = readFileSync(path);
  return parsePackage(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength));
}

/** A TIME cell's text as the table draws the stored time. */
function timeShown(stored: string): string {
  const parts = cueTimeParts(stored);
  if (parts.length === 0) return '—';
  if (parts.length === 1 && parts[0].label === 'TIME') return parts[0].value;
  return parts.map((p) => p.label + p.value).join('');
}

// The help's cue-time examples, typed as the help writes them.
const HELP_TIMES = ['5', '5/10', '4 d1 Follow'];

describe('typing down a column at speed', () => {
  let app: RunningApp;
  let path: string;
  let folders: ReturnType<typeof userWithDocuments>;
  beforeAll(async () => {
    folders = userWithDocuments();
    path = join(folders.documents, 'typing.tessary');
    writeFileSync(path, (await buildPackage(typingShow(), { photoSource: blobPhotoSource })).data);
    app = await startApp({ folders, args: [path], readySelector: '.qvn-editor' });
    await app.waitFor(() => !document.querySelector('.qvn-busy'));
  });
  afterAll(async () => {
    await app?.close();
    if (folders) removeFolders(folders);
  });

  it('the help gives these cue-time examples', () => {
    const help = howToRecipes.flatMap((a) => a.items).find(([what]) => what === 'Cue time')?.[1] ?? '';
    for (const example of HELP_TIMES) expect(help).toContain(example);
  });

  const columns: {
    name: string;
    tab: string;
    col: string;
    typed: string[];
    shown: (typed: string) => string;
    stored: (pkg: ShowPackage) => string[];
    expected: (typed: string) => string;
  }[] = [
    {
      name: 'CH, with its picker open',
      tab: 'FIXTURES',
      col: 'channel',
      typed: ['751', '752', '753', '8082', '7002', '756'],
      shown: (s) => formatChannel(channelText(s)),
      stored: (p) => p.fixtures.map((f) => f.channel),
      expected: channelText,
    },
    {
      name: 'DMX, with its picker open',
      tab: 'FIXTURES',
      col: 'dmx',
      typed: ['6.30', '6.40', '6.50', '6.60', '6.70', '6.80'],
      shown: (s) => formatDmxBadge(normalizeDmx(s)),
      stored: (p) => p.fixtures.map((f) => f.dmx),
      expected: normalizeDmx,
    },
    {
      name: 'TIME, with its picker taking the keys',
      tab: 'CUES',
      col: 'time',
      typed: [...HELP_TIMES, '0:30', '3 Hang 2', '2.5'],
      shown: (s) => timeShown(normalizeCueTime(s)),
      stored: (p) => p.cues.map((c) => c.time),
      expected: normalizeCueTime,
    },
    {
      name: 'PURPOSE, a text field',
      tab: 'FIXTURES',
      col: 'purpose',
      typed: ['front key', 'back', 'wash 2', 'side', 'top', 'cross'],
      shown: (s) => s,
      stored: (p) => p.fixtures.map((f) => f.purpose),
      expected: (s) => s,
    },
  ];

  for (const c of columns) {
    it(`${c.name}: each value lands in its own row, on screen and in the file`, async () => {
      await showTab(app, c.tab);
      await clickOn(app, field(0, c.col));
      await settle(app, `0:${c.col}`);
      await typeFast(app, ...down(c.typed));
      // Enter on the last row stores it and ends the edit.
      await settle(app, null);
      expect(await columnTexts(app, c.col)).toEqual(c.typed.map(c.shown));
      expect(c.stored(await saveAndRead(app, path))).toEqual(c.typed.map(c.expected));
    });
  }

  it('Shift+Tab in a text field stores it and moves left, then Tab comes back', async () => {
    await showTab(app, 'FIXTURES');
    await clickOn(app, field(0, 'purpose'));
    await settle(app, '0:purpose');
    // A text area keeps its text; typing goes on at its end.
    await typeFast(app, ' x', SHIFT_TAB);
    await settle(app, '0:gobo');
    await typeFast(app, KEY.tab);
    await settle(app, '0:purpose');
    await typeFast(app, KEY.escape);
    await settle(app, null);
    expect((await columnTexts(app, 'purpose'))[0]).toBe('front key x');
    expect((await saveAndRead(app, path)).fixtures[0].purpose).toBe('front key x');
  });

  it('+ ADD CUE, 4, Tab, "4 d1 Follow", Tab: the picker takes the whole time and Tab stores it', async () => {
    await showTab(app, 'CUES');
    await clickOn(app, 'button', '+ ADD CUE');
    await settle(app, `${ROWS}:number`);
    await typeFast(app, '4', KEY.tab, '4 d1 Follow');
    await app.waitFor(() => document.querySelector('.qvn-picker-card [data-qvn-field="DELAY"]')?.textContent?.includes('1'), { timeoutMs: 20000 }).catch(() => undefined);
    const fields = await app.run(() => Array.from(document.querySelectorAll('.qvn-picker-card [data-qvn-field]')).map((e) => (e.textContent ?? '').trim()));
    expect(fields).toEqual(['TIME UP4', 'TIME DOWN—', 'DELAY1', 'FOLLOWFOLLOW']);
    // Nothing of the typed time reached the cell's own editor.
    expect(await app.run(() => (document.querySelector('.qvn-cell-editor') as HTMLInputElement | null)?.value ?? null)).toBe('');
    await saveShot(app, 'typing-time-follow-dark');
    await typeFast(app, KEY.tab);
    await settle(app, `${ROWS}:action`);
    expect((await columnTexts(app, 'time'))[ROWS]).toBe(timeShown('4 d1 Follow'));
    await typeFast(app, KEY.escape);
    await settle(app, null);
    const saved = await saveAndRead(app, path);
    expect([saved.cues[ROWS].number, saved.cues[ROWS].time]).toEqual(['4', '4 d1 Follow']);
  });

  it('Tab and Shift+Tab in TIME store the typed time as Enter does, and move on', async () => {
    await showTab(app, 'CUES');
    // Over the times the column test stored: 5, 5/10, 4 d1 Follow, 0:30, 3 Hang 2, 2.5.
    const cases: { row: number; keys: string[]; at: string; time: string }[] = [
      { row: 0, keys: ['3', KEY.tab], at: '0:action', time: '3' },
      { row: 3, keys: ['0:45', KEY.tab], at: '3:action', time: '0:45' },
      { row: 5, keys: ['7', SHIFT_TAB], at: '5:number', time: '7' },
      { row: 1, keys: ['1/2 d3', SHIFT_TAB], at: '1:number', time: '1/2 d3' },
    ];
    for (const k of cases) {
      await clickOn(app, field(k.row, 'time'));
      await settle(app, `${k.row}:time`);
      // The next field gets the keys that follow at once.
      await typeFast(app, ...k.keys, 'x');
      await settle(app, k.at);
      expect(await app.run(() => (document.querySelector('.qvn-cell-editor') as HTMLInputElement | null)?.value ?? null)).toBe('x');
      await typeFast(app, KEY.escape);
      await settle(app, null);
      expect((await columnTexts(app, 'time'))[k.row]).toBe(timeShown(k.time));
    }
    const saved = await saveAndRead(app, path);
    expect(cases.map((k) => saved.cues[k.row].time)).toEqual(cases.map((k) => k.time));
    // Escape left the fields the moves opened as they were.
    expect(cases.map((k) => [saved.cues[k.row].number, saved.cues[k.row].action])).toEqual(cases.map((k) => [String(11 + k.row), '']));
  });
});
