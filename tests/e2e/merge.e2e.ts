// The merge and import review on the real program: a console export picked in
// the GTK dialog and reviewed pair by pair, another copy of the show merged
// section by section, and an import into a locked show; checked on the window
// and in the saved file.
import { copyFileSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { formatChannel, formatDmxBadge, normalizePackage, type ShowPackage } from '../../web/document';
import { blobPhotoSource, buildPackage, parsePackage } from '../../web/package';
import { foreignZip } from '../../web/package/testing/samples';
import { REPO_ROOT, removeFolders, startApp, type AppFolders, type RunningApp } from './harness';
import { clickOn, saveShot, typeKeys, xKey } from './input';
import { userWithDocuments } from './shows';
import { answerFileDialog, prepareWindow, xdo } from './xwindow';

const DEMO = join(REPO_ROOT, 'assets', 'demo', 'Waiting_For_The_Focus_Call.tessary');
const FIXTURES = join(REPO_ROOT, 'web/import/readers/fixtures');
const SHOTS = process.env.QVN_SCREENSHOT_DIR;

// Three fixtures change (GEL; the channels written as the console writes them),
// two more differ only by their label, two are new, and two presets are new.
const EOS_CHANGES = `START_TARGETS
TARGET_TYPE,TARGET_TYPE_AS_TEXT,TARGET_LIST_NUMBER,TARGET_ID,TARGET_DCID,PART_NUMBER,LABEL,TIME_DATA,UP_DELAY,DOWN_TIME,DOWN_DELAY,FOLLOW,HANG,CUE_NOTES,EXTERNAL_LINKS
4,Preset,,21,,,Console wash,,,,,,,,
4,Preset,,22,,,Console spot,,,,,,,,
END_TARGETS
START_CHANNELS
CHANNEL,PART_NUMBER,ADDRESS,LABEL,GEL
0001,1,1,Console SL,R33
0002,1,2,Console C,R33
0003,1,3,Console SR,R33
0004,1,4,Console bench,L152
0005,1,5,Console top,L711
0021,1,101,New one,
0022,1,102,New two,
END_CHANNELS
`;

// Two fixtures whose only change is their label: the name, which has no column in the table.
const EOS_NAMES_ONLY = `START_CHANNELS
CHANNEL,PART_NUMBER,ADDRESS,LABEL,GEL
0004,1,4,Console bench,L152
0005,1,5,Console top,L711
END_CHANNELS
`;

// Only new rows: no change to review, the main key imports at once.
const EOS_NEW_ONLY = `START_CHANNELS
CHANNEL,PART_NUMBER,ADDRESS,LABEL,GEL
0031,1,201,New one,
0032,1,202,New two,
END_CHANNELS
`;

// A rig of 13 fixtures on channels 1 to 12 and 4012, the last two on universe 8.
const RIG = [
  ...Array.from({ length: 12 }, (_, i) => ({ channel: String(i + 1).padStart(4, '0'), dmx: `1.${String(i + 1).padStart(3, '0')}`, gel: 'L201', name: `Unit ${i + 1}` })),
  { channel: '4012', dmx: '8.012', gel: 'L201', name: 'Balcony rail' },
];
// The console no longer has channels 8 and 4012, changes the gel of 1 and 2 and has three new ones.
const EOS_DROPPED = [
  'START_CHANNELS',
  'CHANNEL,PART_NUMBER,ADDRESS,LABEL,GEL',
  ...RIG.filter((f) => f.channel !== '0008' && f.channel !== '4012').map((f, i) => `${Number(f.channel)},1,${Number(f.channel)},${f.name},${i < 2 ? 'R33' : 'L201'}`),
  '21,1,21,New one,',
  '22,1,22,New two,',
  '23,1,23,New three,',
  'END_CHANNELS',
  '',
].join('\r\n');

/** A CSV text as a spreadsheet saves it again: every cell in quotes. */
const spreadsheetSaved = (csv: string) =>
  csv
    .split('\r\n')
    .map((line) => (line === '' ? line : line.split(',').map((c) => `"${c}"`).join(',')))
    .join('\r\n');

// Three fixtures whose console fixture ids (101…) differ from their channels (11…).
const MA2_PATCH = `<?xml version="1.0" encoding="utf-8"?>
<MA xmlns="http://schemas.malighting.de/grandma2/xml/MA" major_vers="3" minor_vers="9" stream_vers="60">
  <Info datetime="2024-03-01T19:30:00" showfile="ma show" />
  <Layer index="0" name="Pipe 1">
    <Fixture index="0" name="Wash 1" fixture_id="101" channel_id="11"><FixtureType name="2 Generic PAR"/><Subfixture index="0"><Patch><Address>1</Address></Patch></Subfixture></Fixture>
    <Fixture index="1" name="Wash 2" fixture_id="102" channel_id="12"><FixtureType name="2 Generic PAR"/><Subfixture index="0"><Patch><Address>2</Address></Patch></Subfixture></Fixture>
    <Fixture index="2" name="Wash 3" fixture_id="103" channel_id="13"><FixtureType name="2 Generic PAR"/><Subfixture index="0"><Patch><Address>3</Address></Patch></Subfixture></Fixture>
  </Layer>
</MA>
`;

// One group by fixture id, one by channel.
const MA2_GROUPS = `<?xml version="1.0" encoding="utf-8"?>
<MA xmlns="http://schemas.malighting.de/grandma2/xml/MA" major_vers="3" minor_vers="9" stream_vers="60">
  <Info datetime="2024-03-01T19:30:00" showfile="ma show" />
  <Group index="1" name="Front"><Subfixtures><Subfixture fix_id="101" /><Subfixture fix_id="103" /></Subfixtures></Group>
  <Group index="2" name="Back"><Subfixtures><Subfixture cha_id="12" /></Subfixtures></Group>
</MA>
`;

// A patch as the console writes it: universe/address after a blank, a fixture of two parts whose
// first address stands before "<", an absolute address, an address past every universe, none.
const EOS_REAL_PATCH = [
  'START_TARGETS',
  'TARGET_TYPE,TARGET_TYPE_AS_TEXT,TARGET_LIST_NUMBER,TARGET_ID,TARGET_DCID,PART_NUMBER,LABEL,TIME_DATA,UP_DELAY,DOWN_TIME,DOWN_DELAY,FOLLOW,HANG,CUE_NOTES,EXTERNAL_LINKS',
  '1,Cue_List,,1,,,Patch check,,,,,,,,',
  'END_TARGETS',
  'START_CHANNELS',
  'CHANNEL,PART_NUMBER,ADDRESS,MANUFACTURER,FIXTURE_TYPE,LABEL',
  '1,1, 1/276,ETC,Source_Four,FOH 1',
  '2,1, 1/1,ETC,Source_Four,FOH 2',
  '3,1, 4/249<290,Martin,MAC_Aura,Mover A',
  '3,2, 4/300,Martin,MAC_Aura,Mover A',
  '4,1, 4/1<42,Martin,MAC_Aura,Mover B',
  '5,1,513,Generic,PAR_64,Side',
  '6,1,99999999999999999999999,Generic,PAR_64,Broken',
  '7,1,,Generic,PAR_64,Unpatched',
  'END_CHANNELS',
  '',
].join('\r\n');

/** An Eos patch whose CHANNELS section has this many columns of its own beside the usual ones, every cell filled. */
function wideEosPatch(extra: number): string {
  const names = Array.from({ length: extra }, (_, i) => `COL_${i}`);
  const row = (c: number) => [c, `${c}`, `Unit ${c}`, 'Profile', ...names.map((n) => `${n} of ${c}`)].join(',');
  return ['START_CHANNELS', ['CHANNEL', 'ADDRESS', 'LABEL', 'TEXT1', ...names].join(','), row(1), row(2), row(3), 'END_CHANNELS', ''].join('\r\n');
}

async function readShow(path: string): Promise<ShowPackage> {
  const bytes = readFileSync(path);
  return parsePackage(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength), { warn: () => undefined });
}

