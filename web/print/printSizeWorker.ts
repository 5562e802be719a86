// Entry of the print-size worker: decodes a photo, scales it to the printed
// cell and encodes it as a JPEG, off the page's thread.
import { scaleForPrint, type ScaleScope } from './printScaling';

scaleForPrint(self as unknown as ScaleScope);
