// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { normalizePackage, type Fixture, type PhotoRef, type ShowPackage } from '../../document';
import { GroupFixturesContext, GroupMembersCell, OpenFixtureContext, type ColumnDef, type TileCell } from '../../grid';
import type { MergePair, MergeReport, SectionReport } from '../merge';
import type { ParsedImport } from '../readers';
import {
  MergePairsList,
  MergePairThumb,
  MergeSectionChooser,
  MergeShowCard,
  pairKeyLabel,
  reportSection,
  fieldLabel,
  unshownChanges,
  type MergePairsListProps,
  type MergeSectionKey,
  type MergeSource,
} from '.';

afterEach(cleanup);

const pkg = (parts: Record<string, unknown>): ShowPackage => normalizePackage(parts);
const rows = (n: number, make: (i: number) => Record<string, unknown>) => Array.from({ length: n }, (_, i) => make(i));
const section = (incoming: number, fresh: number, pairs: number): SectionReport<any> => ({
  incoming,
  fresh: rows(fresh, (i) => ({ id: `n${i}` })),
  conflicts: Array.from({ length: pairs }, (_, i) => ({ key: String(i + 1), mine: { number: String(i + 1) }, theirs: { number: String(i + 1) } })),
});
const accents: Record<MergeSectionKey, string> = { fixtures: 'red', presets: 'green', cues: 'blue', groups: 'purple' };
const parsed = (groups: boolean) => ({ kind: 'eos', sourceTitle: '', found: '', groups: groups ? [{ number: '1', name: 'A', members: [] }] : undefined }) as unknown as ParsedImport;

function source(over: Partial<MergeSource> = {}): MergeSource & { report: MergeReport } {
  const report: MergeReport = { fixtures: section(5, 2, 3), presets: section(0, 0, 0), cues: section(4, 4, 0), groups: section(1, 1, 0) };
  return { incoming: pkg({ show: { title: 'Tour copy' } }), name: 'tour.qvn', sameShow: false, ...over, report: (over.report as MergeReport) ?? report };
}

function chooser(src: MergeSource, done: MergeSectionKey[] = []) {
  const onPick = vi.fn();
  const onClose = vi.fn();
  render(<MergeSectionChooser source={src} base={pkg({ show: { title: 'Home' } })} accents={accents} done={new Set(done)} onPick={onPick} onClose={onClose} />);
  const tiles = [...document.querySelectorAll<HTMLButtonElement>('.qvn-summary-tile')];
  const grid = tiles[0].parentElement as HTMLElement;
  return { onPick, onClose, tiles, grid, tile: (label: string) => tiles.find((t) => t.textContent!.startsWith(label))! };
}

const counts = () => [...document.querySelectorAll('.qvn-merge-show-counts')].map((e) => e.textContent);

describe('reportSection and pairKeyLabel', () => {
  it('reads a section, and a report without groups as an empty groups section', () => {
    const report = source().report;
    expect(reportSection(report, 'fixtures')).toBe(report.fixtures);
    const { groups: _, ...withoutGroups } = report;
    expect(reportSection(withoutGroups, 'groups')).toEqual({ incoming: 0, fresh: [], conflicts: [] });
  });

  it.each([
    // The address as the fixture table's cell writes it.
    [{ channel: '12', dmx: '1.286' }, '012 U01.A286'],
    [{ channel: '0012', dmx: '2/17' }, '012 U02.A017'],
    [{ channel: '', dmx: '12.5' }, '··· U12.A005'],
    [{ channel: '7', dmx: '' }, '007'],
    [{ channel: '', dmx: '', number: '4' }, '—'],
    [{ number: ' Q 12.5 ' }, '12.5'],
    [{ number: 'q3' }, '3'],
    [{ number: '7' }, '7'],
    [{ number: 'QUIET' }, 'UIET'],
    [{}, ''],
  ])('%j heads as %j', (row, label) => {
    expect(pairKeyLabel(row)).toBe(label);
  });
});

describe('MergeShowCard', () => {
  it.each([
    [{ show: { title: 'Hamlet' }, fixtures: rows(3, () => ({})), cues: rows(2, () => ({})) }, 'FROM FILE', 'HAMLET', '3F · 2C · 0P  ·  FROM FILE'],
    [{ show: { title: '  ' }, presets: rows(1, () => ({})), groups: rows(2, () => ({ members: [] })) }, 'THIS SHOW', 'UNTITLED', '0F · 0C · 1P · 2G  ·  THIS SHOW'],
  ])('title and counts of %j', (parts, tail, title, counts) => {
    render(<MergeShowCard pkg={pkg(parts)} tail={tail} />);
    expect(document.querySelector('.qvn-merge-show-title')!.textContent).toBe(title);
    expect(document.querySelector('.qvn-merge-show-counts')!.textContent).toBe(counts);
  });
});

