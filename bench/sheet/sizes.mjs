// PRINT and EXPORT HTML of the generated shows of 500 to 10,000 fixtures on
// the real program, each figure beside its floor (see sizes.ts):
//   node bench/sheet/sizes.mjs [runs] [--print-only | --export-only]
// QVN_BENCH_SIZES=500,2000 runs only those sizes.
import { runRealBench } from '../lib/realRun.mjs';

await runRealBench(import.meta.url, 1, 'sizes.ts');
