// Editor benchmark on the real program: a 2,000-fixture show on FIXTURES.
//   node bench/editor/run.mjs [runs]        (default 15; needs a built program: $QVN_BINARY, else build/quorvane-desktop)
//   QVN_BENCH_PART=keys, QVN_BENCH_PART=scroll or QVN_BENCH_PART=edit runs one part alone.
// Measured, median of the runs: from the input event to the next frame that
// shows its result, for one real keystroke in SEARCH… (the list narrows) and
// for one Page Down (the list scrolls). Floor: the same rows' texts as a plain
// HTML table with a plain substring filter input, put into the same web view
// and timed the same way. Prints both ratios.
// Then a continuous scroll: wheel notches from the X server at a steady
// mouse's rate, over rows with three photos each (the touring show's photos,
// 1280 × 720) and over rows without, each notch timed from its event to the
// first painted frame that moved the list, with the gaps between painted
// frames, a split of each moved frame in the page (scroll handlers · style
// and layout · paint) and the time from the list at rest to every picture in
// view drawn. Floors in the same place of the same web view, scrolled by the
// same notches, in turns with the editor: a plain table of the same rows with
// the show's photos, and the same table with the photos scaled to the cell
// beforehand (ImageMagick, made once). Before the floors are added, the peak
// memory of the program's process tree through one pass of the editor.
//   Each stretch in both themes, dark then light; QVN_BENCH_THEMES=dark (or light) runs one.
//   QVN_BENCH_STRETCH=1 or 2: one stretch alone;
//   QVN_BENCH_PROFILE='[["name","css"],…]': the editor alone, each style sheet
//   laid over the page in turn (a profile by taking parts away).
// Last, a cell edit on the generated shows of 500, 2,000, 5,000 and 10,000
// fixtures (0.6 photos a fixture; made once into the bench cache): a PURPOSE
// field clicked, a text typed, and Enter timed from its event to the end of
// its handlers, to the next frame's callback and to that frame painted (the
// text stored and the field below open), beside a plain table of the rows on
// screen in the same web view whose Enter writes a field's text into its cell
// and moves the field down; then whether 10,000 fixtures cost at most 5× what
// 2,000 do. QVN_BENCH_SIZES=500,10000 runs some sizes alone; QVN_BENCH_EDIT_SORT=1
// edits with the list sorted by CHANNEL.
import { runRealBench } from '../lib/realRun.mjs';

await runRealBench(import.meta.url, 15);
