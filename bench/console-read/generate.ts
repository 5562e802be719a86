// The exports the console-read benchmark reads (and the merge benchmark reuses):
// an Eos show of 10,000 channels and a grandMA2 patch of 5,000 fixtures.
import { generateEosExport } from '../../web/import/readers/testing';

export const EOS_BENCH_SIZE = { channels: 10000, cues: 1000, presets: 500, groups: 200, levels: 200000 };

/** The benchmark's Eos CSV: 10,000 channels, 1,000 cues, 500 presets, 200 groups and a LEVELS section. */
export function benchEosCsv(): string {
  return generateEosExport(EOS_BENCH_SIZE);
}

/** A grandMA2 patch export of this many fixtures spread over this many layers. */
export function generateMa2Patch(fixtures = 5000, layers = 20): string {
  const out: string[] = [
    '<?xml version="1.0" encoding="utf-8"?>',
    '<MA xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns="http://schemas.malighting.de/grandma2/xml/MA" major_vers="3" minor_vers="9" stream_vers="60">',
    '\t<Info datetime="2024-03-01T19:30:00" showfile="bench_show" />',
  ];
  const perLayer = Math.ceil(fixtures / layers);
  let n = 0;
  for (let l = 0; l < layers; l++) {
    out.push(`\t<Layer index="${l}" name="Layer ${l + 1} &amp; more">`);
    for (let i = 0; i < perLayer && n < fixtures; i++, n++) {
      out.push(
        `\t\t<Fixture index="${i}" name="Fixture ${n + 1}" fixture_id="${n + 101}" channel_id="${n + 1}">`,
        `\t\t\t<FixtureType name="${(n % 7) + 1} Generic Type ${n % 7}"><No>${(n % 7) + 1}</No></FixtureType>`,
        `\t\t\t<Subfixture index="0" react_to_grandmaster="true" color="ffffff"><Patch><Address>${n + 1}</Address></Patch></Subfixture>`,
        '\t\t</Fixture>',
      );
    }
    out.push('\t</Layer>');
  }
  out.push('</MA>', '');
  return out.join('\n');
}
