// Normalisation against parsing: the cost of `normalizePackage` on a package
// beside `JSON.parse` of the same package's JSON text, and of `changedSections`.
import { changedSections, membersFromChannelText, normalizePackage, type ShowPackage } from '../../web/document';
import { BENCH_SIZE, generatePackage } from './generate';
import { median } from '../lib/stats.mjs';

function timeOnce(fn: () => unknown): number {
  const t0 = performance.now();
  fn();
  return performance.now() - t0;
}

/** Rows written by the editors before their first normalisation: no ids, no marks, numbers in text fields. */
function unnormalised(text: string): unknown {
  const raw = JSON.parse(text) as Record<string, Record<string, unknown>[]>;
  for (const key of ['fixtures', 'presets', 'cues', 'groups']) {
    for (const row of raw[key]) {
      delete row.id;
      delete row.family;
      row.number = 7;
    }
  }
  return raw;
}

export function run(runs = 9): void {
  const pkg = generatePackage();
  const text = JSON.stringify(pkg);
  const mb = (text.length / 1024 / 1024).toFixed(1);

  // Warm both paths up before measuring.
  for (let i = 0; i < 2; i++) normalizePackage(JSON.parse(text));

  const parse: number[] = [];
  const normalize: number[] = [];
  const repair: number[] = [];
  for (let i = 0; i < runs; i++) {
    let parsed: unknown;
    parse.push(timeOnce(() => (parsed = JSON.parse(text))));
    normalize.push(timeOnce(() => normalizePackage(parsed)));
    let raw: unknown;
    raw = unnormalised(text);
    repair.push(timeOnce(() => normalizePackage(raw)));
  }

  // One edit: a cue's time changes; everything else keeps its identity.
  const before: ShowPackage = normalizePackage(JSON.parse(text));
  const cues = before.cues.slice();
  cues[10] = { ...cues[10], time: '3' };
  const after: ShowPackage = { ...before, cues };
  const reps = 100000;
  let sections: string[] = [];
  const changed = timeOnce(() => {
    for (let i = 0; i < reps; i++) sections = changedSections(before, after);
  });

  // A long pasted channel list (every channel, one by one, then in ranges) against the patch.
  const pasted = `${before.fixtures.map((_, i) => i + 1).join('+')} + 1 THRU 2000 + 2001 THRU 4000`;
  const listTimes: number[] = [];
  let members = 0;
  for (let i = 0; i < runs; i++) listTimes.push(timeOnce(() => (members = membersFromChannelText(pasted, before.fixtures).length)));

  const p = median(parse);
  const n = median(normalize);
  const r = median(repair);
  const size = `${BENCH_SIZE.fixtures} fixtures, ${BENCH_SIZE.cues} cues, ${BENCH_SIZE.presets} presets, ${BENCH_SIZE.groups} groups`;
  console.log(`package: ${size}; 6 photos and 6 marks slots per record; JSON text ${mb} MiB`);
  console.log(`median of ${runs} runs`);
  console.log(`  JSON.parse                      ${p.toFixed(2)} ms`);
  console.log(`  normalizePackage (as written)   ${n.toFixed(2)} ms   ratio ${(n / p).toFixed(3)}`);
  console.log(`  normalizePackage (needs repair) ${r.toFixed(2)} ms   ratio ${(r / p).toFixed(3)}`);
  console.log(`  changedSections after one edit  ${((changed / reps) * 1000).toFixed(3)} µs   -> ${sections.join(', ')}`);
  console.log(`  channel list of ${pasted.split('+').length} items against ${before.fixtures.length} fixtures  ${median(listTimes).toFixed(2)} ms  -> ${members} members`);
  console.log(`goal: ratio <= 1.0 -> ${n / p <= 1 ? 'met' : 'NOT met'}`);
}
