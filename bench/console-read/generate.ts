// The exports the console-read benchmark reads (and the merge benchmark reuses):
// an Eos show of 10,000 channels and a grandMA2 patch of 5,000 fixtures.
import { generateEosExport } from '../../web/import/readers/testingExports';

export { generateMa2Patch } from '../../web/import/readers/testingExports';

export const EOS_BENCH_SIZE = { channels: 10000, cues: 1000, presets: 500, groups: 200, levels: 200000 };

/** The benchmark's Eos CSV: 10,000 channels, 1,000 cues, 500 presets, 200 groups and a LEVELS section. */
export function benchEosCsv(): string {
  return generateEosExport(EOS_BENCH_SIZE);
}

