// Entry of the picture decoder: a photo decodes off the page's thread, so the
// page keeps answering while a large one takes its time.
import { decodeInWorker, type DecoderScope } from './decoding';

decodeInWorker(self as unknown as DecoderScope);
