// Drag-to-copy benchmark on the real program.
//   node bench/grid/run.mjs [runs]        (default 15; needs a built program: $QVN_BINARY, else build/quorvane-desktop)
// A 500-fixture show; a real hold-and-drag copies a location cell onto another
// row. Measured: from the release event to the first frame painted with the
// value (and, beside it, to that frame's animation-frame callback, which comes
// before its paint). Floor: the same rows as a plain HTML table in the same web
// view, where a click writes the text into one cell, timed the same way; and
// beside it the same table with the drag's look, every cell but the dropped
// column's drawn at 28 % on its panel, which the click lifts as the drop does.
// Prints the ratios and checks that each drop is one undo step. For reference
// it also times the area the drop undims repainted with no input, on the grid
// and on the plain table: the paint alone that any change of all of it costs.
import { runRealBench } from '../lib/realRun.mjs';

await runRealBench(import.meta.url, 15);
