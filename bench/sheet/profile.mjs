// Memory profile of PRINT for shows of a few sizes: node bench/sheet/profile.mjs 50 200
import { runRealBench } from '../lib/realRun.mjs';

await runRealBench(import.meta.url, 1, 'profile.ts');
