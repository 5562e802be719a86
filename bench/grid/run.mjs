// Drag-to-copy benchmark on the real program.
//   node bench/grid/run.mjs [runs]        (default 15; needs a built program: $QVN_BINARY, else build/quorvane-desktop)
// A 500-fixture show; a real hold-and-drag copies a location cell onto another
// row. Measured: from the release event to the next frame that shows the
// value. Floor: the same rows as a plain HTML table in the same web view, where
// a click writes the text into one cell, timed the same way. Prints the ratio
// and checks that each drop is one undo step.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runnerImport } from 'vite';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const runs = Number(process.argv[2]) || 15;

const { module } = await runnerImport(join(here, 'real.ts'), { configFile: false, root, logLevel: 'error' });
try {
  await module.run({ runs });
} catch (error) {
  console.error(error instanceof Error ? (error.stack ?? error.message) : error);
  process.exitCode = 1;
}