async function writeShow(path: string, pkg: ShowPackage): Promise<void> {
  writeFileSync(path, (await buildPackage(pkg, { photoSource: blobPhotoSource })).data);
}

// The shared shot helper: it falls back to the X server's picture when the driver's snapshot stalls.
const shot = saveShot;

/** Dark, then light, then back to dark: the bottom bar's theme key. */
async function shotsInBothThemes(app: RunningApp, name: string): Promise<void> {
  if (!SHOTS) return;
  await shot(app, `${name}-dark`);
  await app.run(() => (document.querySelector('button[title="Switch to light"]') as HTMLButtonElement).click());
  await shot(app, `${name}-light`);
  await app.run(() => (document.querySelector('button[title="Switch to dark"]') as HTMLButtonElement).click());
}

/** A saved show with no rows, to import into. */
async function writeEmptyShow(path: string, title: string): Promise<void> {
  await writeShow(path, normalizePackage({ show: { title }, fixtures: [], presets: [], cues: [] } as never));
}

/**
 * Records, in the page, the longest gap between two painted frames while the window has the
 * keyboard (a system file dialog in front of it stops its frames); `stopGaps` gives it.
 */
const watchGaps = (app: RunningApp) =>
  app.run(() => {
    const w = window as unknown as { __gaps: { longest: number; on: boolean } };
    const gaps = { longest: 0, on: true };
    w.__gaps = gaps;
    let last = performance.now();
    let focused = document.hasFocus();
    const tick = (now: number) => {
      const has = document.hasFocus();
      if (has && focused) gaps.longest = Math.max(gaps.longest, now - last);
      last = now;
      focused = has;
      if (gaps.on) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
const stopGaps = (app: RunningApp) =>
  app.run(() => {
    const gaps = (window as unknown as { __gaps: { longest: number; on: boolean } }).__gaps;
    gaps.on = false;
    return gaps.longest;
  });

async function startWith(path: string, folders: AppFolders): Promise<RunningApp> {
  // The demo's photos take a while to read on a busy machine: the root first, then the editor.
  const app = await startApp({ folders, args: [path], windowManager: true });
  await prepareWindow(app);
  await app.waitFor(() => document.querySelector('.qvn-editor') !== null && !document.querySelector('.qvn-busy'));
  return app;
}

/** A key of the editor's bars or dialogs by its text (the tabs carry their count after the label). */
async function press(app: RunningApp, label: string, scope = 'body'): Promise<void> {
  await app.waitFor(
    (l: string, s: string) => {
      const keys = [...document.querySelectorAll<HTMLButtonElement>(`${s} button`)].filter((b) => !b.disabled);
      const b = keys.find((k) => (k.textContent ?? '').trim() === l) ?? keys.find((k) => new RegExp(`^${l.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\d+$`).test((k.textContent ?? '').trim()));
      document.querySelectorAll('[data-e2e-target]').forEach((e) => e.removeAttribute('data-e2e-target'));
      if (!b) return false;
      b.setAttribute('data-e2e-target', '');
      return true;
    },
    {},
    label,
    scope,
  );
  await clickOn(app, '[data-e2e-target]');
}

const tabCount = (app: RunningApp, label: string) =>
  app.run((l: string) => {
    const b = [...document.querySelectorAll('button')].find((k) => new RegExp(`^${l}\\d+$`).test((k.textContent ?? '').trim()));
    return b ? (b.textContent ?? '').trim().slice(l.length) : null;
  }, label);

const pairRows = (app: RunningApp) =>
  app.run(() => [...document.querySelectorAll('.qvn-pair-row')].map((r) => `${r.getAttribute('data-mark')}:${r.getAttribute('data-chosen')}`));

const fieldText = (app: RunningApp, row: number, col: string) =>
  app.run((r: number, c: string) => document.querySelector(`[data-qvn-tile="${r}"] .qvn-field[data-qvn-col="${c}"]`)?.textContent ?? null, row, col);

async function pickImportFile(app: RunningApp, csv: string): Promise<void> {
  await press(app, 'IMPORT', '.qvn-top-bar');
  await clickOn(app, '.qvn-console-choice', 'ETC Eosone CSV file with everything');
  await press(app, 'CHOOSE FILE…');
  await answerFileDialog(app, 'Open File', csv);
  await app.waitFor(() => document.querySelector('.qvn-import-found'));
}

/** Ctrl+S, then the show as the file now holds it. */
async function saveAndRead(app: RunningApp, path: string): Promise<ShowPackage> {
  xdo(app, 'key', 'ctrl+s');
  await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'), { timeoutMs: 30000 });
  return readShow(path);
}

/** The dialog's main key IMPORT, then CLOSE on IMPORT DONE. */
async function importAndClose(app: RunningApp): Promise<void> {
  await press(app, 'IMPORT', '.qvn-import-card');
  await press(app, 'CLOSE', '.qvn-import-card');
  await app.waitFor(() => document.querySelector('.qvn-import-card') === null);
}

const mainKeyText = (app: RunningApp) =>
  app.run(() => [...document.querySelectorAll('.qvn-import-card button')].map((b) => (b.textContent ?? '').trim()).find((t) => /^(IMPORT|REVIEW \d+ CHANGES?…)$/.test(t)) ?? null);

/** A tile of the section chooser by its caption. */
async function pressTile(app: RunningApp, label: string): Promise<void> {
  await app.waitFor(
    (l: string) => {
      document.querySelectorAll('[data-e2e-target]').forEach((e) => e.removeAttribute('data-e2e-target'));
      const tile = [...document.querySelectorAll<HTMLButtonElement>('.qvn-merge-chooser .qvn-summary-tile')].find((b) => !b.disabled && (b.textContent ?? '').startsWith(l));
      tile?.setAttribute('data-e2e-target', '');
      return tile !== undefined;
    },
    {},
    label,
  );
  await clickOn(app, '[data-e2e-target]');
}

const importTile = (app: RunningApp, label: string) =>
  app.run(
    (l: string) =>
      [...document.querySelectorAll('.qvn-import-card .qvn-summary-tile')].map((t) => (t.textContent ?? '').replace(/\s+/g, ' ').trim()).find((t) => t.startsWith(l)) ?? null,
    label,
  );

describe('merge and import review on the real program', () => {
  it('an Eos export: the mapping drives the figures, the review lands the presets and asks about three fixtures; two undos restore the demo', async () => {
    const folders = userWithDocuments();
    const show = join(folders.documents, 'Demo.tessary');
    copyFileSync(DEMO, show);
    const stick = join(folders.home, 'stick');
    mkdirSync(stick, { recursive: true });
    const csv = join(stick, 'focus call eos.csv');
    writeFileSync(csv, EOS_CHANGES);
    const app = await startWith(show, folders);
    try {
      await pickImportFile(app, csv);
      expect(await mainKeyText(app)).toBe('REVIEW 5 CHANGES…');
      await shotsInBothThemes(app, 'import-eos-mapping');
      // NAME to "— not imported —" in the select's own menu: the labels no longer change two fixtures.
      await app.run(() => document.querySelector('select[aria-label="NAME"]')!.scrollIntoView({ block: 'center' }));
      // The keys go to the select once the click has given it the keyboard.
      await clickOn(app, 'select[aria-label="NAME"]');
      await app.waitFor(() => document.activeElement?.matches('select[aria-label="NAME"]'));
      await xKey(app, 'Home', 'Return');
      expect(await app.waitFor(() => (document.querySelector('select[aria-label="NAME"]') as HTMLSelectElement).value === '')).toBe(true);
      expect(await app.waitFor(() => [...document.querySelectorAll('.qvn-import-card button')].some((b) => b.textContent === 'REVIEW 3 CHANGES…'))).toBe(true);
      expect(await importTile(app, 'FIXTURES')).toContain('3CHANGED FIXTURES');

      await press(app, 'REVIEW 3 CHANGES…');
      await app.waitFor(() => document.querySelector('.qvn-import-card') === null && document.querySelector('.qvn-merge-bar') !== null);
      expect(await app.run(() => document.querySelector('.qvn-editor')?.getAttribute('data-qvn-tab'))).toBe('fixtures');
      expect(await tabCount(app, 'PRESETS')).toBe('22');
      expect(await pairRows(app)).toEqual(['MINE:false', 'CONSOLE:true', 'MINE:false', 'CONSOLE:true', 'MINE:false', 'CONSOLE:true']);
      expect(await app.run(() => [...document.querySelectorAll('.qvn-pair-key')].map((k) => k.textContent))).toHaveLength(3);
      await shotsInBothThemes(app, 'review-console-fixtures');

      // SECTION… shows the chooser over the section; its FIXTURES tile goes back to it.
      await press(app, 'SECTION…', '.qvn-merge-bar');
      await app.waitFor(() => document.querySelector('.qvn-merge-chooser'));
      await shotsInBothThemes(app, 'chooser-console');
      await clickOn(app, '.qvn-merge-chooser .qvn-summary-tile');
      await app.waitFor(() => document.querySelector('.qvn-merge-chooser') === null && document.querySelector('.qvn-merge-bar') !== null);

      await clickOn(app, '.qvn-pair:nth-child(2) .qvn-pair-row[data-mark="MINE"]');
      expect(await pairRows(app)).toEqual(['MINE:false', 'CONSOLE:true', 'MINE:true', 'CONSOLE:false', 'MINE:false', 'CONSOLE:true']);
      await press(app, 'APPLY', '.qvn-merge-bar');
      await app.waitFor(() => document.querySelector('.qvn-merge-bar') === null && document.querySelector('.qvn-merge-chooser') === null);
      expect(await tabCount(app, 'FIXTURES')).toBe('22');
      const gels = await Promise.all([0, 1, 2].map((r) => fieldText(app, r, 'gel')));
      // The gel cell names the maker: ROSCO 33 from the console, LEE 201 kept on the second.
      expect(gels.map((g) => /^(ROSCO|LEE).*?(\d+)/.exec(g ?? '')?.slice(1).join(' '))).toEqual(['ROSCO 33', 'LEE 201', 'ROSCO 33']);
      expect(await fieldText(app, 0, 'channel')).not.toContain('0001');

      // Each undo once the page has had the one before.
      await xKey(app, 'ctrl+z');
      await xKey(app, 'ctrl+z');
      expect(await app.waitFor(() => /^PRESETS20$/.test([...document.querySelectorAll('button')].map((b) => (b.textContent ?? '').trim()).find((t) => t.startsWith('PRESETS')) ?? ''))).toBe(true);
      expect(await tabCount(app, 'FIXTURES')).toBe('20');
      expect(await tabCount(app, 'PRESETS')).toBe('20');
      expect((await fieldText(app, 0, 'gel')) ?? '').toMatch(/^LEE.*201/);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });
  it('a re-import that changes only names: each pair shows NAME with both values, the only outlined part; APPLY takes them', async () => {
    const folders = userWithDocuments();
    const show = join(folders.documents, 'Demo.tessary');
    copyFileSync(DEMO, show);
    const csv = join(folders.home, 'names.csv');
    writeFileSync(csv, EOS_NAMES_ONLY);
    const demo = await readShow(show);
    const app = await startWith(show, folders);
    try {
      await pickImportFile(app, csv);
      expect(await mainKeyText(app)).toBe('REVIEW 2 CHANGES…');
      await press(app, 'REVIEW 2 CHANGES…');
      await app.waitFor(() => document.querySelector('.qvn-import-card') === null && document.querySelectorAll('.qvn-pair').length === 2);
      const shown = await app.run(() =>
        [...document.querySelectorAll('.qvn-pair-row')].map((r) => ({
          mark: r.getAttribute('data-mark'),
          fields: [...r.querySelectorAll('.qvn-pair-field')].map((f) => (f.textContent ?? '').replace(/\s+/g, ' ').trim()),
          outlined: [...r.querySelectorAll('[data-changed="true"]')].map((c) => c.getAttribute('data-qvn-cell') ?? c.className),
        })),
      );
      expect(shown).toEqual([
        { mark: 'MINE', fields: [`NAME${demo.fixtures[3]!.name}`], outlined: ['qvn-pair-unshown'] },
        { mark: 'CONSOLE', fields: ['NAMEConsole bench'], outlined: ['qvn-pair-unshown'] },
        { mark: 'MINE', fields: [`NAME${demo.fixtures[4]!.name}`], outlined: ['qvn-pair-unshown'] },
        { mark: 'CONSOLE', fields: ['NAMEConsole top'], outlined: ['qvn-pair-unshown'] },
      ]);
      // The line sits inside its tile, under the cells, and is drawn whole.
      expect(
        await app.run(() =>
          [...document.querySelectorAll('.qvn-pair-unshown')].every((u) => {
            const row = u.closest('.qvn-pair-row')!.getBoundingClientRect();
            const cell = u.closest('.qvn-pair-row')!.querySelector('[data-qvn-cell]')!.getBoundingClientRect();
            const box = u.getBoundingClientRect();
            return box.top >= cell.bottom && box.bottom <= row.bottom && box.height > 10;
          }),
        ),
      ).toBe(true);
      await shotsInBothThemes(app, 'review-names-only');
      await clickOn(app, '.qvn-pair:nth-child(2) .qvn-pair-row[data-mark="MINE"]');
      await press(app, 'APPLY', '.qvn-merge-bar');
      await app.waitFor(() => document.querySelector('.qvn-merge-bar') === null && document.querySelector('.qvn-merge-chooser') === null);
      xdo(app, 'key', 'ctrl+s');
      await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'), { timeoutMs: 30000 });
      const saved = await readShow(show);
      expect(saved.fixtures.slice(3, 5).map((f) => f.name)).toEqual(['Console bench', demo.fixtures[4]!.name]);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });
  it('a locked show: CANCEL on the question imports nothing and the dialog says so; UNLOCK AND EDIT lands the import', async () => {
    const folders = userWithDocuments();
    const show = join(folders.documents, 'Locked.tessary');
    const demo = await readShow(DEMO);
    await writeShow(show, { ...demo, meta: { ...demo.meta, locked: true, revision: 2, revisionAt: demo.meta.modified } });
    const csv = join(folders.home, 'new rows.csv');
    writeFileSync(csv, EOS_NEW_ONLY);
    const app = await startWith(show, folders);
    try {
      await pickImportFile(app, csv);
      expect(await mainKeyText(app)).toBe('IMPORT');
      await press(app, 'IMPORT', '.qvn-import-card');
      await app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent === 'THIS SHOW IS LOCKED');
      await clickOn(app, '[data-qvn-choice="CANCEL"]');
      expect(await app.waitFor(() => document.querySelector('.qvn-import-error')?.textContent ?? null)).toBe('Nothing was imported — the show stays locked.');
      expect(await app.run(() => document.body.textContent?.includes('IMPORT DONE'))).toBe(false);
      expect(await tabCount(app, 'FIXTURES')).toBe('20');
      await shotsInBothThemes(app, 'import-locked-cancelled');

      await press(app, 'IMPORT', '.qvn-import-card');
      await app.waitFor(() => document.querySelector('.qvn-choice-head')?.textContent === 'THIS SHOW IS LOCKED');
      await clickOn(app, '[data-qvn-choice="UNLOCK AND EDIT"]');
      expect(await app.waitFor(() => document.body.textContent?.includes('IMPORT DONE'))).toBe(true);
      expect(await app.run(() => document.querySelector('.qvn-import-error'))).toBeNull();
      expect(await tabCount(app, 'FIXTURES')).toBe('22');
      await press(app, 'CLOSE', '.qvn-import-card');
      xdo(app, 'key', 'ctrl+s');
      await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'));
      const saved = await readShow(show);
      expect(saved.meta.locked).toBe(false);
      expect(saved.fixtures.map((f) => f.channel).slice(-2)).toEqual(['0031', '0032']);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });
  it('another copy of the show: MERGE, some THEIRS in FIXTURES, APPLY, the new cue, FINISH, SAVE; the file keeps my ids and my groups on them', async () => {
    const folders = userWithDocuments();
    const show = join(folders.documents, 'Demo.tessary');
    copyFileSync(DEMO, show);
    const other = join(folders.home, 'stick', 'Their copy.tessary');
    mkdirSync(join(folders.home, 'stick'), { recursive: true });
    let app = await startWith(show, folders);
    let mine: ShowPackage;
    try {
      // Saved here first, then edited elsewhere: other ids, two fixtures changed, a new cue, a group renamed.
      await press(app, 'SAVE', '.qvn-top-bar');
      await app.waitFor(() => !document.querySelector('.qvn-busy'));
      mine = await readShow(show);
      const theirId = (id: string) => id.replace('fx_demo_', 'fx_their_');
      await writeShow(other, {
        ...mine,
        fixtures: mine.fixtures.map((f, i) => ({ ...f, id: theirId(f.id), ...(i === 0 ? { type: 'PROFILE 36° 750w' } : i === 1 ? { name: 'Their centre' } : {}) })),
        cues: [...mine.cues, { ...mine.cues[0]!, id: 'cue_their', number: '99', action: 'Their new cue' }],
        groups: mine.groups.map((g, i) => ({ ...g, members: g.members.map(theirId), ...(i === 0 ? { name: 'Their front' } : {}) })),
      });

      await press(app, 'MERGE', '.qvn-top-bar');
      await answerFileDialog(app, 'Open File', other);
      await app.waitFor(() => document.querySelector('.qvn-merge-chooser'));
      expect(await app.run(() => document.querySelectorAll('.qvn-merge-chooser .qvn-summary-tile').length)).toBe(4);
      await shotsInBothThemes(app, 'chooser-document');
      await pressTile(app, 'FIXTURES');
      await app.waitFor((n: number) => document.querySelector('.qvn-merge-bar') && document.querySelectorAll('.qvn-pair').length === n, {}, mine.fixtures.length);
      // A pair heads with the channel and the address as the fixture table writes them.
      expect(await app.run(() => (document.querySelector('.qvn-pair:nth-child(1) .qvn-pair-key')?.textContent ?? '').trim())).toBe(
        ['CHANNEL', formatChannel(mine.fixtures[0]!.channel), formatDmxBadge(mine.fixtures[0]!.dmx)].filter((p) => p !== '').join(' '),
      );
      await clickOn(app, '.qvn-pair:nth-child(1) .qvn-pair-row[data-mark="THEIRS"]');
      expect((await pairRows(app)).slice(0, 4)).toEqual(['MINE:false', 'THEIRS:true', 'MINE:true', 'THEIRS:false']);
      await shotsInBothThemes(app, 'review-document-fixtures');
      await press(app, 'APPLY', '.qvn-merge-bar');
      await app.waitFor(() => document.querySelector('.qvn-merge-chooser'));
      await pressTile(app, 'CUES');
      await app.waitFor(() => document.querySelector('.qvn-editor')?.getAttribute('data-qvn-tab') === 'cues' && document.querySelector('.qvn-merge-bar'));
      await press(app, 'APPLY', '.qvn-merge-bar');
      await app.waitFor(() => document.querySelector('.qvn-merge-chooser'));
      await press(app, 'FINISH', '.qvn-merge-chooser');
      await app.waitFor(() => !document.querySelector('.qvn-merge-chooser') && !document.querySelector('.qvn-merge-bar'));
      xdo(app, 'key', 'ctrl+s');
      await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'));
    } finally {
      await app.close();
    }
    try {
      const saved = await readShow(show);
      expect(saved.fixtures.map((f) => f.id)).toEqual(mine.fixtures.map((f) => f.id));
      expect([saved.fixtures[0]!.type, saved.fixtures[1]!.name]).toEqual(['PROFILE 36° 750w', mine.fixtures[1]!.name]);
      expect(saved.cues.map((c) => c.number)).toEqual([...mine.cues.map((c) => c.number), '99']);
      expect(saved.cues.at(-1)!.id).not.toBe(mine.cues[0]!.id);
      // Groups were not merged: mine, on my fixtures.
      expect(saved.groups.map((g) => [g.name, g.members])).toEqual(mine.groups.map((g) => [g.name, g.members]));
      app = await startWith(show, folders);
      await press(app, 'FIXTURES');
      expect(await app.waitFor(() => document.querySelector('[data-qvn-tile="0"] .qvn-field[data-qvn-col="type"]')?.textContent?.includes('36°'))).toBe(true);
      await app.close();
    } finally {
      removeFolders(folders);
    }
  });
  it('grandMA2 from the start screen: the patch makes a show, its groups file binds by fixture id and channel; into a show without fixtures it is blocked', async () => {
    const folders = userWithDocuments();
    const stick = join(folders.home, 'stick');
    mkdirSync(stick, { recursive: true });
    const patch = join(stick, 'patch.xml');
    const groups = join(stick, 'groups.xml');
    writeFileSync(patch, MA2_PATCH);
    writeFileSync(groups, MA2_GROUPS);
    const app = await startApp({ folders, readySelector: '.qvn-start', windowManager: true, screen: { width: 1280, height: 800 } });
    const chooseMa = async (file: string) => {
      await clickOn(app, '.qvn-console-choice', 'grandMA2 / MA3XML files: patch, sequence, groups');
      await press(app, 'CHOOSE FILE…');
      await answerFileDialog(app, 'Open File', file);
      await app.waitFor(() => document.querySelector('.qvn-import-found'));
    };
    try {
      await prepareWindow(app);
      // A new show has no fixtures yet: the groups have nothing to point to.
      await press(app, 'NEW SHOW');
      await app.waitFor(() => document.querySelector('.qvn-editor'));
      await press(app, 'IMPORT', '.qvn-top-bar');
      await chooseMa(groups);
      expect(await app.run(() => document.querySelector('.qvn-import-blocked')?.textContent)).toBe(
        'Groups point to fixtures by their Fixture ID, and this show has no fixtures yet. Import the MA patch first, then the groups.',
      );
      expect(await mainKeyText(app)).toBeNull();
      await press(app, 'CANCEL', '.qvn-import-card');
      await press(app, 'HOME', '.qvn-bottom-bar');
      await app.waitFor(() => document.querySelector('.qvn-start'));
      await app.waitFor(() => [...document.querySelectorAll('.qvn-intro')].every((e) => getComputedStyle(e).opacity === '1'));

      await press(app, 'IMPORT');
      await chooseMa(patch);
      await press(app, 'IMPORT', '.qvn-import-card');
      await app.waitFor(() => document.querySelector('.qvn-editor') && !document.querySelector('.qvn-import-card'));
      expect(await tabCount(app, 'FIXTURES')).toBe('3');

      await press(app, 'IMPORT', '.qvn-top-bar');
      await chooseMa(groups);
      expect(await mainKeyText(app)).toBe('IMPORT');
      await press(app, 'IMPORT', '.qvn-import-card');
      await app.waitFor(() => document.body.textContent?.includes('IMPORT DONE'));
      await press(app, 'CLOSE', '.qvn-import-card');
      await press(app, 'GROUPS');
      await app.waitFor(() => document.querySelector('[data-qvn-entity="GROUP"] [data-qvn-tile="1"]'));
      const members = await app.run(() =>
        [0, 1].map((r) => [...document.querySelectorAll(`[data-qvn-tile="${r}"] .qvn-field[data-qvn-col="members"] *`)].filter((e) => e.children.length === 0).map((e) => (e.textContent ?? '').trim()).filter((t) => /\d/.test(t))),
      );
      // Front by fixture ids 101 and 103 (channels 11 and 13); Back by channel 12.
      expect(members.map((m) => m.map((t) => Number(t)))).toEqual([[11, 13], [12]]);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('an Eos patch as the console writes it: universe/address, two parts, absolute; the address past every universe is refused by line; the saved file holds the addresses', async () => {
    const folders = userWithDocuments();
    const show = join(folders.documents, 'Patch.tessary');
    await writeEmptyShow(show, 'Patch');
    const csv = join(folders.home, 'patch check.csv');
    writeFileSync(csv, EOS_REAL_PATCH);
    const app = await startWith(show, folders);
    try {
      await pickImportFile(app, csv);
      expect(await app.run(() => document.querySelector('.qvn-import-found')?.textContent)).toBe(
        '7 fixtures · 0 cues · 0 presets · 1 without address · 1 refused, address beyond universe 63999 or out of range (line 13)',
      );
      // Each part has its own address, so no row repeats another's number.
      expect(await app.run(() => document.querySelector('.qvn-import-repeats'))).toBeNull();
      await shotsInBothThemes(app, 'import-eos-real-patch');
      expect(await importTile(app, 'FIXTURES')).toContain('+7NEW FIXTURES');
      expect(await mainKeyText(app)).toBe('IMPORT');
      await press(app, 'IMPORT', '.qvn-import-card');
      await app.waitFor(() => document.body.textContent?.includes('IMPORT DONE'));
      await press(app, 'CLOSE', '.qvn-import-card');
      await press(app, 'FIXTURES');
      await app.waitFor(() => document.querySelector('[data-qvn-tile="6"]'));
      const badges = await app.run(() => [0, 1, 2, 3, 4, 5, 6].map((r) => document.querySelector(`[data-qvn-tile="${r}"] .qvn-field[data-qvn-col="dmx"]`)?.textContent ?? null));
      expect(badges).toEqual(['U01.A276', 'U01.A001', 'U04.A249', 'U04.A300', 'U04.A001', 'U02.A001', '']);
      xdo(app, 'key', 'ctrl+s');
      await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'), { timeoutMs: 30000 });
      const saved = await readShow(show);
      expect(saved.fixtures.map((f) => [f.channel, f.dmx, f.name])).toEqual([
        ['0001', '1.276', 'FOH 1'],
        ['0002', '1.001', 'FOH 2'],
        ['0003', '4.249', 'Mover A'],
        ['0003', '4.300', 'Mover A'],
        ['0004', '4.001', 'Mover B'],
        ['0005', '2.001', 'Side'],
        ['0007', '', 'Unpatched'],
      ]);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('an Eos export with 900 columns of its own: the lists stay short, the search finds a column by typed keys, and its text lands in the saved file', async () => {
    const folders = userWithDocuments();
    const show = join(folders.documents, 'Wide.tessary');
    await writeEmptyShow(show, 'Wide');
    const csv = join(folders.home, 'wide.csv');
    writeFileSync(csv, wideEosPatch(900));
    const app = await startWith(show, folders);
    try {
      await pickImportFile(app, csv);
      const options = () => app.run(() => [...document.querySelectorAll<HTMLSelectElement>('.qvn-eos-mapping select')].map((s) => s.options.length));
      expect(Math.max(...(await options()))).toBeLessThanOrEqual(30);
      expect(await app.run(() => document.querySelector('.qvn-mapping-search-note')?.textContent)).toContain('904 filled columns');
      await app.run(() => document.querySelector('.qvn-mapping-search')!.scrollIntoView({ block: 'start' }));
      await shotsInBothThemes(app, 'import-eos-wide-mapping');
      // Typed into the search, then chosen as the last entry of TYPE's own menu.
      await clickOn(app, 'input[aria-label="Find a column"]');
      await typeKeys(app, 'col_897');
      expect(await app.waitFor(() => document.querySelector('.qvn-mapping-search-note')?.textContent?.includes('the 1 other column that matches'))).toBe(true);
      await shotsInBothThemes(app, 'import-eos-wide-search');
      // A closed menu takes Home and End from the keyboard, as a user tabbing to it has it.
      await app.run(() => (document.querySelector('select[aria-label="TYPE"]') as HTMLSelectElement).focus());
      await xKey(app, 'End');
      expect(await app.waitFor(() => (document.querySelector('select[aria-label="TYPE"]') as HTMLSelectElement).value === 'COL_897')).toBe(true);
      expect(await app.run(() => document.querySelector('[data-qvn-field="type"]')?.lastElementChild?.textContent)).toBe('COL_897 of 1 · COL_897 of 2 · COL_897 of 3');
      await press(app, 'IMPORT', '.qvn-import-card');
      await app.waitFor(() => document.body.textContent?.includes('IMPORT DONE'));
      await press(app, 'CLOSE', '.qvn-import-card');
      xdo(app, 'key', 'ctrl+s');
      await app.waitFor(() => !document.querySelector('.qvn-busy') && !document.body.textContent?.includes('UNSAVED'), { timeoutMs: 30000 });
      expect((await readShow(show)).fixtures.map((f) => [f.channel, f.type])).toEqual([
        ['0001', 'COL_897 of 1'],
        ['0002', 'COL_897 of 2'],
        ['0003', 'COL_897 of 3'],
      ]);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('a console update without two of the show\'s channels: the summary and the review name them, MERGE keeps them', async () => {
    const folders = userWithDocuments();
    const show = join(folders.documents, 'Rig.tessary');
    await writeShow(show, normalizePackage({ show: { title: 'Rig' }, fixtures: RIG, presets: [], cues: [] } as never));
    const csv = join(folders.home, 'rig update.csv');
    writeFileSync(csv, EOS_DROPPED);
    const app = await startWith(show, folders);
    try {
      await pickImportFile(app, csv);
      expect(await app.run(() => document.querySelector('.qvn-import-not-in-file')?.textContent ?? null)).toBe(
        'FIXTURES: 2 in this show are not in this file, kept: 0008 @ 1.008, 4012 @ 8.012.',
      );
      expect(await importTile(app, 'FIXTURES')).toContain('+3NEW FIXTURES2CHANGED FIXTURES');
      await shotsInBothThemes(app, 'import-not-in-file');
      expect(await mainKeyText(app)).toBe('REVIEW 2 CHANGES…');
      await press(app, 'REVIEW 2 CHANGES…');
      await app.waitFor(() => document.querySelector('.qvn-import-card') === null && document.querySelectorAll('.qvn-pair').length === 2);
      const review = await app.run(() => ({
        bar: document.querySelector('.qvn-merge-not-in-file')?.parentElement?.textContent ?? null,
        head: document.querySelector('.qvn-not-in-file')?.firstElementChild?.textContent ?? null,
        rows: [...document.querySelectorAll('.qvn-not-in-file-row')].map((r) => r.textContent),
      }));
      expect(review.bar).toContain('+3NEW FIXTURES WILL BE ADDED·2CHANGED BY THE CONSOLE·2TAKEN FROM CONSOLE·2NOT IN THE FILE, KEPT');
      expect(review.head).toBe('2 FIXTURES OF THIS SHOW ARE NOT IN THE CONSOLE FILE' + 'MERGE KEEPS THEM — DELETE BY HAND WHAT THE RIG NO LONGER HAS');
      expect(review.rows).toEqual(['CHANNEL 008 U01.A008', 'CHANNEL 4012 U08.A012']);
      await shotsInBothThemes(app, 'review-not-in-file');
      // The chooser counts them under the FIXTURES tile.
      await press(app, 'SECTION…', '.qvn-merge-bar');
      await app.waitFor(() => document.querySelector('.qvn-merge-chooser'));
      expect(await app.run(() => document.querySelector('.qvn-merge-chooser .qvn-summary-tile')?.textContent ?? null)).toContain('2 NOT IN THIS FILE, KEPT');
      await shotsInBothThemes(app, 'chooser-not-in-file');
      await clickOn(app, '.qvn-merge-chooser .qvn-summary-tile');
      await app.waitFor(() => document.querySelector('.qvn-merge-chooser') === null && document.querySelector('.qvn-merge-bar') !== null);
      await press(app, 'APPLY', '.qvn-merge-bar');
      await app.waitFor(() => document.querySelector('.qvn-merge-bar') === null && document.querySelector('.qvn-merge-chooser') === null);
      expect(await tabCount(app, 'FIXTURES')).toBe('16');
      const saved = await saveAndRead(app, show);
      expect(saved.fixtures.map((f) => `${f.channel} ${f.gel}`)).toEqual([
        '0001 R33',
        '0002 R33',
        ...RIG.slice(2).map((f) => `${f.channel} L201`),
        '0021 ',
        '0022 ',
        '0023 ',
      ]);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('files saved again by other programs: a spreadsheet\'s quoted Eos CSV and a windows-1250 patch read as the console wrote them', async () => {
    const folders = userWithDocuments();
    const show = join(folders.documents, 'Other programs.tessary');
    await writeEmptyShow(show, 'Other programs');
    const stick = join(folders.home, 'stick');
    mkdirSync(stick, { recursive: true });
    const quoted = join(stick, 'patch from the spreadsheet.csv');
    writeFileSync(quoted, spreadsheetSaved(EOS_NEW_ONLY.replace(/\n/g, '\r\n')));
    const ma = join(stick, 'Show_Patch.xml');
    copyFileSync(join(FIXTURES, 'ma2-patch-1250.xml'), ma);
    const app = await startWith(show, folders);
    try {
      await pickImportFile(app, quoted);
      expect(await app.run(() => document.querySelector('.qvn-import-found')?.textContent)).toBe('2 fixtures · 0 cues · 0 presets');
      await importAndClose(app);

      await press(app, 'IMPORT', '.qvn-top-bar');
      await clickOn(app, '.qvn-console-choice', 'grandMA2 / MA3XML files: patch, sequence, groups');
      await press(app, 'CHOOSE FILE…');
      await answerFileDialog(app, 'Open File', ma);
      await app.waitFor(() => document.querySelector('.qvn-import-found'));
      const ready = await app.run(() => ({
        title: document.querySelector('.qvn-import-title')?.textContent,
        lost: document.querySelector('.qvn-import-undecodable')?.textContent ?? null,
      }));
      expect(ready).toEqual({ title: 'Főpróba', lost: null });
      await shotsInBothThemes(app, 'import-windows-1250');
      await importAndClose(app);
      expect(await tabCount(app, 'FIXTURES')).toBe('3');
      const saved = await saveAndRead(app, show);
      expect(saved.fixtures.map((f) => [f.channel, f.dmx, f.name, f.position])).toEqual([
        ['0031', '1.201', 'New one', ''],
        ['0032', '1.202', 'New two', ''],
        ['0001', '1.001', 'Fényvető 1', 'Első híd'],
      ]);
    } finally {
      await app.close();
      removeFolders(folders);
    }
  });

  it('files no console writes are refused with what is wrong, the page painting all along, and the show untouched', async () => {
    const folders = userWithDocuments();
    const show = join(folders.documents, 'Kept.tessary');
    await writeEmptyShow(show, 'Kept');
    const stick = join(folders.home, 'stick');
    mkdirSync(stick, { recursive: true });
    const files: [string, string | Uint8Array, 'ETC Eos' | 'grandMA2 / MA3', string][] = [
      ['wide.csv', `START_CHANNELS\r\n${'COLUMN,'.repeat(1_000_001)}COLUMN\r\n${'1,'.repeat(1_000_001)}1\r\nEND_CHANNELS\r\n`, 'ETC Eos', 'wide.csv, line 2: This row has more than 1024 columns'],
      ['cut.csv', `START_CHANNELS\r\nCHANNEL,LABEL\r\n1,"never closed\r\n${'2,a row of the file,x,y\r\n'.repeat(650_000)}`, 'ETC Eos', 'cut.csv, line 3: A quoted cell that starts here runs on for more than 1 MB'],
      ['utf16.csv', readFileSync(join(REPO_ROOT, 'web/import/readers/fixtures/eos-utf16-nobom.csv')), 'ETC Eos', 'utf16.csv: This file looks like UTF-16 text without a byte-order mark'],
      ['timecode.xml', readFileSync(join(REPO_ROOT, 'web/import/readers/fixtures/ma2-timecode.xml')), 'grandMA2 / MA3', 'timecode.xml: This is a grandMA2 Timecode export, a kind the import does not read. It reads three kinds'],
      ['Show.asc', readFileSync(join(FIXTURES, 'usitt-eos.asc')), 'ETC Eos', 'Show.asc: This is a USITT ASCII export of an ETC Eos — it has no column names, so its patch cannot be read. On the console use Browser → File → Export → CSV instead'],
      ['Show_Cuelist.xml', readFileSync(join(FIXTURES, 'ma3-sequence.xml')), 'grandMA2 / MA3', 'Show_Cuelist.xml: This is a grandMA3 file (data version 2.0.2.0), a kind the import does not read yet. It reads three kinds of grandMA2 XML'],
    ];
    for (const [name, body] of files) writeFileSync(join(stick, name), body);
    const before = statSync(show).mtimeMs;
    const app = await startWith(show, folders);
    try {
      for (const [name, , consoleName, message] of files) {
        await press(app, 'IMPORT', '.qvn-top-bar');
        await clickOn(app, '.qvn-console-choice', consoleName === 'ETC Eos' ? 'ETC Eosone CSV file with everything' : 'grandMA2 / MA3XML files: patch, sequence, groups');
        await watchGaps(app);
        const started = Date.now();
        await press(app, 'CHOOSE FILE…');
        await answerFileDialog(app, 'Open File', join(stick, name));
        const error = await app.waitFor(() => document.querySelector('.qvn-import-error')?.textContent ?? null, { timeoutMs: 60000 });
        // Hang guards only: these files took from 30 s to minutes, with the page frozen.
        expect(Date.now() - started).toBeLessThan(30_000);
        expect(await stopGaps(app)).toBeLessThan(3000);
        expect(String(error).startsWith(message), String(error)).toBe(true);
        await shotsInBothThemes(app, `import-refused-${name.replace('.', '-')}`);
        // The dialog answers: BACK goes to the console choice.
        await press(app, 'BACK', '.qvn-import-card');
        await app.waitFor(() => document.querySelector('.qvn-import-error') === null && document.body.textContent?.includes('Which console is the show on?'));
        await press(app, 'CANCEL', '.qvn-import-card');
        await app.waitFor(() => document.querySelector('.qvn-import-card') === null);
      }
      expect(await tabCount(app, 'FIXTURES')).toBe('0');
      expect(await app.run(() => document.body.textContent?.includes('UNSAVED'))).toBe(false);
    } finally {
      await app.close();
    }
    expect(statSync(show).mtimeMs).toBe(before);
    removeFolders(folders);
  });

  it('a show nested deeper than any package: MERGE gives the package reader\'s own message, as OPEN does, and nothing changes', async () => {
    const folders = userWithDocuments();
    const show = join(folders.documents, 'Demo.tessary');
    copyFileSync(DEMO, show);
    const deep = join(folders.documents, 'Deep.tessary');
    const nested = '['.repeat(100_000) + ']'.repeat(100_000);
    writeFileSync(deep, foreignZip([['show.json', `{"id":"s","title":${nested}}`], ['fixtures.json', []], ['presets.json', []]]));
    const message = 'The file is corrupted or is not a Tessary package: show.json nests deeper than 256 levels, which no show does.';
    const app = await startWith(show, folders);
    try {
      await press(app, 'MERGE', '.qvn-top-bar');
      await answerFileDialog(app, 'Open File', deep);
      expect(await app.waitFor(() => document.querySelector('.qvn-error-box')?.textContent ?? null, { timeoutMs: 60000 })).toBe(message);
      expect(await app.run(() => document.querySelector('.qvn-merge-chooser') === null && document.querySelector('.qvn-merge-bar') === null)).toBe(true);
      expect(await tabCount(app, 'FIXTURES')).toBe('20');
      await clickOn(app, '.qvn-error-box');
      await app.waitFor(() => document.querySelector('.qvn-error-box') === null);
      await press(app, 'OPEN', '.qvn-top-bar');
      await answerFileDialog(app, 'Open File', deep);
      expect(await app.waitFor(() => document.querySelector('.qvn-error-box')?.textContent ?? null, { timeoutMs: 60000 })).toBe(message);
      expect(await tabCount(app, 'FIXTURES')).toBe('20');
      expect(await app.run(() => document.body.textContent?.includes('UNSAVED'))).toBe(false);
    } finally {
      await app.close();
    }
    try {
      expect(readFileSync(show).equals(readFileSync(DEMO))).toBe(true);
    } finally {
      removeFolders(folders);
    }
  });
});
