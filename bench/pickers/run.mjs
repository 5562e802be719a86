// Picker benchmark on the real program (needs a built program: $QVN_BINARY, else
// build/quorvane-desktop, and build/qvn_bench_bare_window).
//   node bench/pickers/run.mjs [runs]        (default 9)
// Medians of three paths, each against a floor measured in the same run:
// - GEL picker: one digit typed → painted candidates (the whole gel catalogue);
// - in a show of one fixture per catalogue model, the group members picker:
//   cell click → first painted picker, and one search letter → painted keys.
// Floor: the bare WebKitGTK window, building and filtering the same rows with
// plain DOM; for the GEL digit also, in the program's own window, a plain card
// that grows as the picker's does (an input and plain rows of the same gels)
// laid over the same page where the picker's card was, typed in turns with the
// picker. Each path is timed from the input event to the first frame painted
// after the page shows the expected result. For reference, the GEL card 1 px
// taller and its box repainted with nothing changed, against the same rectangle in
// the bare window open beside it, the two repainted in turns (31 turns at least,
// each the mean of 4 repaints): the paint a digit pays before any of its own;
// in the same turns, the card alone over nothing of the page, the window with
// nothing shown, and a second bare window showing a copy of the program's window
// (its styles, fonts and elements, no script), which tell where that repaint goes.
import { runRealBench } from '../lib/realRun.mjs';

await runRealBench(import.meta.url, 9);