describe('MergeSectionChooser', () => {
  it('a document merge: four tiles in two columns with new and double rows; a tile opens its section', () => {
    const c = chooser(source());
    expect(screen.getByText('MERGE')).toBeTruthy();
    expect(c.tiles.map((t) => t.firstElementChild!.textContent)).toEqual(['FIXTURES', 'PRESETS', 'CUES', 'GROUPS']);
    expect(c.grid.style.gridTemplateColumns).toBe('repeat(2, minmax(0, 1fr))');
    expect(c.tile('FIXTURES').textContent).toBe('FIXTURES+2NEW FIXTURES3DOUBLE FIXTURES');
    expect(c.tile('PRESETS').textContent).toBe('PRESETSNOTHING IN THIS FILE');
    expect(c.tile('PRESETS').disabled).toBe(true);
    expect(screen.getByText('WHAT ARE WE MERGING?')).toBeTruthy();
    expect(screen.getByText(/a row that lands on a taken one becomes a pair/)).toBeTruthy();
    expect(screen.getByText('Tour copy'.toUpperCase())).toBeTruthy();
    expect(counts()).toEqual(['0F · 0C · 0P  ·  FROM FILE', '0F · 0C · 0P  ·  THIS SHOW']);
    fireEvent.click(c.tile('CUES'));
    expect(c.onPick).toHaveBeenCalledWith('cues');
    fireEvent.click(c.tile('PRESETS'));
    expect(c.onPick).toHaveBeenCalledTimes(1);
  });

  it('a console review without groups: three tiles in one row, CHANGED rows, console texts', () => {
    const { groups: _, ...report } = source().report;
    const c = chooser(source({ report, console: { parsed: parsed(false) } }));
    expect(c.tiles).toHaveLength(3);
    expect(c.grid.style.gridTemplateColumns).toBe('repeat(3, minmax(0, 1fr))');
    expect(c.tile('FIXTURES').textContent).toBe('FIXTURES+2NEW FIXTURES3CHANGED FIXTURES');
    expect(screen.getByText('IMPORT — MERGE')).toBeTruthy();
    expect(counts()[0]).toBe('0F · 0C · 0P  ·  FROM CONSOLE');
    expect(screen.getByText(/Groups come after fixtures: they point to them/)).toBeTruthy();
  });

  it('a console review counts, under its tile, the rows of the show that the file does not have', () => {
    const { groups: _, ...report } = source().report;
    const missing = { ...report, fixtures: { ...report.fixtures, notInFile: [{ channel: '0008' }, { channel: '4012' }] as Fixture[] } };
    const c = chooser(source({ report: missing, console: { parsed: parsed(false) } }));
    expect(c.tile('FIXTURES').textContent).toBe('FIXTURES+2NEW FIXTURES3CHANGED FIXTURES2 NOT IN THIS FILE, KEPT');
    expect(c.tile('CUES').textContent).toBe('CUES+4NEW CUES0CHANGED CUES');
  });

  it('a console review with groups waits for the fixtures; ALREADY MERGED wins over every other note', () => {
    const { groups: _, ...report } = source().report;
    const c = chooser(source({ report, console: { parsed: parsed(true) } }));
    expect(c.tiles).toHaveLength(4);
    expect(c.tile('GROUPS').textContent).toBe('GROUPSAFTER FIXTURES');
    expect(c.tile('GROUPS').disabled).toBe(true);
    cleanup();
    const d = chooser(source({ report, console: { parsed: parsed(true) } }), ['groups', 'presets']);
    expect(d.tile('GROUPS').textContent).toBe('GROUPSALREADY MERGED');
    expect(d.tile('PRESETS').textContent).toBe('PRESETSALREADY MERGED');
  });

  it('after a section: the other question, FINISH, and "NOTHING LEFT IN THIS FILE" once every section with rows is done', () => {
    chooser(source(), ['fixtures']);
    expect(screen.getByText('ANYTHING ELSE FROM THIS FILE?')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'FINISH' })).toBeTruthy();
    expect(screen.queryByText('NOTHING LEFT IN THIS FILE')).toBeNull();
    cleanup();
    chooser(source(), ['fixtures', 'cues', 'groups']);
    expect(screen.getByText('NOTHING LEFT IN THIS FILE')).toBeTruthy();
    cleanup();
    chooser(source());
    expect(screen.getByRole('button', { name: 'CANCEL' })).toBeTruthy();
    expect(screen.queryByText('NOTHING LEFT IN THIS FILE')).toBeNull();
  });

  it('the same-show line shows for two branches of one show only', () => {
    chooser(source({ sameShow: true }));
    expect(screen.getByText('SAME SHOW — TWO BRANCHES OF ONE PASSPORT. MERGING IS ALLOWED; CHECK THE NUMBERS.')).toBeTruthy();
    cleanup();
    chooser(source());
    expect(screen.queryByText(/SAME SHOW/)).toBeNull();
  });

  it('a press on the backdrop or the close key closes; a press inside the card does not', () => {
    const c = chooser(source());
    fireEvent.mouseDown(screen.getByRole('dialog'));
    fireEvent.mouseDown(screen.getByText('WHAT ARE WE MERGING?'));
    expect(c.onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.querySelector('.qvn-merge-chooser')!);
    expect(c.onClose).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole('button', { name: 'CANCEL' }));
    expect(c.onClose).toHaveBeenCalledTimes(2);
  });
});

