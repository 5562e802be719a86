// Reading an Eos export against papaparse alone tokenising the same text, in
// Node: medians of one run, the ratio against the floor and the goal. The XML
// and frame-gap figures come from the program's page (page.mjs).
import Papa from 'papaparse';
import { parseConsoleExport } from '../../web/import/readers';
import { median } from '../lib/stats.mjs';
import { benchEosCsv } from './generate';

async function timeOnce(fn: () => unknown): Promise<number> {
  const t0 = performance.now();
  await fn();
  return performance.now() - t0;
}

function line(name: string, ms: number, floor: number, goal: number): string {
  const ratio = ms / floor;
  return `${name}: ${ms.toFixed(1)} ms against ${floor.toFixed(1)} ms = ${ratio.toFixed(2)}× (goal ≤ ${goal}×) ${ratio <= goal ? 'ok' : 'OVER'}`;
}

export async function run(runs = 7): Promise<void> {
  const csv = benchEosCsv();
  console.log(`Eos CSV: ${(csv.length / 1024 / 1024).toFixed(1)} MB`);
  for (let i = 0; i < 2; i++) {
    Papa.parse(csv, { delimiter: ',' });
    await parseConsoleExport(csv);
  }
  const papa: number[] = [];
  const read: number[] = [];
  for (let i = 0; i < runs; i++) {
    papa.push(await timeOnce(() => Papa.parse(csv, { delimiter: ',' })));
    read.push(await timeOnce(() => parseConsoleExport(csv)));
  }
  console.log(line('parseConsoleExport (Eos) vs papaparse', median(read), median(papa), 1.5));

}
