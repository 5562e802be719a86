// Sheet benchmark on the real program under Xvfb (needs a built program:
// $QVN_BINARY, else build/quorvane-desktop).
//   node bench/sheet/run.mjs [runs] [--export-only | --demo-only | --print-only]
// Prints ratios, each beside a floor measured in the same run:
// EXPORT HTML of a large show against file_write of as many bytes, and PRINT of
// the demo show into a PDF against Chromium's own print of the exported file;
// PRINT of the touring show beside Chromium's print of its exported sheet, in
// time and in the peak memory of each process tree.
import { runRealBench } from '../lib/realRun.mjs';

await runRealBench(import.meta.url, 3);