// ---- pairs ---------------------------------------------------------------

interface Row {
  id: string;
  number: string;
  name: string;
  note?: string;
  photos: (PhotoRef | null)[];
  photoMarks: null[];
}

const photo = (tag: string): PhotoRef => ({ base64: tag, mime: 'image/png', ext: 'png' });
const row = (number: string, name: string, photos: (PhotoRef | null)[] = [], note?: string): Row => ({ id: `r${number}${name}`, number, name, note, photos, photoMarks: [] });

const columns: ColumnDef<Row>[] = [
  { key: 'number', label: 'NUMBER', get: (r) => r.number },
  { key: 'name', label: 'NAME', get: (r) => r.name, uppercase: true },
  { key: 'note', label: 'NOTE', hint: 'A NOTE', get: (r) => r.note ?? '', renderView: (r) => <i>{`view:${(r.note ?? '').length > 0 ? 'x' : ''}`}</i> },
];
const layout: TileCell<Row>[] = [
  { key: 'num', label: 'NUMBER', fields: [{ col: 'number', variant: 'ch' }, { col: 'nowhere' }] },
  { key: 'name', fields: [{ col: 'name' }] },
  { key: 'note', label: 'NOTE', fields: [{ col: 'note' }] },
  { key: 'drawn', render: (r) => <b>{`drawn ${r.name}`}</b> },
];

function pairs(conflicts: MergePair<Row>[], theirs: string[] = [], fromConsole = false, freshCount = 0, more: Partial<MergePairsListProps> = {}) {
  const onPick = vi.fn();
  const view = render(
    <MergePairsList
      conflicts={conflicts}
      columns={columns}
      layout={layout}
      accent="rgb(1, 2, 3)"
      keyWord="CUE"
      freshCount={freshCount}
      entity="CUE"
      theirs={new Set(theirs)}
      onPick={onPick}
      fromConsole={fromConsole}
      {...more}
    />,
  );
  const blocks = [...document.querySelectorAll<HTMLElement>('.qvn-pair')];
  const sides = (i: number) => [...blocks[i].querySelectorAll<HTMLElement>('.qvn-pair-row')];
  const changed = (el: HTMLElement) => [...el.querySelectorAll<HTMLElement>('[data-changed="true"]')].map((c) => c.dataset.qvnCell);
  return { onPick, view, blocks, sides, changed };
}

