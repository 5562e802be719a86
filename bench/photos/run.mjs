// Photo benchmarks on the real program.
//   node bench/photos/run.mjs [runs]     (default 7; needs a built program: $QVN_BINARY, else build/quorvane-desktop)
//   QVN_BENCH_PART=drawing               drawing only
// Intake: a 6000 × 4000 JPEG from its file to the stored photo (the crop
// step's opening rectangle, both scalings, both JPEG encodes) in the
// program's page, against ImageMagick doing the same in one call; and the
// longest time the page paints no frame while the picture is read and
// decoded, against the same page idle for as long.
// Drawing: one stroke of 2,000 real pointer moves in draw mode, each move's
// event time to the painted frame that shows it, against a bare canvas page in
// qvn_bench_bare_window drawing the same moves.
import { runRealBench } from '../lib/realRun.mjs';

await runRealBench(import.meta.url, 7);
