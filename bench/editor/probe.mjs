// The scroll probe (probe.ts): node bench/editor/probe.mjs [runs]   (default 3)
import { runRealBench } from '../lib/realRun.mjs';

await runRealBench(import.meta.url, 3, 'probe.ts');
