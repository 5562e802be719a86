// One keystroke of the pickers' and lists' searches against the floor measured in the
// same run: a plain `filter` with `includes` over pre-lower-cased copies of the same rows.
import { gelCatalogue, findGel, findGelsByNumber } from '../../web/catalogues/gels';
import { createGoboCatalogue, goboCatalogue, type GoboCatalogue, type GoboEntry, type GoboType } from '../../web/catalogues/gobos';
import { forgetSearchRows, matchesSearch, type SearchField } from '../../web/catalogues/search';
import { seededRandom } from '../../tools/random';
import { median } from '../lib/stats.mjs';

let sink = 0;

function passesFor(queries: readonly string[], fn: (q: string) => unknown[]): number {
  for (let w = 0; w < 5; w++) for (const q of queries) sink += fn(q).length;
  // Enough passes per run that one run lasts about 2 ms, well above the timer's grain.
  const t0 = performance.now();
  for (const q of queries) sink += fn(q).length;
  const pass = Math.max(performance.now() - t0, 0.001);
  return Math.max(1, Math.ceil(2 / pass));
}

function timeRun(inner: number, queries: readonly string[], fn: (q: string) => unknown[]): number {
  const t0 = performance.now();
  for (let i = 0; i < inner; i++) for (const q of queries) sink += fn(q).length;
  return ((performance.now() - t0) * 1000) / (inner * queries.length);
}

// Ours and the floor timed in turns, run by run, so that a busy machine slows both
// alike: medians over `runs` of the time of one query, and the median of the ratios
// of the runs.
function versus(runs: number, queries: readonly string[], ours: (q: string) => unknown[], floor: (q: string) => unknown[]) {
  const innerOurs = passesFor(queries, ours);
  const innerFloor = passesFor(queries, floor);
  const a: number[] = [];
  const b: number[] = [];
  const ratios: number[] = [];
  for (let r = 0; r < runs; r++) {
    const first = r % 2 === 0;
    const x = first ? timeRun(innerOurs, queries, ours) : 0;
    const y = timeRun(innerFloor, queries, floor);
    const z = first ? x : timeRun(innerOurs, queries, ours);
    a.push(z);
    b.push(y);
    ratios.push(z / y);
  }
  return { ours: median(a), floor: median(b), ratio: median(ratios) };
}

const pick = <T>(rnd: () => number, list: readonly T[]): T => list[Math.floor(rnd() * list.length)];

// Made-up rows at the makers' full size (3,381 gobos), only to show how the search
// scales; they are not catalogue data.
function scaleGobos(): GoboEntry[] {
  const rnd = seededRandom(7);
  const words = ['Breakup', 'Leaves', 'Window', 'Stars', 'Clouds', 'Fire', 'Water', 'City', 'Tiger', 'Pin', 'Spot',
    'Graduated', 'Sharp', 'Soft', 'Medium', 'Large', 'Abstract', 'Gothic', 'Blinds', 'Moon', 'Forest', 'Ripple'];
  const types: GoboType[] = ['Steel', 'Steel', 'Steel', 'Glass', 'Slides', 'Effects'];
  const rows: GoboEntry[] = [];
  for (let i = 0; i < 3381; i++) {
    const name = `${pick(rnd, words)} ${pick(rnd, words)}${rnd() < 0.5 ? ` ${pick(rnd, words)}` : ''}`;
    rows.push({ code: String(70000 + i * 5), name, type: pick(rnd, types), cats: [pick(rnd, ['Breakups', 'Graphics', 'Water & Sky'])] });
  }
  return rows.sort((a, b) => (a.name.toLowerCase() < b.name.toLowerCase() ? -1 : 1));
}

function goboFigures(label: string, catalogue: GoboCatalogue, runs: number, queries: string[]) {
  const lower = catalogue.rows.map((r) => ({ row: r, code: r.code.toLowerCase(), name: r.name.toLowerCase() }));
  report(
    `searchGobos, ${label} (${catalogue.rows.length} rows)`,
    versus(runs, queries, (q) => catalogue.searchGobos(q, 'All', null), (q) => lower.filter((r) => r.code.includes(q) || r.name.includes(q))),
  );
}

