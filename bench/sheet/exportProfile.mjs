// Memory profile of EXPORT HTML of the touring show: node bench/sheet/exportProfile.mjs [exports]
import { runRealBench } from '../lib/realRun.mjs';

await runRealBench(import.meta.url, 3, 'exportProfile.ts');
