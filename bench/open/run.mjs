// OPEN benchmark through the real program under Xvfb.
//   node bench/open/run.mjs [runs]      (default 5; needs a built program: $QVN_BINARY, else build/quorvane-desktop)
// Makes its photos once with ImageMagick and keeps them, with the show files,
// in $QVN_BENCH_CACHE (default /work/bench-cache, else the temporary folder).
import { runRealBench } from '../lib/realRun.mjs';

await runRealBench(import.meta.url, 5);