function fixtureRows(count: number): SearchField[][] {
  const rnd = seededRandom(11);
  const positions = ['FOH SR', 'FOH SL', '1st Electric', '2nd Electric', 'Boom SL 1', 'Boom SR 2', 'Пульт', 'Ложа правая', 'Портал', 'Balcony rail'];
  const types = ['PROFILE 26°', 'PROFILE 19° 750w', 'PC 1000w', 'LEDPAR 64 RGBW NSP', 'WASH', 'ZOOM PROFILE 25/50', 'FRESNEL 2000w'];
  const purposes = ['wash', 'special DSC', 'backlight', 'контровой', 'заливка', 'gobo texture', 'side light', 'cyc'];
  const rows: SearchField[][] = [];
  for (let i = 0; i < count; i++) {
    rows.push([String(101 + i), pick(rnd, positions), pick(rnd, types), rnd() < 0.3 ? `Unit ${i}` : '', pick(rnd, purposes)]);
  }
  return rows;
}

const figures: { label: string; ours: number; floor: number; ratio: number }[] = [];
function report(label: string, f: { ours: number; floor: number; ratio: number }) {
  figures.push({ label, ...f });
}

export function run(runs = 101): void {
  // Typed letter by letter, as in the picker's field.
  const goboTyping = ['s', 'sh', 'sha', 'shar', 'sharp', 'b', 'br', 'bre', 'brea', 'break', '7', '77', '777', 'ti', 'tig'];
  goboFigures('built-in catalogue', createGoboCatalogue(goboCatalogue), runs, goboTyping);
  goboFigures('full-size made-up rows', createGoboCatalogue(scaleGobos()), runs, goboTyping);

  const gelTyping = ['2', '20', '201', '0', '02', '1', '10', '104', '3', '32', '320', '3202', 'sc', 'sc1', 'sc15'];
  const gelNumbers = gelCatalogue.map((r) => ({ row: r, number: r.number.toLowerCase() }));
  report(
    `findGelsByNumber (${gelCatalogue.length} rows)`,
    versus(runs, gelTyping, (q) => findGelsByNumber(q), (q) => gelNumbers.filter((r) => r.number.includes(q))),
  );
  const gelCodes = ['L201', 'lee 201', 'R27~S', 'rosco 3202', 'R002', 'L999'];
  const gelLower = gelCatalogue.map((r) => ({ row: r, code: r.code.toLowerCase() }));
  report(
    `findGel (${gelCatalogue.length} rows)`,
    versus(
      runs,
      gelCodes,
      (q) => {
        const row = findGel(q);
        return row ? [row] : [];
      },
      (q) => gelLower.filter((r) => r.code.includes(q)),
    ),
  );

  const rows = fixtureRows(2000);
  const lowered = rows.map((fields) => fields.map((f) => (f == null ? '' : String(f))).join(' ').toLowerCase());
  const floor = (q: string) => {
    const words = q.trim().toLowerCase().split(/\s+/);
    return lowered.filter((t) => words.every((w) => t.includes(w)));
  };
  const listTyping = ['f', 'fo', 'foh', 'foh s', 'foh sr', 'foh sr 2', 'foh sr 26', 'п', 'пу', 'пульт', 'w', 'wa', 'wash'];
  report(
    'matchesSearch, typed words (2,000 fixture rows)',
    versus(runs, listTyping, (q) => rows.filter((fields) => matchesSearch(fields, q)), floor),
  );
  // Each row handed over in a new array, as a list that builds the fields on every
  // render does: the memo still serves it, since it compares the field values.
  report(
    'matchesSearch, typed words, fields in a new array each call',
    versus(runs, listTyping, (q) => rows.filter((f) => matchesSearch([f[0], f[1], f[2], f[3], f[4]], q)), floor),
  );
  // The same rows handed over as one text each.
  const joined = rows.map((fields) => [fields.join(' ')]);
  report(
    'matchesSearch, typed words, rows given as one pre-joined field',
    versus(runs, listTyping, (q) => joined.filter((fields) => matchesSearch(fields, q)), floor),
  );
  const foldTyping = ['foh-sr', 'boom-sl', 'ложа-прав', '26°', 'zoom-profile'];
  report(
    'matchesSearch, words found only after the fold (2,000 fixture rows)',
    versus(runs, foldTyping, (q) => rows.filter((fields) => matchesSearch(fields, q)), floor),
  );
  // The memo emptied before every keystroke: rows the rule has not seen before, as on
  // the first keystroke in a list.
  report(
    'matchesSearch, typed words, rows not seen before (2,000 fixture rows)',
    versus(
      runs,
      listTyping,
      (q) => {
        forgetSearchRows();
        return rows.filter((fields) => matchesSearch(fields, q));
      },
      floor,
    ),
  );

  console.log(`median of ${runs} runs, ours and the floor timed in turns; time of one keystroke, in microseconds`);
  for (const f of figures) {
    console.log(`${f.label}: ${f.ours.toFixed(2)} µs, floor ${f.floor.toFixed(2)} µs, ratio ${f.ratio.toFixed(2)}×`);
  }
  if (sink === -1) console.log('');
}
