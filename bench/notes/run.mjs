// Typing and pasting into the show notes at the most a text area holds, on the real program.
//   node bench/notes/run.mjs [runs]      (default 9; needs a built program: $QVN_BINARY, else build/quorvane-desktop; and xclip)
// The notes hold all but a few characters of what a text area takes, as one
// paragraph of Cyrillic and Latin (the web view's costliest text to lay out)
// and as lines. Measured: a key typed at the end, from its event to the frame
// painted with it; and a paste through the X clipboard of the text that fills
// the field, from the Ctrl+V key event to the painted frame. Floor: a plain
// text area of the same size, type and text laid over the page in the same
// web view, the same key and the same paste (the web view's own) timed alike.
import { runRealBench } from '../lib/realRun.mjs';

await runRealBench(import.meta.url, 9);
