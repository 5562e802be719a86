import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// The end-to-end suite: every tests/e2e/*.e2e.ts file, against the real
// program (scripts/test.sh sets QVN_BINARY). Files run two at a time, each
// with its own X server.
export default defineConfig({
  root: fileURLToPath(new URL('../..', import.meta.url)),
  test: {
    include: ['tests/e2e/**/*.e2e.ts'],
    environment: 'node',
    // Guards against a hang, not deadlines: a test waits on the program's state,
    // and on a busy or two-core machine a path takes many times as long.
    testTimeout: 600000,
    hookTimeout: 600000,
    pool: 'forks',
    maxWorkers: 2,
    // A test that fails once is a fault to find, in the test or the program.
    retry: 0,
    env: { TZ: 'Europe/Moscow' },
  },
});
