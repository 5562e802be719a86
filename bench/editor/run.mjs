// Editor benchmark on the real program: a 2,000-fixture show on FIXTURES.
//   node bench/editor/run.mjs [runs]        (default 15; needs a built program: $QVN_BINARY, else build/quorvane-desktop)
//   QVN_BENCH_PART=keys or QVN_BENCH_PART=scroll runs one part alone.
// Measured, median of the runs: from the input event to the next frame that
// shows its result, for one real keystroke in SEARCH… (the list narrows) and
// for one Page Down (the list scrolls). Floor: the same rows' texts as a plain
// HTML table with a plain substring filter input, put into the same web view
// and timed the same way. Prints both ratios.
// Then a continuous scroll: wheel notches from the X server at a steady
// mouse's rate over the list with three photos on every row in view, each
// timed from its event to the first painted frame that moved the list, with
// the gaps between painted frames beside it. Floor: a plain table of the same
// rows and the same pictures, in the same place of the same web view,
// scrolled by the same notches, in turns with the editor.
import { runRealBench } from '../lib/realRun.mjs';

await runRealBench(import.meta.url, 15);