describe('MergePairsList', () => {
  it.each([
    [true, 1, 'THE CONSOLE CHANGES NONE OF YOUR CUES — 1 NEW ROW WILL SIMPLY BE ADDED.'],
    [false, 0, 'NO DUPLICATES IN CUES — 0 NEW ROWS WILL SIMPLY BE ADDED.'],
    [false, 3, 'NO DUPLICATES IN CUES — 3 NEW ROWS WILL SIMPLY BE ADDED.'],
  ])('without pairs (console %s, %i fresh) it says so', (fromConsole, fresh, text) => {
    pairs([], [], fromConsole, fresh);
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.getByText('PRESS APPLY.')).toBeTruthy();
  });

  it('each pair heads with its key, shows mine over theirs and keeps exactly one side chosen', () => {
    const list: MergePair<Row>[] = [
      { key: '1', mine: row('Q1', 'open'), theirs: row('Q1', 'open') },
      { key: '2', mine: row('2', 'dark'), theirs: row('2', 'darker') },
    ];
    const p = pairs(list, ['2']);
    expect(p.blocks.map((b) => b.querySelector('.qvn-pair-key')!.textContent)).toEqual(['CUE 1', 'CUE 2']);
    expect(screen.getAllByText('ONE OF THE TWO STAYS IN THE SHOW')).toHaveLength(2);
    const marks = (i: number) => p.sides(i).map((s) => `${s.dataset.mark}:${s.dataset.chosen}:${s.style.opacity}`);
    expect(marks(0)).toEqual(['MINE:true:1', 'THEIRS:false:0.5']);
    expect(marks(1)).toEqual(['MINE:false:0.5', 'THEIRS:true:1']);
    expect(p.sides(1)[1].style.outline).toBe('1px solid rgb(1, 2, 3)');
    expect(p.sides(1)[0].style.outline).toMatch(/none/);
    fireEvent.click(within(p.sides(1)[0]).getByText('drawn dark'));
    expect(p.onPick).toHaveBeenLastCalledWith('2', true);
    fireEvent.click(p.sides(0)[1]);
    expect(p.onPick).toHaveBeenLastCalledWith('1', false);
  });

  it.each([
    ['beside pairs', [{ key: '5', mine: row('5', 'a'), theirs: row('5', 'b') }]],
    ['without pairs', []],
  ])('names the rows of the show that the console file does not have, %s', (_what, conflicts) => {
    pairs(conflicts, [], true, 0, {
      keyWord: 'CHANNEL',
      entity: 'FIXTURE',
      notInFile: [
        { channel: '0008', dmx: '1.008' },
        { channel: '4012', dmx: '' },
      ],
    });
    const block = document.querySelector<HTMLElement>('.qvn-not-in-file')!;
    expect(within(block).getByText('2 FIXTURES OF THIS SHOW ARE NOT IN THE CONSOLE FILE')).toBeTruthy();
    expect(within(block).getByText('MERGE KEEPS THEM — DELETE BY HAND WHAT THE RIG NO LONGER HAS')).toBeTruthy();
    expect([...block.querySelectorAll('.qvn-not-in-file-row')].map((e) => e.textContent)).toEqual(['CHANNEL 008 U01.A008', 'CHANNEL 4012']);
  });

  it('the console names its side CONSOLE and asks its own question', () => {
    const p = pairs([{ key: '5', mine: row('5', 'a'), theirs: row('5', 'b') }], ['5'], true);
    expect(p.sides(0).map((s) => s.querySelector('.qvn-pair-mark')!.textContent)).toEqual(['MINE', 'CONSOLE']);
    expect(screen.getByText('KEEP YOURS AS IT IS — OR TAKE THE CONSOLE UPDATE')).toBeTruthy();
  });

  it('pairs sharing one key are chosen together', () => {
    const p = pairs(
      [
        { key: '3', mine: row('3', 'a'), theirs: row('3', 'b') },
        { key: '3', mine: row('3', 'a'), theirs: row('3', 'c') },
      ],
      ['3'],
    );
    expect([0, 1].map((i) => p.sides(i).map((s) => s.dataset.chosen))).toEqual([
      ['false', 'true'],
      ['false', 'true'],
    ]);
  });

  it('draws fields through their columns: upper case, ghost hint, the view, a missing column left out', () => {
    const p = pairs([{ key: '4', mine: row('4', 'wash'), theirs: row('4', 'wash', [], 'warm') }]);
    const [mine, theirs] = p.sides(0);
    const name = mine.querySelector<HTMLElement>('[data-qvn-col="name"]')!;
    expect(name.textContent).toBe('wash');
    expect(name.style.textTransform).toBe('uppercase');
    expect(mine.querySelector('[data-qvn-cell="num"]')!.querySelectorAll('.qvn-field')).toHaveLength(1);
    expect(mine.querySelector('[data-qvn-cell="note"]')!.textContent).toBe('NOTEview:');
    expect(theirs.querySelector('[data-qvn-cell="note"]')!.textContent).toBe('NOTEview:x');
    cleanup();
    const ghost = pairs([{ key: '6', mine: { ...row('6', ''), note: '' }, theirs: row('6', '') }]);
    expect(ghost.blocks[0].querySelector('[data-qvn-col="name"]')!.textContent).toBe('NAME');
    ghost.view.unmount();
  });

  it('outlines the cells that differ on both sides; a drawn cell never; a view compares its value', () => {
    const p = pairs([
      { key: '7', mine: row('7', 'same', [], 'x'), theirs: row('7', 'other', [], 'y') },
      { key: '8', mine: row('8', 'same'), theirs: row('8', 'same') },
    ]);
    expect(p.sides(0).map(p.changed)).toEqual([
      ['name', 'note'],
      ['name', 'note'],
    ]);
    expect(p.sides(0)[0].querySelector('[data-qvn-cell="note"]')!.textContent).toBe(p.sides(0)[1].querySelector('[data-qvn-cell="note"]')!.textContent);
    expect(p.sides(1).map(p.changed)).toEqual([[], []]);
    const ring = p.sides(0)[0].querySelector<HTMLElement>('.qvn-changed')!;
    expect(ring.style.boxShadow).toBe('inset 0 0 0 1px rgb(1, 2, 3)');
  });

  it('a change no column shows is drawn under each row, named, with that row\'s value and outlined; ids and photos are not listed', () => {
    const p = pairs([
      { key: '1', mine: { ...row('1', 'wash'), place: 'SL', typeNote: '' } as Row, theirs: { ...row('1', 'wash'), place: 'SR', typeNote: 'new lens' } as Row },
      { key: '2', mine: row('2', 'dark'), theirs: row('2', 'darker') },
    ]);
    const strip = (el: HTMLElement) =>
      [...el.querySelectorAll<HTMLElement>('.qvn-pair-field')].map((f) => `${f.dataset.qvnField}=${f.textContent}`);
    const [mine, theirs] = p.sides(0);
    expect(strip(mine)).toEqual(['place=PLACESL', 'typeNote=TYPE NOTE—']);
    expect(strip(theirs)).toEqual(['place=PLACESR', 'typeNote=TYPE NOTEnew lens']);
    for (const side of [mine, theirs]) {
      const box = side.querySelector<HTMLElement>('.qvn-pair-unshown')!;
      expect(box.dataset.changed).toBe('true');
      expect(box.querySelector('.qvn-changed')).not.toBeNull();
      // The cells keep their height; the line under them makes the tile taller.
      expect(side.style.height).toBe('auto');
    }
    // The ids differ and the name is shown by its column: no line.
    expect(p.sides(1).map((s) => s.querySelector('.qvn-pair-unshown'))).toEqual([null, null]);
    expect(p.sides(1)[0].style.height).toBe('72px');
  });

  it('photo cells: the same entries are never outlined, an empty slot against a photo or another photo is', () => {
    const a = photo('AAAA');
    const b = photo('AAAA');
    const p = pairs([
      { key: '1', mine: row('1', 'n', [a, null, a]), theirs: row('1', 'n', [a, null, a]) },
      { key: '2', mine: row('2', 'n', [a, null, a]), theirs: row('2', 'n', [b, a]) },
    ]);
    expect(p.changed(p.sides(0)[1])).toEqual([]);
    expect(p.changed(p.sides(1)[1])).toEqual(['__photo1', '__photo2', '__photo3']);
    const thumbs = p.sides(0)[0].querySelectorAll('.qvn-pair-thumb');
    expect(thumbs).toHaveLength(3);
    expect(thumbs[0].querySelector('img')!.getAttribute('src')).toBe('data:image/png;base64,AAAA');
    expect(thumbs[1].textContent).toBe('·');
  });

  it('photo cells: marks over the same photo are compared by what they hold', () => {
    const a = photo('AAAA');
    const marks = (x: number) => ({ v: 1, strokes: [{ c: '#FFD34D', w: 0.004, pts: [x, 0.5] }] });
    const withMarks = (m: unknown[]) => ({ ...row('1', 'n', [a, a]), photoMarks: m }) as unknown as Row;
    const p = pairs([
      { key: '1', mine: withMarks([marks(0.1), null]), theirs: withMarks([marks(0.1), null]) },
      { key: '2', mine: withMarks([marks(0.1), null]), theirs: withMarks([marks(0.2), marks(0.3)]) },
    ]);
    expect(p.changed(p.sides(0)[1])).toEqual([]);
    expect(p.changed(p.sides(1)[1])).toEqual(['__photo1', '__photo2']);
  });

  it('a Ctrl+click on a group member chip opens no fixture and picks the pair side', () => {
    const open = vi.fn();
    const onPick = vi.fn();
    const fixtures = normalizePackage({ show: {}, fixtures: [{ id: 'fx1', channel: '11' }] }).fixtures;
    const group = (name: string) => ({ id: 'g1', number: '1', name, description: '', notes: '', members: ['fx1'], photos: [], photoMarks: [] });
    const cells: TileCell[] = [{ key: 'members', render: (g) => <GroupMembersCell group={g} /> }];
    render(
      <GroupFixturesContext.Provider value={fixtures}>
        <OpenFixtureContext.Provider value={open}>
          <MergePairsList
            conflicts={[{ key: '1', mine: group('a'), theirs: group('b') }]}
            columns={[]}
            layout={cells}
            accent="red"
            keyWord="GROUP"
            freshCount={0}
            entity="GROUP"
            theirs={new Set()}
            onPick={onPick}
          />
        </OpenFixtureContext.Provider>
      </GroupFixturesContext.Provider>,
    );
    fireEvent.click(document.querySelectorAll('.qvn-member-chip')[1], { ctrlKey: true });
    expect(open).not.toHaveBeenCalled();
    expect(onPick).toHaveBeenCalledWith('1', false);
  });
});

