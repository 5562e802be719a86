// Entry of the cell pictures' maker (making.ts).
import { makeInWorker, type MakerScope } from './making';

makeInWorker(self as unknown as MakerScope);