describe('MergePairThumb', () => {
  it('counts the spare photos of the row when given the badge', () => {
    const a = photo('BBBB');
    render(<MergePairThumb photo={null} marks={null} badge={[a, null, null, a, null, a]} tone="cue" />);
    expect(screen.getByText('·')).toBeTruthy();
    expect(screen.getByText('+2 spare')).toBeTruthy();
  });

  it('a picture that cannot be addressed shows the empty slot', () => {
    render(<MergePairThumb photo={{ base64: '', mime: '', ext: '' }} marks={null} tone="fixture" />);
    expect(document.querySelector('img')).toBeNull();
    expect(screen.getByText('·')).toBeTruthy();
  });
});

describe('unshownChanges', () => {
  // As the fixture table reads them: BRAND / MODEL joins three fields, and a column the tile does not show counts for nothing.
  type F = Record<string, unknown>;
  const text = (r: F, k: string) => (typeof r[k] === 'string' ? (r[k] as string) : '');
  const fixtureColumns: ColumnDef<F>[] = [
    { key: 'channel', label: 'CH', get: (r) => text(r, 'channel') },
    { key: 'type', label: 'TYPE', get: (r) => text(r, 'type') },
    { key: 'brandmodel', label: 'BRAND / MODEL', get: (r) => ['brand', 'model', 'variant'].map((k) => text(r, k)).filter((v) => v !== '').join(' ') },
    { key: 'hidden', label: 'NAME', get: (r) => text(r, 'name') },
  ];
  const fixtureTiles: TileCell<F>[] = [
    { key: 'ch', fields: [{ col: 'channel' }] },
    { key: 'type', fields: [{ col: 'type' }, { col: 'brandmodel' }] },
  ];
  const base = { id: 'a', channel: '0001', dmx: '1.001', type: 'PAR', name: 'Front', brand: 'ETC', model: 'S4', family: 'Source Four', notes: '', photos: [null], photoMarks: [null] };

  it.each([
    [{ name: 'Back' }, ['name']],
    [{ name: 'Back', notes: 'hung twice', family: 'Other' }, ['name', 'family', 'notes']],
    // Shown by a column (BRAND / MODEL joins brand, model and variant; TYPE; CH): outlined there, not listed.
    [{ brand: 'Robe', type: 'SPOT', channel: '0002' }, []],
    [{ id: 'b', photos: [{}], photoMarks: [{ v: 1 }] }, []],
    // Absent reads as empty; a field only the other program writes is compared too.
    [{ notes: undefined }, []],
    [{ fixtureId: '' }, []],
    [{ extra: { a: 1 } }, ['extra']],
  ])('%j against the base lists %j', (change, want) => {
    expect(unshownChanges(base, { ...base, ...change }, fixtureColumns, fixtureTiles)).toEqual(want);
  });

  it.each([
    ['name', 'NAME'],
    ['typeNote', 'TYPE NOTE'],
    ['locationPlaceName', 'LOCATION PLACE NAME'],
    ['fixtureId', 'FIXTURE ID'],
    ['light_designer', 'LIGHT DESIGNER'],
  ])('%s is named %s', (key, label) => expect(fieldLabel(key)).toBe(label));
});
